// The whole stereo chain against renders from a model of the effect written
// apart from this code: every output sample equal to the last bit. The renders
// end in silence, so in the 48000 and 96000 Hz cases the left gate closes and
// its last frames pass through.
//
// A render file holds a header ("# rate R", "# offline 0|1", "# block B",
// "# params i=v ...", "# N n") and then one line per frame: inL inR outL outR,
// doubles with 17 significant digits.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/PluginTestSupport.h"

namespace {

using namespace plugtest;

struct Render {
  double rate = 0.0;
  bool offline = false;
  int block = 0;
  std::vector<std::pair<int, double>> params;
  std::uint32_t N = 0;
  std::vector<double> inL, inR, outL, outR;
};

// Reads with strtod, which gives the exact double for 17 significant digits.
Render ReadRender(const std::string& path)
{
  std::ifstream file(path);
  EXPECT_TRUE(file) << "cannot open " << path;
  Render r;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::istringstream words(line.substr(1));
      std::string key;
      words >> key;
      if (key == "rate") words >> r.rate;
      if (key == "offline") words >> r.offline;
      if (key == "block") words >> r.block;
      if (key == "N") words >> r.N;
      if (key == "params") {
        std::string item;
        while (words >> item) {
          const std::size_t eq = item.find('=');
          r.params.emplace_back(std::stoi(item.substr(0, eq)), std::strtod(item.c_str() + eq + 1, nullptr));
        }
      }
      continue;
    }
    const char* p = line.c_str();
    char* end = nullptr;
    for (std::vector<double>* column : {&r.inL, &r.inR, &r.outL, &r.outR}) {
      column->push_back(std::strtod(p, &end));
      EXPECT_NE(end, p) << "malformed line: " << line;
      p = end;
    }
  }
  return r;
}

struct GoldenCase {
  const char* what;
  const char* file;
  // When above 0: a stream format with this rate arrives after the settings.
  // It changes the framework's rate without a reset, and the instance goes on
  // at the rate it took at its last reset, so the render stays the same.
  double streamRate = 0.0;
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.what; }

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenRender, ChainMatchesTheIndependentRenderBitForBit)
{
  const Render r = ReadRender(std::string(BRINDLEMOOR_GOLDEN_DIR "/") + GetParam().file);
  ASSERT_GT(r.block, 0);
  ASSERT_FALSE(r.inL.empty());

  // The host's order: offline flag and rate, then Initialize's parameter pass,
  // then the settings, then the blocks.
  PlugPtr plug = MakeBrindlemoor();
  SetOffline(*plug, r.offline);
  SetRate(*plug, r.rate);
  plug->OnParamReset();
  for (const auto& [idx, value] : r.params) ChangeParam(*plug, idx, value);
  if (GetParam().streamRate > 0.0) {
    ASSERT_TRUE(plug->SetSampleRate(GetParam().streamRate));
  }

  const std::size_t frames = r.inL.size();
  std::vector<double> outL(frames), outR(frames);
  for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(r.block)) {
    const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(r.block), frames - start));
    double* in[2] = {const_cast<double*>(r.inL.data() + start), const_cast<double*>(r.inR.data() + start)};
    double* out[2] = {outL.data() + start, outR.data() + start};
    plug->ProcessDoubleReplacing(in, out, n);
    ASSERT_EQ(plug->N, r.N) << "at frame " << start;
  }

  // The first five frames that differ, with each channel that differs there.
  int wrong = 0;
  for (std::size_t i = 0; i < frames && wrong < 5; ++i) {
    const bool sameL = SameBits(outL[i], r.outL[i]), sameR = SameBits(outR[i], r.outR[i]);
    if (!sameL) ADD_FAILURE() << "frame " << i << ", outL: got " << Bits(outL[i]) << ", expected " << Bits(r.outL[i]);
    if (!sameR) ADD_FAILURE() << "frame " << i << ", outR: got " << Bits(outR[i]) << ", expected " << Bits(r.outR[i]);
    if (!sameL || !sameR) ++wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(Chain, GoldenRender,
                         ::testing::Values(GoldenCase{"Defaults44100", "chain-defaults-44100.txt"},
                                           GoldenCase{"EveryKnob48000", "chain-knobs-48000.txt"},
                                           GoldenCase{"Offline96000", "chain-offline-96000.txt"},
                                           GoldenCase{"EveryKnob48000StreamAt96000", "chain-knobs-48000.txt", 96000.0}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
