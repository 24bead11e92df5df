/*
 * Checks the console report. FormatProgress draws a bar of a given width with a percentage.
 * ProgressBar writes it to a FILE only when enabled and only when the whole percentage changes.
 * SpeedFactor compares the audio's duration with wall time, and FormatSummary gathers names,
 * format, levels, the oversampling factor and timing into lines.
 */
#include "host/Report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct ProgressCase {
  int64_t done, total;
  const char* text;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.done << " of " << c.total; }

class ProgressText : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressText, FillsTheBarInProportion) {
  EXPECT_EQ(bmhost::FormatProgress(GetParam().done, GetParam().total, 10), GetParam().text);
}

// At width 10, 50 of 100 fills 5 cells. Values past the total are capped at 100%, and a zero total
// reads as complete rather than dividing by zero.
INSTANTIATE_TEST_SUITE_P(Report, ProgressText,
                         ::testing::Values(ProgressCase{0, 100, "[          ]   0%"},
                                           ProgressCase{50, 100, "[#####     ]  50%"},
                                           ProgressCase{99, 100, "[######### ]  99%"},
                                           ProgressCase{100, 100, "[##########] 100%"},
                                           ProgressCase{150, 100, "[##########] 100%"},
                                           ProgressCase{0, 0, "[##########] 100%"}));

TEST(Report, ProgressBarWritesNothingWhenDisabled) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    bmhost::ProgressBar bar(f, false, 1000);
    bar.Update(500);
    bar.Update(1000);
  }
  // A position of 0 shows that nothing was written, not even the line-clearing sequence at
  // destruction.
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

TEST(Report, ProgressBarRedrawsOnlyWhenThePercentageChangesAndClearsItsLine) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  {
    bmhost::ProgressBar bar(f, true, 1000);
    // 0 of 1000 is 0%; updates 1 and 9 stay at 0% and draw nothing, while 10 reaches 1% and
    // redraws.
    bar.Update(0);
    bar.Update(1);
    bar.Update(9);
    bar.Update(10);
  }
  std::rewind(f);
  std::vector<char> buf(4096);
  buf.resize(std::fread(buf.data(), 1, buf.size(), f));
  std::fclose(f);
  const std::string out(buf.begin(), buf.end());
  const std::string first = std::string("\rrendering ") + bmhost::FormatProgress(0, 1000, 40);
  const std::string second = std::string("\rrendering ") + bmhost::FormatProgress(10, 1000, 40);
  // The bar is drawn 40 cells wide, and destruction ends with a carriage return and ESC[K, which
  // erase the line.
  EXPECT_EQ(out, first + second + "\r\033[K");
}

TEST(Report, SpeedFactorIsAudioDurationOverWallTime) {
  // 441000 frames at 44100 Hz last 10 s, which over 0.5 s gives 20. A zero wall time gives 0
  // rather than infinity.
  EXPECT_EQ(bmhost::SpeedFactor(441000, 44100, 0.5), 20.0);
  EXPECT_EQ(bmhost::SpeedFactor(96000, 96000, 2.0), 0.5);
  EXPECT_EQ(bmhost::SpeedFactor(1000, 44100, 0.0), 0.0);
}

TEST(Report, SummaryStatesLevelsFactorAndSpeed) {
  bmhost::RenderSummary s;
  s.inputName = "in.wav";
  s.outputName = "out.wav";
  s.channels = 2;
  s.sampleRate = 44100;
  s.frames = 88200;
  const std::vector<float> in = {0.5f, -0.5f};
  const std::vector<float> out = {1.0f, 0.0f};
  s.input.Add(in.data(), in.size());
  s.output.Add(out.data(), out.size());
  s.factor = 40;
  s.quality = 5;
  s.seconds = 0.25;
  // 88200 frames at 44100 Hz give 2.000 s, and 2 / 0.25 gives 8.0 times real time. The output's
  // RMS is sqrt(0.5), hence -3.01 dBFS.
  EXPECT_EQ(bmhost::FormatSummary(s),
            "input:    in.wav, 2 channels, 44100 Hz, 2.000 s, peak -6.02 dBFS, RMS -6.02 dBFS\n"
            "output:   out.wav, 32-bit float, peak +0.00 dBFS, RMS -3.01 dBFS\n"
            "factor:   N = 40, the oversampling factor (QUALITY 5 at 44100 Hz)\n"
            "time:     0.250 s, 8.0 times faster than real time\n");
  s.offline = true;
  s.factor = 64;
  s.channels = 1;
  // A single channel is written without the plural s.
  EXPECT_NE(bmhost::FormatSummary(s).find("1 channel, "), std::string::npos);
  EXPECT_NE(bmhost::FormatSummary(s).find("N = 64, the oversampling factor (offline render: top of the band at 44100 Hz)"),
            std::string::npos);
  s.factor = 0;  // a component without QUALITY: no factor line
  EXPECT_EQ(bmhost::FormatSummary(s).find("factor:"), std::string::npos);
}

}  // namespace
