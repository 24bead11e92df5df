// The parameter handler: derived values, the designs that follow, what it
// leaves alone.

#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

struct DerivedRow {
  const char* name;
  int param;
  double value;
  double Brindlemoor::*field;
  double expected;
};

void PrintTo(const DerivedRow& row, std::ostream* os) { *os << row.name; }

const DerivedRow kDerivedRows[] = {
    {"LowCutAt0", Brindlemoor::kLowCut, 0, &Brindlemoor::loCutHz, 20},
    {"LowCutAt3", Brindlemoor::kLowCut, 3, &Brindlemoor::loCutHz, 110.00000000000003},
    {"LowCutAt10", Brindlemoor::kLowCut, 10, &Brindlemoor::loCutHz, 1020},
    {"HighCutAt0", Brindlemoor::kHighCut, 0, &Brindlemoor::hiCutHz, 400},
    {"HighCutAt10", Brindlemoor::kHighCut, 10, &Brindlemoor::hiCutHz, 18400},
    // 3.6, 1.7 and 0.9 tell pow from a product of p's, and two square roots
    // from pow(p, 0.25).
    {"HighCutAt3p6", Brindlemoor::kHighCut, 3.6, &Brindlemoor::hiCutHz, 702.33088000000021},
    {"DriveAt0", Brindlemoor::kDrive, 0, &Brindlemoor::drive, 1},
    {"DriveAt5", Brindlemoor::kDrive, 5, &Brindlemoor::drive, 1251},
    {"DriveAt10", Brindlemoor::kDrive, 10, &Brindlemoor::drive, 10001},
    {"DriveAt1p7", Brindlemoor::kDrive, 1.7, &Brindlemoor::drive, 50.13000000000001},
    {"BassAt0", Brindlemoor::kBass, 0, &Brindlemoor::bassHz, 280},
    {"BassAt5", Brindlemoor::kBass, 5, &Brindlemoor::bassHz, 138.5786437626905},
    {"BassAt10", Brindlemoor::kBass, 10, &Brindlemoor::bassHz, 80},
    {"MidAt0", Brindlemoor::kMid, 0, &Brindlemoor::midDb, -20},
    {"MidAt5", Brindlemoor::kMid, 5, &Brindlemoor::midDb, -9.06834660170171},
    {"MidAt10", Brindlemoor::kMid, 10, &Brindlemoor::midDb, -7},
    {"MidAt0p9", Brindlemoor::kMid, 0.9, &Brindlemoor::midDb, -12.879606752432839},
    {"MidFreqAt0", Brindlemoor::kMidFreq, 0, &Brindlemoor::midHz, 450},
    {"MidFreqAt5", Brindlemoor::kMidFreq, 5, &Brindlemoor::midHz, 600},
    {"MidFreqAt10", Brindlemoor::kMidFreq, 10, &Brindlemoor::midHz, 750},
    {"TrebleAt3", Brindlemoor::kTreble, 3, &Brindlemoor::treble, 0.30000000000000004},
    {"TrebleAt5", Brindlemoor::kTreble, 5, &Brindlemoor::treble, 0.5},
    {"VolumeAt0", Brindlemoor::kVolume, 0, &Brindlemoor::volume, 0},
    {"VolumeAt5", Brindlemoor::kVolume, 5, &Brindlemoor::volume, 0.5},
    {"QualityAt10", Brindlemoor::kQuality, 10, &Brindlemoor::quality, 1},
};

class DerivedValues : public ::testing::TestWithParam<DerivedRow> {};

TEST_P(DerivedValues, StoreTheExactDouble)
{
  const DerivedRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  ChangeParam(*plug, row.param, row.value);
  EXPECT_EQ(plug.get()->*row.field, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Parameters, DerivedValues, ::testing::ValuesIn(kDerivedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Each tone parameter redesigns its stage, both channels alike, and leaves
// every history as it was. The expected coefficients are those the knob
// formulas and the section designs give at the row's rate, to the last bit,
// with the other stage values at their starting values (MID 600 Hz,
// -9.06834660170171 dB). At the 48000 Hz settings a product with the
// reciprocal in place of a quotient, in the angle (hz * 2 pi / rate) or in the
// gain (dB / 40), changes the design.
struct DesignRow {
  const char* name;
  double rate;
  int param;
  double value;
  std::unique_ptr<Biquad> Brindlemoor::*left;
  std::unique_ptr<Biquad> Brindlemoor::*right;
  double b0, b1, b2, a1, a2;
};

void PrintTo(const DesignRow& row, std::ostream* os) { *os << row.name; }

const DesignRow kDesignRows[] = {
    // High-pass at 552.9 Hz.
    {"LowCut", 44100, Brindlemoor::kLowCut, 7.3, &Brindlemoor::loCutL, &Brindlemoor::loCutR, 0.9453137155094701,
     -1.8906274310189402, 0.9453137155094701, -1.8876913297431734, 0.893563532294707},
    // Low-pass at 2892.2513799999997 Hz.
    {"HighCut", 44100, Brindlemoor::kHighCut, 6.1, &Brindlemoor::hiCutL, &Brindlemoor::hiCutR, 0.03254410493107531,
     0.06508820986215062, 0.03254410493107531, -1.4249364420067003, 0.5551128617310016},
    // Peak at 600 Hz, -11.096740690004815 dB.
    {"Mid", 44100, Brindlemoor::kMid, 2.2, &Brindlemoor::midL, &Brindlemoor::midR, 0.8734431547294247, -1.6430568062335926,
     0.7756355294351699, -1.6430568062335926, 0.6490786841645947},
    // Peak at 714 Hz, -9.06834660170171 dB.
    {"MidFreq", 44100, Brindlemoor::kMidFreq, 8.8, &Brindlemoor::midL, &Brindlemoor::midR, 0.8808954269067701,
     -1.623935831236244, 0.7514794693807785, -1.623935831236244, 0.6323748962875487},
    // Shelf at 11340 Hz, -8.48 dB (treble 0.9400000000000001).
    {"Treble", 44100, Brindlemoor::kTreble, 9.4, &Brindlemoor::trebleL, &Brindlemoor::trebleR, 0.6195801309873717,
     0.15399024591642335, -0.07193384642341213, -0.17168248960931232, -0.12668097991030478},
    // Low-pass at 17002.626880000007 Hz.
    {"HighCutAt48000", 48000, Brindlemoor::kHighCut, 9.8, &Brindlemoor::hiCutL, &Brindlemoor::hiCutR,
     0.5135658912777317, 1.0271317825554633, 0.5135658912777317, 0.777557592605831, 0.27670597250509565},
    // Peak at 600 Hz, -13.565998395008306 dB.
    {"MidAt48000", 48000, Brindlemoor::kMid, 0.6, &Brindlemoor::midL, &Brindlemoor::midR, 0.8546342616224448,
     -1.6270710939292345, 0.7774680590748869, -1.6270710939292345, 0.6321023206973316},
    // Peak at 543 Hz, -9.06834660170171 dB.
    {"MidFreqAt48000", 48000, Brindlemoor::kMidFreq, 3.1, &Brindlemoor::midL, &Brindlemoor::midR, 0.911833866534676,
     -1.723505790696755, 0.8160348196345376, -1.723505790696755, 0.7278686861692137},
    // Shelf at 3200 Hz, -14.4 dB.
    {"TrebleAt48000", 48000, Brindlemoor::kTreble, 2, &Brindlemoor::trebleL, &Brindlemoor::trebleR,
     0.26746740860260276, -0.2459163021967233, 0.035231726602451954, -1.41119595527906, 0.4679787882873917},
};

class StageDesigns : public ::testing::TestWithParam<DesignRow> {};

TEST_P(StageDesigns, FollowTheStoredValueOnBothChannelsKeepingHistories)
{
  const DesignRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  SetRate(*plug, row.rate);
  Warm(*plug);
  std::vector<Biquad> before;
  for (const Biquad* q : Biquads(*plug)) before.push_back(*q);
  ChangeParam(*plug, row.param, row.value);
  const Biquad& l = *(plug.get()->*row.left);
  const Biquad& r = *(plug.get()->*row.right);
  EXPECT_TRUE(HasCoefficients(l, row.b0, row.b1, row.b2, row.a1, row.a2));
  EXPECT_TRUE(SameCoefficients(l, r));
  const std::vector<const Biquad*> after = Biquads(*plug);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(SameHistory(*after[i], before[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Parameters, StageDesigns, ::testing::ValuesIn(kDesignRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParamChange, BassSetsBothOnePolesAndKeepsTheirState)
{
  PlugPtr plug = MakeBrindlemoor();
  Warm(*plug);
  const double yL = plug->bassL->y1, yR = plug->bassR->y1;
  ChangeParam(*plug, Brindlemoor::kBass, 2.0);
  // exp(190.5572809000084 Hz * -2 pi / 44100 Hz), to the last bit.
  EXPECT_TRUE(SameBits(plug->bassL->c, 0.9732154312892783)) << Bits(plug->bassL->c);
  EXPECT_TRUE(SameBits(plug->bassL->c, plug->bassR->c));
  EXPECT_TRUE(SameBits(plug->bassL->y1, yL));
  EXPECT_TRUE(SameBits(plug->bassR->y1, yR));
}

TEST(ParamChange, MidAndMidFreqEachDesignWithTheOthersStoredValue)
{
  PlugPtr plug = MakeBrindlemoor();
  ChangeParam(*plug, Brindlemoor::kMid, 1.0);
  ChangeParam(*plug, Brindlemoor::kMidFreq, 9.0);
  // Peak at 720 Hz with MID's -12.689562772525463 dB.
  EXPECT_TRUE(HasCoefficients(*plug->midL, 0.8321310749773743, -1.5546152612973705, 0.7306999644539776,
                              -1.5546152612973705, 0.562831039431352));
  ChangeParam(*plug, Brindlemoor::kMid, 4.0);
  // Peak at MID FREQ's 720 Hz with -9.661480526028342 dB.
  EXPECT_TRUE(HasCoefficients(*plug->midR, 0.8722887100088315, -1.6109428920671771, 0.7471676385496278,
                              -1.6109428920671771, 0.6194563485584593));
}

TEST(ParamChange, IndexOutsideTheListChangesNothing)
{
  struct Probe : Brindlemoor {
    using Brindlemoor::Brindlemoor;
    const WDL_Mutex& Lock() const { return mMutex; }
  };
  IPlugInstanceInfo info;
  Probe probe(info);
  Warm(probe);
  const int lockCount = probe.Lock().m_lockcnt;
  const PlugPtr reference = MakeBrindlemoor();
  Warm(*reference);
  for (int idx : {10, -1, 1000, -2147483647 - 1}) probe.OnParamChange(idx);
  EXPECT_EQ(probe.Lock().m_lockcnt, lockCount);
  EXPECT_FALSE(probe.Lock().HeldByCurrentThread());
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(SameBiquad(*Biquads(probe)[i], *Biquads(*reference)[i])) << i;
  EXPECT_EQ(probe.loCutHz, reference->loCutHz);
  EXPECT_EQ(probe.drive, reference->drive);
  EXPECT_EQ(probe.N, reference->N);
  EXPECT_EQ(probe.power, reference->power);
}

TEST(ParamChange, DriveReachesTheDriveStagesOnlyAtTheNextSetUp)
{
  PlugPtr plug = MakeBrindlemoor();
  ChangeParam(*plug, Brindlemoor::kDrive, 8.0);
  const double drive = plug->drive;
  EXPECT_EQ(plug->tdsgL->drive, 1251.0);
  EXPECT_EQ(plug->tdsgR->drive, 1251.0);
  std::vector<double> outL, outR;
  RunBlock(*plug, std::vector<double>(8, 0.1), std::vector<double>(8, 0.1), outL, outR);
  EXPECT_EQ(plug->tdsgL->drive, drive);
  EXPECT_EQ(plug->tdsgR->drive, drive);

  ChangeParam(*plug, Brindlemoor::kDrive, 2.0);
  ChangeParam(*plug, Brindlemoor::kQuality, 0.0);  // a QUALITY change sets the stages up at once
  EXPECT_EQ(plug->tdsgL->drive, plug->drive);
  ChangeParam(*plug, Brindlemoor::kDrive, 3.0);
  plug->Reset();  // and so does a reset
  EXPECT_EQ(plug->tdsgR->drive, plug->drive);
}

TEST(ParamChange, QualityClearsOverGHistoriesOnlyWhenTheFactorChanges)
{
  PlugPtr plug = MakeBrindlemoor();
  Warm(*plug);
  ASSERT_FALSE(OverGCleared(*plug->tdsgL->up));
  const OverG upL = *plug->tdsgL->up, downR = *plug->tdsgR->down;
  ChangeParam(*plug, Brindlemoor::kQuality, 0.2);  // still 16
  EXPECT_EQ(plug->N, 16u);
  EXPECT_TRUE(SameOverG(*plug->tdsgL->up, upL));
  EXPECT_TRUE(SameOverG(*plug->tdsgR->down, downR));
  ChangeParam(*plug, Brindlemoor::kQuality, 0.3);  // 17
  EXPECT_EQ(plug->N, 17u);
  EXPECT_EQ(plug->tdsgL->N, 17u);
  EXPECT_EQ(plug->tdsgR->lastN, 17u);
  for (const TDSG* t : {plug->tdsgL.get(), plug->tdsgR.get()}) {
    EXPECT_TRUE(OverGCleared(*t->up));
    EXPECT_TRUE(OverGCleared(*t->down));
  }
}

TEST(ParamChange, NonFiniteValueNeverReachesASetting)
{
  PlugPtr plug = MakeBrindlemoor();
  const PlugPtr reference = MakeBrindlemoor();
  plug->OnParamReset();
  reference->OnParamReset();
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    for (int i = 0; i < Brindlemoor::kNumParams; ++i) ChangeParam(*plug, i, bad);
  }
  for (size_t i = 0; i < 10; ++i) EXPECT_TRUE(SameBiquad(*Biquads(*plug)[i], *Biquads(*reference)[i])) << i;
  EXPECT_EQ(plug->drive, reference->drive);
  EXPECT_EQ(plug->volume, reference->volume);
  EXPECT_EQ(plug->quality, reference->quality);
  EXPECT_TRUE(plug->power);
}

// A host value of POWER is limited to 0..1 and then taken to 1 unless it is
// 0, so what the host shows, what is saved and what is processed agree, and
// the switch follows the plug-in's rule: on for any value other than 0.
struct PowerRow {
  double value;
  double held;
  bool on;
  const char* text;
};

void PrintTo(const PowerRow& row, std::ostream* os) { *os << "POWER " << row.value; }

class PowerValues : public ::testing::TestWithParam<PowerRow> {};

TEST_P(PowerValues, ShownSavedAndProcessedAgree)
{
  const PowerRow& row = GetParam();
  PlugPtr plug = MakeBrindlemoor();
  ChangeParam(*plug, Brindlemoor::kPower, row.value);
  EXPECT_EQ(plug->GetParam(Brindlemoor::kPower)->Value(), row.held);
  EXPECT_EQ(plug->power, row.on);
  char text[32];
  plug->GetParam(Brindlemoor::kPower)->GetDisplayForHost(text, sizeof text);
  EXPECT_STREQ(text, row.text);

  // Saved and restored into a new instance: the same value, text and switch.
  ByteChunk state;
  ASSERT_TRUE(plug->SerializeParams(&state));
  PlugPtr restored = MakeBrindlemoor();
  ChangeParam(*restored, Brindlemoor::kPower, row.on ? 0.0 : 1.0);
  ASSERT_GT(restored->UnserializeParams(&state, 0), 0);
  EXPECT_EQ(restored->GetParam(Brindlemoor::kPower)->Value(), row.held);
  EXPECT_EQ(restored->power, row.on);
  restored->GetParam(Brindlemoor::kPower)->GetDisplayForHost(text, sizeof text);
  EXPECT_STREQ(text, row.text);

  // A saved state that holds the host's number itself restores the same way.
  ByteChunk raw;
  for (int i = 0; i < Brindlemoor::kPower; ++i) raw.PutDouble(plug->GetParam(i)->Value());
  raw.PutDouble(row.value);
  PlugPtr fromRaw = MakeBrindlemoor();
  ChangeParam(*fromRaw, Brindlemoor::kPower, row.on ? 0.0 : 1.0);
  ASSERT_GT(fromRaw->UnserializeParams(&raw, 0), 0);
  EXPECT_EQ(fromRaw->GetParam(Brindlemoor::kPower)->Value(), row.held);
  EXPECT_EQ(fromRaw->power, row.on);

  // Processed: off passes the input through bit for bit, on does not.
  const std::vector<double> in = Tone(32, 0.4, 0.05);
  std::vector<double> outL, outR;
  RunBlock(*restored, in, in, outL, outR);
  EXPECT_EQ(outL == in, !row.on);
}

INSTANTIATE_TEST_SUITE_P(Power, PowerValues,
                         ::testing::Values(PowerRow{0.0, 0.0, false, "off"}, PowerRow{1.0, 1.0, true, "on"},
                                           PowerRow{0.5, 1.0, true, "on"}, PowerRow{0.25, 1.0, true, "on"},
                                           PowerRow{0.999, 1.0, true, "on"}, PowerRow{0.3, 1.0, true, "on"},
                                           PowerRow{1e-300, 1.0, true, "on"}, PowerRow{-0.3, 0.0, false, "off"},
                                           PowerRow{7.0, 1.0, true, "on"}));

}  // namespace
