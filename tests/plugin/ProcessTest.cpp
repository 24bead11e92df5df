// Block processing: POWER, buffer aliasing, channel separation, VOLUME, and
// what non-finite input samples do to the chain.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

// One warming block runs first, then POWER goes off and DRIVE changes. The off block must return
// both inputs bit for bit and leave every filter and drive-stage history as it was, while the
// block-start work still runs.
TEST(Process, PowerOffPassesBothChannelsThroughAndStepsNothing)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  RunBlock(*plug, Tone(64, 0.5, 0.01), Tone(64, 0.5, 0.02), outL, outR);
  ChangeParam(*plug, Brindlemoor::kPower, 0.0);
  // DRIVE is changed while off so the test can show that the block start still hands the new drive
  // to the drive stages.
  ChangeParam(*plug, Brindlemoor::kDrive, 7.0);
  const ChainState before(*plug);
  // The right input is silent so that the right gate's flag can turn during a block that is only
  // passed through.
  const std::vector<double> inL = Tone(64, 0.7, 0.03, 64), inR = std::vector<double>(64, 0.0);
  RunBlock(*plug, inL, inR, outL, outR);
  EXPECT_EQ(outL, inL);
  EXPECT_EQ(outR, inR);
  EXPECT_TRUE(ChainState(*plug).Matches(before));
  // The left channel counts all 64 samples of its tone as sound, even though none of them was
  // processed.
  EXPECT_EQ(plug->countL, 64u);
  // The block start still ran: the right flag turned with its silent block,
  // restarting its count, and the drive stages took the new drive.
  EXPECT_TRUE(plug->activeL);
  EXPECT_FALSE(plug->activeR);
  EXPECT_EQ(plug->countR, 0u);
  EXPECT_EQ(plug->tdsgL->drive, plug->drive);
}

// Blocks run while off must leave no trace. After POWER returns, the paused instance must give
// exactly the output of an instance that never paused.
TEST(Process, PowerOnAgainContinuesFromTheStateItHad)
{
  PlugPtr paused = MakeBrindlemoor();
  PlugPtr steady = MakeBrindlemoor();
  std::vector<double> outL, outR, refL, refR;
  const std::vector<double> a = Tone(64, 0.5, 0.01), b = Tone(64, 0.5, 0.01, 64);
  RunBlock(*paused, a, a, outL, outR);
  RunBlock(*steady, a, a, refL, refR);
  ChangeParam(*paused, Brindlemoor::kPower, 0.0);
  // The off blocks carry a louder, different tone, so any state they advanced would show in the
  // next block's output.
  for (int i = 0; i < 3; ++i) RunBlock(*paused, Tone(64, 0.9, 0.04, i * 64), Tone(64, 0.9, 0.04), outL, outR);
  ChangeParam(*paused, Brindlemoor::kPower, 1.0);
  RunBlock(*paused, b, b, outL, outR);
  RunBlock(*steady, b, b, refL, refR);
  EXPECT_EQ(outL, refL);
  EXPECT_EQ(outR, refR);
}

// InPlace writes each channel's output over its own input. Crossed writes each channel's output
// over the other channel's input.
enum class Aliasing { InPlace, Crossed };
void PrintTo(Aliasing a, std::ostream* os) { *os << (a == Aliasing::InPlace ? "InPlace" : "Crossed"); }

class BufferAliasing : public ::testing::TestWithParam<Aliasing> {};

// Four blocks are run, so the state carried from one block to the next is compared as well as each
// block's output.
TEST_P(BufferAliasing, GivesTheSameOutputAsSeparateBuffers)
{
  PlugPtr separate = MakeBrindlemoor();
  PlugPtr aliased = MakeBrindlemoor();
  for (int b = 0; b < 4; ++b) {
    const std::vector<double> inL = Tone(64, 0.6, 0.011, b * 64), inR = Tone(64, 0.4, 0.027, b * 64);
    std::vector<double> outL, outR;
    RunBlock(*separate, inL, inR, outL, outR);
    std::vector<double> bufL = inL, bufR = inR;
    double* in[2] = {bufL.data(), bufR.data()};
    double* out[2] = {bufL.data(), bufR.data()};
    if (GetParam() == Aliasing::Crossed) {
      out[0] = bufR.data();
      out[1] = bufL.data();
    }
    aliased->ProcessDoubleReplacing(in, out, 64);
    // In the Crossed case the left result lands in bufR and the right result in bufL.
    const std::vector<double>& gotL = GetParam() == Aliasing::Crossed ? bufR : bufL;
    const std::vector<double>& gotR = GetParam() == Aliasing::Crossed ? bufL : bufR;
    EXPECT_EQ(gotL, outL) << b;
    EXPECT_EQ(gotR, outR) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, BufferAliasing, ::testing::Values(Aliasing::InPlace, Aliasing::Crossed),
                         [](const auto& info) { return info.param == Aliasing::InPlace ? "InPlace" : "Crossed"; });

// Both instances get the same left input, while the right input is a loud tone for one and silence
// for the other. The left outputs must match in every block.
TEST(Process, EachChannelIgnoresTheOthersInput)
{
  PlugPtr first = MakeBrindlemoor();
  PlugPtr second = MakeBrindlemoor();
  std::vector<double> outL1, outR1, outL2, outR2;
  for (int b = 0; b < 3; ++b) {
    const std::vector<double> left = Tone(64, 0.5, 0.015, b * 64);
    RunBlock(*first, left, Tone(64, 0.9, 0.05, b * 64), outL1, outR1);
    RunBlock(*second, left, std::vector<double>(64, 0.0), outL2, outR2);
    EXPECT_EQ(outL1, outL2) << b;
  }
}

// The same input goes to both channels while TREBLE, QUALITY, the rate and BASS change between
// blocks. Both the outputs and every left and right record must stay identical.
TEST(Process, LeftAndRightRecordsStayIdenticalForEqualInput)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  for (int b = 0; b < 6; ++b) {
    const std::vector<double> in = Tone(128, 0.8, 0.009 * (b + 1), b * 128);
    RunBlock(*plug, in, in, outL, outR);
    EXPECT_EQ(outL, outR);
    // Each change comes after block b has been checked, so it acts on the blocks that follow.
    if (b == 1) ChangeParam(*plug, Brindlemoor::kTreble, 8.5);
    if (b == 2) ChangeParam(*plug, Brindlemoor::kQuality, 4.0);
    if (b == 3) SetRate(*plug, 96000);
    if (b == 4) ChangeParam(*plug, Brindlemoor::kBass, 1.5);
  }
  const std::vector<const Biquad*> q = Biquads(*plug);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(SameBiquad(*q[i], *q[i + 5])) << i;
  EXPECT_TRUE(SameBits(plug->bassL->y1, plug->bassR->y1));
  EXPECT_TRUE(SameBits(plug->bassL->c, plug->bassR->c));
  EXPECT_TRUE(SameOverG(*plug->tdsgL->up, *plug->tdsgR->up));
  EXPECT_TRUE(SameOverG(*plug->tdsgL->down, *plug->tdsgR->down));
  EXPECT_TRUE(SameBits(plug->tdsgL->dc->y1, plug->tdsgR->dc->y1));
  // The output low-pass state is compared byte for byte over the whole record.
  EXPECT_EQ(std::memcmp(plug->tdsgL->outState.get(), plug->tdsgR->outState.get(), sizeof(TDSG::OutState)), 0);
}

// With VOLUME at 0, every processed sample comes out as 0. Once the gate stops processing, samples
// pass through untouched, VOLUME included.
TEST(Process, VolumeZeroSilencesProcessedFramesOnly)
{
  PlugPtr plug = MakeBrindlemoor();
  ChangeParam(*plug, Brindlemoor::kVolume, 0.0);
  std::vector<double> outL, outR;
  const std::vector<double> loud = Tone(64, 0.5, 0.02);
  RunBlock(*plug, loud, loud, outL, outR);
  for (double y : outL) EXPECT_EQ(y, 0.0);
  // The 5e-9 tone counts as quiet. After the loud block, the hold keeps processing for 64 samples
  // in this block and 25 in the next, and 64 + 25 = 89, the hold length at the starting 44100 Hz.
  const std::vector<double> quiet = Tone(64, 5e-9, 0.01, 64);
  RunBlock(*plug, quiet, quiet, outL, outR);  // held: processed, so 0
  RunBlock(*plug, quiet, quiet, outL, outR);  // 25 processed, 39 passed through
  for (int i = 0; i < 25; ++i) EXPECT_EQ(outL[i], 0.0) << i;
  // Passed-through samples must equal the input to the last bit, not merely be close to it.
  for (int i = 25; i < 64; ++i)
    EXPECT_TRUE(SameBits(outL[i], quiet[i])) << i << ": " << Bits(outL[i]) << " vs " << Bits(quiet[i]);
}

// A NaN or an infinity of a processed channel enters the chain as 0: the
// output is exactly that of the same block with a 0 in its place, it stays
// finite, and the gate still counts the sample as sound.
class NonFiniteInput : public ::testing::TestWithParam<double> {};

// The twin gets 0 where the plug gets the non-finite value, and only in block 2. Equal output in
// blocks 3 to 5 shows that no trace of the value stays in any history.
TEST_P(NonFiniteInput, EntersTheChainAsZero)
{
  PlugPtr plug = MakeBrindlemoor();
  PlugPtr twin = MakeBrindlemoor();
  std::vector<double> outL, outR, refL, refR;
  for (int b = 0; b < 6; ++b) {
    std::vector<double> inL = Tone(64, 0.5, 0.013, b * 64), inR = Tone(64, 0.5, 0.019, b * 64);
    std::vector<double> zeroL = inL, zeroR = inR;
    if (b == 2) {
      // The two channels take the bad sample at different positions, 10 and 40.
      inL[10] = GetParam();
      inR[40] = GetParam();
      zeroL[10] = 0.0;
      zeroR[40] = 0.0;
    }
    RunBlock(*plug, inL, inR, outL, outR);
    RunBlock(*twin, zeroL, zeroR, refL, refR);
    EXPECT_EQ(outL, refL) << b;
    EXPECT_EQ(outR, refR) << b;
    for (size_t i = 0; i < outL.size(); ++i) {
      EXPECT_TRUE(std::isfinite(outL[i]));
      EXPECT_TRUE(std::isfinite(outR[i]));
    }
  }
  // Only the first input and output histories of each section are checked for being finite.
  for (const Biquad* q : Biquads(*plug)) EXPECT_TRUE(std::isfinite(q->x1) && std::isfinite(q->y1));
}

// Three silent blocks close the left gate. A single non-finite sample in the next block must
// reopen it, while every output sample stays finite.
TEST_P(NonFiniteInput, MakesAQuietBlockSoundButLeavesFiniteOutput)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  for (int b = 0; b < 3; ++b) RunBlock(*plug, std::vector<double>(64, 0.0), std::vector<double>(64, 0.0), outL, outR);
  // ASSERT, because with the gate already open the reopening could not be seen.
  ASSERT_FALSE(plug->GateOpen(Brindlemoor::Channel::Left));
  std::vector<double> in(64, 0.0);
  in[5] = GetParam();
  RunBlock(*plug, in, in, outL, outR);
  EXPECT_TRUE(plug->activeL);
  EXPECT_EQ(plug->countL, 64u);
  for (double y : outL) EXPECT_TRUE(std::isfinite(y));
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteInput,
                         ::testing::Values(std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity()),
                         [](const auto& info) {
                           // Test names come from the value: NaN, or an infinity named by its
                           // sign.
                           return std::isnan(info.param) ? std::string("NaN")
                                                         : info.param > 0 ? std::string("PlusInfinity")
                                                                          : std::string("MinusInfinity");
                         });

}  // namespace
