// The silence gate: the block test, the hold after a channel turns silent,
// pass-through, and how POWER, empty blocks and resets meet it.

#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include <ostream>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

struct SilenceRow {
  const char* name;
  std::vector<double> samples;
  bool notSilent;
};

void PrintTo(const SilenceRow& row, std::ostream* os) { *os << row.name; }

// Builds 511 samples of 1e-9 followed by the chosen last sample, so a scan that stops early misses
// the only sample that decides the result.
std::vector<double> QuietWithLast(double last)
{
  std::vector<double> v(512, 1e-9);
  v.back() = last;
  return v;
}

// The rows place the threshold: a magnitude of 1e-8 counts as sound and 9e-9 does not. NaN and the
// infinities count as sound, while negative zero, the smallest subnormal and an empty block count
// as silence.
const SilenceRow kSilenceRows[] = {
    {"AtThreshold", {1e-8}, true},
    {"BelowThreshold", {9e-9}, false},
    {"NegativeZero", {-0.0}, false},
    {"Subnormal", {std::numeric_limits<double>::denorm_min()}, false},
    {"NegativeAtThreshold", {-1e-8}, true},
    {"QuietBlockWithLoudLastSample", QuietWithLast(-2e-8), true},
    {"QuietBlock", QuietWithLast(1e-9), false},
    {"NaNAmongQuiet", {0.0, 1e-9, std::numeric_limits<double>::quiet_NaN(), 0.0}, true},
    {"Infinity", {0.0, std::numeric_limits<double>::infinity()}, true},
    {"NegativeInfinity", {-std::numeric_limits<double>::infinity()}, true},
    {"Empty", {}, false},
};

class SilenceTest : public ::testing::TestWithParam<SilenceRow> {};

TEST_P(SilenceTest, JudgesTheBlockAsAWhole)
{
  const SilenceRow& row = GetParam();
  EXPECT_EQ(Brindlemoor::NotSilence(row.samples.data(), static_cast<int>(row.samples.size())), row.notSilent);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SilenceTest, ::testing::ValuesIn(kSilenceRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gate, NegativeCountReadsNothing)
{
  // With a count of zero or less the pointer must not be read, so null is accepted there.
  EXPECT_FALSE(Brindlemoor::NotSilence(nullptr, -5));
  EXPECT_FALSE(Brindlemoor::NotSilence(nullptr, 0));
}

// A silent input that is not constant, so a passed-through frame can be told
// from a processed one.
std::vector<double> Whisper(int n, int offset) { return Tone(n, 5e-9, 0.0123, offset); }

// Frames of a block that came out as the chain's result rather than the input.
int ProcessedFrames(const std::vector<double>& in, const std::vector<double>& out)
{
  // Frames at the start whose output bits differ from the input count as processed. Every frame
  // after them must equal its input bit for bit.
  int processed = 0;
  while (processed < static_cast<int>(in.size()) && !SameBits(in[processed], out[processed])) ++processed;
  for (size_t i = processed; i < in.size(); ++i)
    if (!SameBits(in[i], out[i])) return -1;  // processing resumed after a pass-through: never expected
  // Returns 0 for a block passed through entirely and in.size() for one processed entirely.
  return processed;
}

struct TraceRow {
  double rate;
  int blockSize;
  std::vector<int> processedPerSilentBlock;
};

void PrintTo(const TraceRow& row, std::ostream* os) { *os << row.rate << " Hz, blocks of " << row.blockSize; }

class GateTrace : public ::testing::TestWithParam<TraceRow> {};

TEST_P(GateTrace, SilentInputIsProcessedForTheHoldThenPassesThrough)
{
  const TraceRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, row.rate);
  const int n = row.blockSize;
  std::vector<double> outL, outR;
  // A loud first block opens both gates before the silent passage begins.
  RunBlock(*plug, Tone(n, 0.5, 0.01), Tone(n, 0.5, 0.017), outL, outR);
  // offset carries the tone's phase across blocks, so each silent block is a fresh stretch of the
  // whisper.
  int offset = n;
  for (size_t b = 0; b < row.processedPerSilentBlock.size(); ++b, offset += n) {
    const std::vector<double> inL = Whisper(n, offset), inR = Whisper(n, offset + 7);
    // Copies the left input shelf so a block that was passed through entirely can be shown to
    // leave its state untouched.
    const Biquad shelfBefore = *plug->preShelfL;
    RunBlock(*plug, inL, inR, outL, outR);
    EXPECT_EQ(ProcessedFrames(inL, outL), row.processedPerSilentBlock[b]) << "silent block " << b;
    EXPECT_EQ(ProcessedFrames(inR, outR), row.processedPerSilentBlock[b]) << "silent block " << b;
    // activeL is false after every silent block, including one that was still processed during the
    // hold.
    EXPECT_FALSE(plug->activeL);
    if (row.processedPerSilentBlock[b] == 0) {
      EXPECT_TRUE(SameBiquad(*plug->preShelfL, shelfBefore));
    }
  }
  // The hold ended after every frame processed in the silent passage.
  const unsigned held = static_cast<unsigned>(
      std::accumulate(row.processedPerSilentBlock.begin(), row.processedPerSilentBlock.end(), 0));
  // count stops at the end of the hold: 64 + 25 = 89 at 44100 Hz, and 32 + 32 + 32 = 96 at 48000
  // Hz.
  EXPECT_EQ(plug->countL, held);
  EXPECT_EQ(plug->countR, held);

  // Sound again: processed from the first frame.
  std::vector<double> loudIn(n, 2e-8);
  RunBlock(*plug, loudIn, loudIn, outL, outR);
  EXPECT_EQ(ProcessedFrames(loudIn, outL), n);
  EXPECT_TRUE(plug->activeL);
  // After a sounding block, count equals the block length.
  EXPECT_EQ(plug->countL, static_cast<unsigned>(n));
}

// At 44100 Hz the hold of 89 frames in blocks of 64 processes 64, then 25, then nothing. At 48000
// Hz the hold of 96 frames in blocks of 32 processes three whole blocks, then nothing.
INSTANTIATE_TEST_SUITE_P(Rates, GateTrace,
                         ::testing::Values(TraceRow{44100, 64, {64, 25, 0, 0}}, TraceRow{48000, 32, {32, 32, 32, 0, 0}}),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param.rate)) + "HzBlocksOf" +
                                  std::to_string(info.param.blockSize);
                         });

TEST(Gate, ChannelsAreGatedIndependently)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  for (int b = 0; b < 4; ++b) {
    const std::vector<double> inL = Whisper(64, b * 64), inR = Tone(64, 0.3, 0.02, b * 64);
    RunBlock(*plug, inL, inR, outL, outR);
    EXPECT_EQ(ProcessedFrames(inR, outR), 64) << b;
    // At 44100 Hz the left hold of 89 frames covers all of block 0 and 25 frames of block 1. The
    // right channel is loud throughout and is processed in every block.
    const int expectedLeft = b == 0 ? 64 : b == 1 ? 25 : 0;
    EXPECT_EQ(ProcessedFrames(inL, outL), expectedLeft) << b;
  }
  EXPECT_TRUE(plug->activeR);
  EXPECT_FALSE(plug->activeL);
}

TEST(Gate, SoundDuringAHoldIsProcessedWholeAndRestartsTheHold)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  RunBlock(*plug, Whisper(64, 0), Whisper(64, 0), outL, outR);  // hold: 64 of 89
  EXPECT_EQ(plug->countL, 64u);
  const std::vector<double> loud = Tone(64, 0.2, 0.03);
  // The loud block arrives with 64 of the 89 hold frames used up. The quiet blocks after it still
  // get the full 89, processed as 64 and then 25.
  RunBlock(*plug, loud, loud, outL, outR);
  EXPECT_EQ(ProcessedFrames(loud, outL), 64);
  EXPECT_TRUE(plug->activeL);
  const std::vector<double> quiet = Whisper(64, 128);
  RunBlock(*plug, quiet, quiet, outL, outR);  // a fresh hold of 89
  EXPECT_EQ(ProcessedFrames(quiet, outL), 64);
  RunBlock(*plug, quiet, quiet, outL, outR);
  EXPECT_EQ(ProcessedFrames(quiet, outL), 25);
}

TEST(Gate, ResetWhilePassingThroughProcessesAgainForTheNewHold)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  for (int b = 0; b < 3; ++b) RunBlock(*plug, Whisper(64, b * 64), Whisper(64, b * 64), outL, outR);
  // Three silent blocks use up the whole hold of 89, and the count stays there.
  ASSERT_EQ(plug->countL, 89u);
  // The rate change opens both flags and clears both counts, so silence is processed again under
  // the new hold.
  SetRate(*plug, 48000);
  EXPECT_TRUE(plug->activeL);
  EXPECT_TRUE(plug->activeR);
  EXPECT_EQ(plug->countL, 0u);
  EXPECT_EQ(plug->countR, 0u);
  const std::vector<double> quiet = Whisper(64, 999);
  RunBlock(*plug, quiet, quiet, outL, outR);
  EXPECT_EQ(ProcessedFrames(quiet, outL), 64);
  RunBlock(*plug, quiet, quiet, outL, outR);
  EXPECT_EQ(ProcessedFrames(quiet, outL), 32);  // 96 at 48000 Hz
}

TEST(Gate, PowerOffPausesTheHoldWhichThenResumesFromItsCount)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  const std::vector<double> quiet = Whisper(64, 0);
  RunBlock(*plug, quiet, quiet, outL, outR);
  EXPECT_EQ(plug->countL, 64u);
  ChangeParam(*plug, Brindlemoor::kPower, 0.0);
  RunBlock(*plug, quiet, quiet, outL, outR);
  // With POWER off the block is passed through exactly, and the hold count does not move.
  EXPECT_EQ(outL, quiet);
  EXPECT_EQ(plug->countL, 64u);
  ChangeParam(*plug, Brindlemoor::kPower, 1.0);
  RunBlock(*plug, quiet, quiet, outL, outR);
  // Once POWER is back on, only the remaining 89 - 64 = 25 frames of the hold are processed.
  EXPECT_EQ(ProcessedFrames(quiet, outL), 25);
}

TEST(Gate, EmptyBlockClosesTheFlagsAndStillSetsTheDriveStagesUp)
{
  PlugPtr plug = MakeBrindlemoor();
  std::vector<double> outL, outR;
  // A loud block first, so both flags are open before the empty block.
  RunBlock(*plug, Tone(64, 0.3, 0.01), Tone(64, 0.3, 0.01), outL, outR);
  // Changing drive here shows whether the drive stages pick up the new value during the empty
  // block.
  ChangeParam(*plug, Brindlemoor::kDrive, 9.0);
  double sentinelIn = 0.25, sentinelOut = -7.0;
  // Both channels point at one input sentinel and one output sentinel. With zero frames the output
  // must not be written.
  double* in[2] = {&sentinelIn, &sentinelIn};
  double* out[2] = {&sentinelOut, &sentinelOut};
  plug->ProcessDoubleReplacing(in, out, 0);
  EXPECT_EQ(sentinelOut, -7.0);
  // An empty block closes both flags and zeroes both counts.
  EXPECT_FALSE(plug->activeL);
  EXPECT_FALSE(plug->activeR);
  EXPECT_EQ(plug->countL, 0u);
  EXPECT_EQ(plug->countR, 0u);
  // The drive stages still take the new drive even though no frame was processed.
  EXPECT_EQ(plug->tdsgL->drive, plug->drive);
  EXPECT_EQ(plug->tdsgR->drive, plug->drive);
}

}  // namespace
