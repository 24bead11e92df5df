// End-to-end tests of `brindlemoor`: the built executable, run as a user runs it,
// against the component bundle the build makes.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/host/AudioFiles.h"
#include "tests/host/BuiltProgram.h"
#include "tests/host/CliRunner.h"
#include "tests/support/PlistShapes.h"
#include "tests/support/ReadWholeFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Returns false at the first NaN or infinity. An empty sample vector gives true, and ReadAudio
// returns one when a file cannot be opened, so the callers also check frames or compare samples.
bool AllFinite(const Audio& a) {
  for (float v : a.samples)
    if (!std::isfinite(v)) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Rendering files at two rates, mono and stereo.

struct FileCase {
  // Sample rate in Hz, used both for the generated input and as the rate the output must keep.
  int rate;
  int channels;
  int format;              // libsndfile format of the input
  const char* factorLine;  // what the summary says of N at the default QUALITY
};

// Gives googletest a readable name for each parameter in failure messages, e.g. "96000 Hz, 2
// channels".
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.channels << " channels"; }

class RenderFile : public ::testing::TestWithParam<FileCase> {};

// Renders with the default settings, where POWER is on. The output must be a float WAV of exactly
// the input's length, rate and channel count, must differ from the input, and must leave nothing
// else in the folder.
TEST_P(RenderFile, KeepsLengthRateAndChannelsAndChangesTheSoundWhilePowerIsOn) {
  const FileCase& c = GetParam();
  TempDir dir;
  // 44100 Hz gives 11025 + 123 = 11148 frames, and 96000 Hz gives 24123. The extra frames keep the
  // length off a round number, so a run that drops or pads frames at the end shows up as a wrong
  // out.frames.
  const int frames = c.rate / 4 + 123;
  WriteInput(dir / "in.wav", c.channels, c.rate, frames, c.format);

  // Render puts "render" first and the test bundle last. The paths are absolute, so the run needs
  // no particular working folder.
  const CliResult r = RunCli(kExe, Render({(dir / "in.wav").string(), "-o", (dir / "out.wav").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The factor in the summary depends on the rate: N = 16 at 44100 Hz and N = 8 at 96000 Hz, as
  // the instantiation below gives.
  EXPECT_NE(r.out.find(c.factorLine), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("times faster than real time"), std::string::npos) << r.out;

  const Audio in = ReadAudio(dir / "in.wav");
  const Audio out = ReadAudio(dir / "out.wav");
  // The output is a float WAV whatever the input was: 16-bit PCM, 24-bit PCM or float.
  EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(out.rate, c.rate);
  EXPECT_EQ(out.channels, c.channels);
  EXPECT_EQ(out.frames, frames);
  EXPECT_TRUE(AllFinite(out));
  // With processing on, at least one sample must differ from the input's float readback.
  EXPECT_NE(out.samples, in.samples);
  // Only in.wav and out.wav may remain, so a temporary file used while writing must be gone.
  EXPECT_EQ(dir.Count(), 2u);  // no temporary file left behind
}

// With POWER=0 the samples written must equal libsndfile's float readback of the input, bit for
// bit. For the PCM inputs, that checks that the host's float conversion matches libsndfile's.
TEST_P(RenderFile, WithPowerOffGivesTheInputConvertedToFloat) {
  const FileCase& c = GetParam();
  TempDir dir;
  // A different tail than the first test: 44100 / 4 + 77 = 11102 frames.
  const int frames = c.rate / 4 + 77;
  WriteInput(dir / "in.wav", c.channels, c.rate, frames, c.format);

  const CliResult r =
      RunCli(kExe, Render({(dir / "in.wav").string(), "-o", (dir / "out.wav").string(), "--set", "POWER=0"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Audio in = ReadAudio(dir / "in.wav");
  const Audio out = ReadAudio(dir / "out.wav");
  EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  EXPECT_EQ(out.frames, frames);
  EXPECT_EQ(out.samples, in.samples);
}

// Each rate is run mono and stereo, and the three input formats are spread over the four cases.
INSTANTIATE_TEST_SUITE_P(
    RatesAndChannels, RenderFile,
    ::testing::Values(FileCase{44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "N = 16, the oversampling factor"},
                      FileCase{44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "N = 16, the oversampling factor"},
                      FileCase{96000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, "N = 8, the oversampling factor"},
                      FileCase{96000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24, "N = 8, the oversampling factor"}));

// ---------------------------------------------------------------------------
// The demo, the options and the saved state.

TEST(RenderDemo, WritesFourSecondsOfStereoAtTheChosenRate) {
  // Two renders of the demo, one per rate, share one folder and differ by file name.
  TempDir dir;
  for (int rate : {44100, 48000}) {
    const fs::path out = dir / ("demo" + std::to_string(rate) + ".wav");
    std::vector<std::string> args = {"-o", out.string()};
    // --rate is left out at 44100, so that case checks the demo's default rate.
    if (rate != 44100) args.insert(args.end(), {"--rate", std::to_string(rate)});
    const CliResult r = RunCli(kExe, Render(args));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The summary's input line names the demo, its two channels and the rate, and the length is
    // fixed at 4.000 s.
    EXPECT_NE(r.out.find("input:    demo, 2 channels, " + std::to_string(rate) + " Hz, 4.000 s"), std::string::npos)
        << r.out;
    const Audio a = ReadAudio(out);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, rate);
    // Four seconds at the chosen rate: 176400 frames at 44100 Hz and 192000 at 48000 Hz.
    EXPECT_EQ(a.frames, 4 * rate);
    EXPECT_TRUE(AllFinite(a));
  }
}

// Two demo renders in separate runs must give identical samples. The test compares the decoded
// samples, not the file bytes.
TEST(RenderDemo, IsTheSameOnEveryRun) {
  TempDir dir;
  ASSERT_EQ(RunCli(kExe, Render({"-o", (dir / "a.wav").string()})).exitCode, 0);
  ASSERT_EQ(RunCli(kExe, Render({"-o", (dir / "b.wav").string()})).exitCode, 0);
  EXPECT_EQ(ReadAudio(dir / "a.wav").samples, ReadAudio(dir / "b.wav").samples);
}

// Each test gets a fresh folder holding one stereo 44100 Hz float input of 30000 frames, plus
// helpers that render it and read the results back.
class RenderOptionsFixture : public ::testing::Test {
 protected:
  // The input is written as float, so a render with POWER off can be compared bit for bit with
  // Samples("in.wav").
  void SetUp() override { WriteInput(dir / "in.wav", 2, 44100, 30000, SF_FORMAT_WAV | SF_FORMAT_FLOAT); }
  // Renders in.wav to name with extra arguments; returns the summary.
  std::string RenderTo(const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {(dir / "in.wav").string(), "-o", (dir / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliResult r = RunCli(kExe, Render(args));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  // Returns the decoded samples, or an empty vector when the file cannot be read.
  std::vector<float> Samples(const std::string& name) { return ReadAudio(dir / name).samples; }
  TempDir dir;
};

// DRIVE is set by its upper-case name, its lower-case name and its id 2; the info test shows id 2
// as DRIVE. All three renders must agree with each other and differ from the default.
TEST_F(RenderOptionsFixture, SetChangesTheSoundByNameAndById) {
  RenderTo("default.wav", {});
  RenderTo("drive.wav", {"--set", "DRIVE=9"});
  RenderTo("drive-lower.wav", {"--set", "drive=9"});
  RenderTo("drive-id.wav", {"--set", "2=9"});
  EXPECT_NE(Samples("drive.wav"), Samples("default.wav"));
  EXPECT_EQ(Samples("drive-lower.wav"), Samples("drive.wav"));
  EXPECT_EQ(Samples("drive-id.wav"), Samples("drive.wav"));
}

// "MID FREQ" with a space and "mid_freq" with an underscore must name the same parameter. MID=9 is
// set in all three renders, so the only difference between space.wav and mid.wav is MID FREQ=8.5.
TEST_F(RenderOptionsFixture, MidFreqIsFoundWithUnderscoreOrSpace) {
  RenderTo("space.wav", {"--set", "MID FREQ=8.5", "--set", "MID=9"});
  RenderTo("underscore.wav", {"--set", "mid_freq=8.5", "--set", "MID=9"});
  RenderTo("mid.wav", {"--set", "MID=9"});
  EXPECT_EQ(Samples("space.wav"), Samples("underscore.wav"));
  EXPECT_NE(Samples("space.wav"), Samples("mid.wav"));
}

// POWER takes the words off and ON as well as numbers, in any case. Off must give the input
// unchanged, and on must equal the default, where POWER is already on.
TEST_F(RenderOptionsFixture, PowerTakesOnAndOff) {
  RenderTo("off.wav", {"--set", "POWER=off"});
  RenderTo("on.wav", {"--set", "POWER=ON"});
  RenderTo("default.wav", {});
  EXPECT_EQ(Samples("off.wav"), Samples("in.wav"));
  EXPECT_EQ(Samples("on.wav"), Samples("default.wav"));
}

// The settings reach parameters by upper-case name, by lower-case name with an underscore, by id 8
// and by a name with a space. The run that renders set.wav also saves the state, and a run given
// only that state must reproduce set.wav exactly.
TEST_F(RenderOptionsFixture, SavedStateRestoredGivesTheSameOutputAsTheSettings) {
  const std::vector<std::string> settings = {"--set", "DRIVE=7.3", "--set", "mid_freq=2.5", "--set", "8=3",
                                             "--set", "LOW CUT=1.7", "--set", "TREBLE=9"};
  std::vector<std::string> save = settings;
  save.insert(save.end(), {"--save-state", (dir / "s.aupreset").string()});
  RenderTo("set.wav", save);
  RenderTo("state.wav", {"--state", (dir / "s.aupreset").string()});
  RenderTo("default.wav", {});
  EXPECT_EQ(Samples("state.wav"), Samples("set.wav"));
  EXPECT_NE(Samples("state.wav"), Samples("default.wav"));
  // The saved preset must hold a data key, the same key the error cases below corrupt.
  EXPECT_NE(ReadWholeFile(dir / "s.aupreset").find("<key>data</key>"), std::string::npos);
}

// The state carries DRIVE=2 and BASS=8, and --set DRIVE=9 follows it. The result must match a run
// with BASS=8 and DRIVE=9 set directly, so DRIVE comes from the setting and BASS from the state.
TEST_F(RenderOptionsFixture, SettingsApplyAfterTheState) {
  RenderTo("a.wav", {"--set", "DRIVE=2", "--set", "BASS=8", "--save-state", (dir / "a.aupreset").string()});
  RenderTo("state-then-set.wav", {"--state", (dir / "a.aupreset").string(), "--set", "DRIVE=9"});
  RenderTo("set-only.wav", {"--set", "BASS=8", "--set", "DRIVE=9"});
  EXPECT_EQ(Samples("state-then-set.wav"), Samples("set-only.wav"));
}

// --offline must choose N = 64, the same factor as QUALITY=10, while the default at 44100 Hz is N
// = 16. The offline render equals the QUALITY=10 render and differs from the default one.
TEST_F(RenderOptionsFixture, OfflineRendersAtTheTopFactorOfTheBand) {
  const std::string offline = RenderTo("offline.wav", {"--offline"});
  const std::string quality10 = RenderTo("q10.wav", {"--set", "QUALITY=10"});
  const std::string realtime = RenderTo("realtime.wav", {});
  EXPECT_NE(offline.find("N = 64, the oversampling factor"), std::string::npos) << offline;
  EXPECT_NE(quality10.find("N = 64, the oversampling factor"), std::string::npos) << quality10;
  EXPECT_NE(realtime.find("N = 16, the oversampling factor"), std::string::npos) << realtime;
  EXPECT_EQ(Samples("offline.wav"), Samples("q10.wav"));
  EXPECT_NE(Samples("offline.wav"), Samples("realtime.wav"));
}

// With POWER off, the input and output levels in the summary must be identical, and the input peak
// must match a peak computed here from in.wav.
TEST_F(RenderOptionsFixture, SummaryReportsLevelsOfInputAndOutput) {
  const std::string summary = RenderTo("out.wav", {"--set", "POWER=0"});
  // In std::regex's default grammar, "." does not match a newline. So each ".*" stays on its own
  // line, and the output line must directly follow the input line. Groups 1 and 2 capture the
  // input's peak and RMS, groups 3 and 4 the output's.
  const std::regex line(R"(input: .* peak ([-+0-9.]+) dBFS, RMS ([-+0-9.]+) dBFS\noutput: .* peak ([-+0-9.]+) dBFS, RMS ([-+0-9.]+) dBFS\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(summary, m, line)) << summary;
  // The captured text is compared, so the printed strings must agree exactly, not just round to
  // the same value.
  EXPECT_EQ(m[1], m[3]);  // POWER off: the output is the input
  EXPECT_EQ(m[2], m[4]);
  double peak = 0.0;
  // The largest absolute sample of the float input. WriteInput's two sines have amplitudes 0.25
  // and 0.15, so the peak is at most 0.4.
  for (float v : Samples("in.wav")) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  char expected[32];
  // Always signed, two decimals: a peak of 0.4 gives 20 × log10(0.4) = -7.9588, printed "-7.96".
  std::snprintf(expected, sizeof expected, "%+.2f", 20.0 * std::log10(peak));
  EXPECT_EQ(m[1].str(), expected);
}

// ---------------------------------------------------------------------------
// Outputs that are not plain files: links are followed, FIFOs and devices are
// written where they stand; none is ever replaced by a file.

class RenderToSpecialFile : public ::testing::Test {
 protected:
  // Each test starts with the input, two empty folders a and b, and a reference render to a plain
  // file. The outputs written through links, FIFOs and devices must match that reference. An
  // ASSERT failure here ends the test before its body runs.
  void SetUp() override {
    WriteInput(dir / "in.wav", 2, 44100, 30000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    const CliResult r = RunCli(kExe, Render({In(), "-o", (dir / "reference.wav").string()}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    reference = ReadAudio(dir / "reference.wav").samples;
    ASSERT_FALSE(reference.empty());
  }
  // The input's full path as a string, as the command line takes it.
  std::string In() const { return (dir / "in.wav").string(); }
  // Counts the entries directly in dir/sub, links included, without recursing. It shows that no
  // temporary file was left beside a link or beside its target.
  size_t Entries(const char* sub) const {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / sub)) ++n;
    return n;
  }
  TempDir dir;
  std::vector<float> reference;  // samples of in.wav rendered to a plain file
};

// The link's text is relative to folder a. After the render, the link must still be a link with
// the same text, its target in b must hold the reference samples instead of "old", and each folder
// must hold exactly one entry.
TEST_F(RenderToSpecialFile, LinkToAnotherFolderWritesItsTargetAndStaysALink) {
  WriteText(dir / "b/t.wav", "old");
  fs::create_symlink("../b/t.wav", dir / "a/out.wav");
  const CliResult r = RunCli(kExe, Render({In(), "-o", (dir / "a/out.wav").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "a/out.wav"));
  EXPECT_EQ(fs::read_symlink(dir / "a/out.wav"), "../b/t.wav");
  EXPECT_EQ(ReadAudio(dir / "b/t.wav").samples, reference);
  EXPECT_EQ(Entries("a"), 1u);
  EXPECT_EQ(Entries("b"), 1u);
}

// A dangling link: the render must create the file it names in b and leave the link in a as a
// link.
TEST_F(RenderToSpecialFile, LinkToNothingCreatesItsTarget) {
  fs::create_symlink("../b/new.wav", dir / "a/out.wav");
  const CliResult r = RunCli(kExe, Render({In(), "-o", (dir / "a/out.wav").string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "a/out.wav"));
  EXPECT_EQ(ReadAudio(dir / "b/new.wav").samples, reference);
  EXPECT_EQ(Entries("a"), 1u);
  EXPECT_EQ(Entries("b"), 1u);
}

// The output path is a FIFO that a reader drains during the run. The bytes taken are written to a
// plain file so that libsndfile can decode them, and the FIFO must still be a FIFO afterwards.
TEST_F(RenderToSpecialFile, FifoGetsTheWholeWavAndStaysAFifo) {
  FifoReader reader(dir / "fifo");
  const CliResult r = RunCli(kExe, Render({In(), "-o", reader.Path().string()}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  WriteText(dir / "from-fifo.wav", reader.Take());
  EXPECT_TRUE(IsFifo(dir / "fifo"));
  EXPECT_EQ(ReadAudio(dir / "from-fifo.wav").samples, reference);
}

// The reader here takes nothing, so the run's writes fail with EPIPE. signal 0 shows the run ended
// normally rather than by SIGPIPE, and exit status 5 is the output error.
TEST_F(RenderToSpecialFile, FifoWhoseReaderLeavesIsAnOutputError) {
  FifoReader leaver(dir / "fifo", FifoReader::Reads::kNothing);
  const CliResult r = RunCli(kExe, Render({In(), "-o", (dir / "fifo").string()}));
  // Collected only after the run has ended, so the reader is no longer there while the run writes.
  leaver.Take();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "brindlemoor: output file '" + (dir / "fifo").string() + "' cannot be written: Broken pipe\n");
  EXPECT_TRUE(IsFifo(dir / "fifo"));
}

// The state write fails on the FIFO. out.wav must then keep its previous bytes, so the render does
// not replace an existing output when the state cannot be written.
TEST_F(RenderToSpecialFile, SavedStateToAFifoWhoseReaderLeavesReplacesNoOutput) {
  WriteText(dir / "out.wav", "previous output");
  FifoReader leaver(dir / "fifo", FifoReader::Reads::kNothing);
  const CliResult r =
      RunCli(kExe, Render({In(), "-o", (dir / "out.wav").string(), "--save-state", (dir / "fifo").string()}));
  leaver.Take();
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "brindlemoor: output file '" + (dir / "fifo").string() + "' cannot be written: Broken pipe\n");
  const std::string out = ReadWholeFile(dir / "out.wav");
  // Checked with EXPECT_TRUE rather than EXPECT_EQ, so a failure reports the replacement's size
  // instead of printing a whole WAV file.
  EXPECT_TRUE(out == "previous output") << "out.wav replaced by " << out.size() << " bytes";
  EXPECT_EQ(dir.Count(), 6u);  // in.wav, a, b, reference.wav, out.wav, fifo: no temporary file left
}

TEST_F(RenderToSpecialFile, NullDeviceTakesTheRenderAndStaysADevice) {
  std::string why;
  // When no usable null device can be had in dir, an empty path comes back with the reason in why,
  // and the test is skipped.
  const fs::path null = SafeDevice(dir, kNullDevice, &why);
  if (null.empty()) GTEST_SKIP() << why;
  const CliResult r = RunCli(kExe, Render({In(), "-o", null.string()}));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(IsDevice(null, kNullDevice));
}

// Writing the WAV to the full device fails with ENOSPC. This message comes through libsndfile's
// error text with its trailing period, unlike the state case below, and no file may be added to
// the folder.
TEST_F(RenderToSpecialFile, FullDeviceIsAnOutputErrorAndStaysADevice) {
  std::string why;
  const fs::path full = SafeDevice(dir, kFullDevice, &why);
  if (full.empty()) GTEST_SKIP() << why;
  const size_t entries = dir.Count();
  const CliResult r = RunCli(kExe, Render({In(), "-o", full.string()}));
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err,
            "brindlemoor: cannot write output file '" + full.string() + "': System error : No space left on device.\n");
  EXPECT_TRUE(IsDevice(full, kFullDevice));
  EXPECT_EQ(dir.Count(), entries);
}

// The state is saved first through a relative link into folder b, and then into a FIFO. Both runs
// use the same setting, so the bytes the FIFO delivers must equal the file written through the
// link.
TEST_F(RenderToSpecialFile, SavedStateGoesThroughALinkAndIntoAFifo) {
  fs::create_symlink("../b/s.aupreset", dir / "a/s.aupreset");
  const CliResult toLink = RunCli(kExe, Render({In(), "-o", (dir / "out.wav").string(), "--set", "DRIVE=7",
                                                "--save-state", (dir / "a/s.aupreset").string()}));
  ASSERT_EQ(toLink.exitCode, 0) << toLink.err;
  EXPECT_TRUE(fs::is_symlink(dir / "a/s.aupreset"));
  const std::string state = ReadWholeFile(dir / "b/s.aupreset");
  EXPECT_NE(state.find("<key>data</key>"), std::string::npos) << state;

  FifoReader reader(dir / "fifo");
  const CliResult toFifo = RunCli(kExe, Render({In(), "-o", (dir / "out2.wav").string(), "--set", "DRIVE=7",
                                                "--save-state", reader.Path().string()}));
  ASSERT_EQ(toFifo.exitCode, 0) << toFifo.err;
  EXPECT_EQ(reader.Take(), state);
  EXPECT_TRUE(IsFifo(dir / "fifo"));
}

// With the state write failing on the full device, out.wav, which did not exist in this fixture,
// must not be created.
TEST_F(RenderToSpecialFile, SavedStateOnAFullDeviceIsAnOutputErrorAndWritesNoOutput) {
  std::string why;
  const fs::path full = SafeDevice(dir, kFullDevice, &why);
  if (full.empty()) GTEST_SKIP() << why;
  const CliResult r = RunCli(kExe, Render({In(), "-o", (dir / "out.wav").string(), "--save-state", full.string()}));
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.err, "brindlemoor: output file '" + full.string() + "' cannot be written: No space left on device\n");
  EXPECT_TRUE(IsDevice(full, kFullDevice));
  EXPECT_FALSE(fs::exists(dir / "out.wav"));
}

// ---------------------------------------------------------------------------
// info

TEST(Info, DescribesTheComponentItsParametersAndPreset) {
  // The built bundle is given by the path the build defines, so no working folder matters.
  const CliResult r = RunCli(kExe, {"info", "--component", kComponent});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* part : {"type:          aufx", "subtype:       bmrl", "manufacturer:  Falt",
                           "version:       1.0.0 (65536)", "channels:      1 in 1 out, 2 in 2 out",
                           "latency:       0 s", "bundle id:     com.", "LOW CUT", "HIGH CUT", "MID FREQ", "QUALITY",
                           "0 to 10", "0 to 1 ", "generic", "boolean", "0  \"-\"  (current)"})
    EXPECT_NE(r.out.find(part), std::string::npos) << "missing '" << part << "' in\n" << r.out;
  // The POWER row: id 9, range 0 to 1, default 1, shown as "on", of kind boolean.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n +9 +POWER +0 to 1 +1 +on +boolean\n)"))) << r.out;
  // The DRIVE row: id 2, range 0 to 10, default 5, shown as 5.0, of kind generic.
  EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n +2 +DRIVE +0 to 10 +5 +5\.0 +generic\n)"))) << r.out;
}

// ---------------------------------------------------------------------------
// Errors: one line on stderr, the documented exit status, no output written and
// an existing output left as it was.

struct ErrorCase {
  // Used as the test's name, so each label must be unique and a valid googletest name.
  const char* label;
  std::vector<std::string> args;  // {DIR} stands for the test folder, {IN} for a good input file
  // The status the run must end with: 2 for the command line, 3 for the input, 4 for the
  // component, 5 for an output and 6 for a state file, as the cases below use them.
  int exitCode;
  std::string message;            // the whole stderr line after "brindlemoor: ", with {DIR}
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }

// Replaces every {DIR} with dir, then every {IN} with dir/in.wav, searching from the start each
// time. With dir /t, "{IN}" becomes "/t/in.wav" and "{DIR}/x" becomes "/t/x".
std::string Expand(std::string s, const fs::path& dir) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{DIR}", dir.string()},
                                   std::pair<std::string, std::string>{"{IN}", (dir / "in.wav").string()}})
    for (size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, key.size(), value);
  return s;
}

// Files the error cases refer to, in dir.
void PrepareErrorFiles(const TempDir& dir) {
  // in.wav is the good input. three.wav has one channel too many, and slow.wav's 4000 Hz is below
  // the 8000 Hz minimum.
  WriteInput(dir / "in.wav", 2, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteInput(dir / "three.wav", 3, 44100, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteInput(dir / "slow.wav", 1, 4000, 2000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  WriteText(dir / "text.wav", "this is not audio\n");
  WriteText(dir / "text.aupreset", "this is not a property list\n");
  // A good state, then copies altered the way a foreign or damaged file would be.
  const CliResult r = RunCli(kExe, Render({(dir / "in.wav").string(), "-o", (dir / "good.wav").string(),
                                           "--save-state", (dir / "good.aupreset").string(), "--set", "DRIVE=3"}));
  // good.wav is only a by-product of saving the state, and it is removed below.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string good = ReadWholeFile(dir / "good.aupreset");
  // \s* lets the value follow its key across whitespace or a line break. Only the subtype's
  // integer is changed, so everything else in the state stays valid.
  WriteText(dir / "foreign.aupreset",
            std::regex_replace(good, std::regex("<key>subtype</key>\\s*<integer>\\d+</integer>"),
                               "<key>subtype</key><integer>1650552421</integer>"));
  // Only the data value is cut short; the expected error reports it as 8 bytes instead of 80.
  WriteText(dir / "short.aupreset", std::regex_replace(good, std::regex("<key>data</key>\\s*<data>[^<]*</data>"),
                                                       "<key>data</key><data>AAAAAAAAAAA=</data>"));
  // The name key and its value are removed together, leaving the rest of the state intact.
  WriteText(dir / "noname.aupreset",
            std::regex_replace(good, std::regex("<key>name</key>\\s*<string>[^<]*</string>"), ""));
  // Two links that lead to each other, in a folder of their own.
  fs::create_directory(dir / "loops");
  // Relative texts resolve within loops, so a leads to b and b leads back to a.
  fs::create_symlink("b", dir / "loops/a");
  fs::create_symlink("a", dir / "loops/b");
  // A folder without a registration stands for a broken bundle.
  fs::create_directories(dir / "empty.component");
  // After this, out.wav holds only the text "previous output", which every case checks is left
  // untouched.
  fs::remove(dir / "good.wav");
  WriteText(dir / "out.wav", "previous output");
  // Links whose text, simplified on paper, names a file read or written, but
  // which the kernel cannot follow: "nodir" does not exist.
  fs::create_symlink("nodir/../in.wav", dir / "trick.wav");
  fs::create_symlink("nodir/../out.wav", dir / "trick-out.wav");
  fs::create_symlink("nodir/../good.aupreset", dir / "trick-state");
  // A link to a link: the chain ends in the link the kernel cannot follow.
  fs::create_symlink("trick.wav", dir / "chain.wav");
  // Other names for the input and the output.
  fs::create_symlink("in.wav", dir / "inlink.wav");
  fs::create_hard_link(dir / "in.wav", dir / "inhard.wav");
  // Must come after out.wav is written, so that outhard.wav shares that file.
  fs::create_hard_link(dir / "out.wav", dir / "outhard.wav");
}

// The content of every file in dir (links followed), by name.
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.Path()))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadWholeFile(e.path());
  return files;
}

// SetUp builds every file afresh for each case, so no case sees another's leftovers.
class RenderError : public ::testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { PrepareErrorFiles(dir); }
  TempDir dir;
};

TEST_P(RenderError, EndsWithOneLineAndItsStatusAndLeavesTheOutputAlone) {
  const ErrorCase& c = GetParam();
  std::vector<std::string> args;
  // Placeholders are expanded only here, so the case table stays free of the per-test folder.
  for (const std::string& a : c.args) args.push_back(Expand(a, dir.Path()));
  const size_t filesBefore = dir.Count();
  // Snapshots taken after expansion and before the run, to compare against afterwards.
  const std::map<std::string, std::string> contentsBefore = Contents(dir);

  const CliResult r = RunCli(kExe, args);
  // A run that died by a signal could leave stderr empty, so a normal exit is checked on its own.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  // Exactly one line: the prefix, the expanded message and a single newline.
  EXPECT_EQ(r.err, "brindlemoor: " + Expand(c.message, dir.Path()) + "\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadWholeFile(dir / "out.wav"), "previous output");
  // Every file, the input and the states included, must keep its bytes, and nothing may be added
  // or left behind.
  EXPECT_EQ(Contents(dir), contentsBefore);  // the input and every other file as they were
  EXPECT_EQ(dir.Count(), filesBefore);       // nothing created, no temporary file left
}

// The names the error message offers, in this order, followed by "or an id".
const std::string kKnown =
    "(known: LOW CUT, HIGH CUT, DRIVE, BASS, MID, MID FREQ, TREBLE, VOLUME, QUALITY, POWER, or an id)";

// The lambda names each case by its label. OutputIsTheInputByAnotherPath goes through
// empty.component, a real folder, so its path resolves to in.wav; the trick links go through
// nodir, which does not exist, and fail to be created instead. Where the command line has both
// unknown arguments and missing ones, the unknown ones are reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderError,
    ::testing::Values(
        ErrorCase{"MissingInput", Render({"{DIR}/missing.wav", "-o", "{DIR}/out.wav"}), 3,
                  "input file '{DIR}/missing.wav' does not exist"},
        ErrorCase{"InputBehindALinkLoop", Render({"{DIR}/loops/a", "-o", "{DIR}/out.wav"}), 3,
                  "input file '{DIR}/loops/a' cannot be read: Too many levels of symbolic links"},
        ErrorCase{"InputNotAudio", Render({"{DIR}/text.wav", "-o", "{DIR}/out.wav"}), 3,
                  "cannot read input file '{DIR}/text.wav': Format not recognised."},
        ErrorCase{"InputIsAFolder", Render({"{DIR}", "-o", "{DIR}/out.wav"}), 3, "input file '{DIR}' is a directory"},
        ErrorCase{"ThreeChannels", Render({"{DIR}/three.wav", "-o", "{DIR}/out.wav"}), 3,
                  "input file '{DIR}/three.wav' has 3 channels; only mono and stereo are supported"},
        ErrorCase{"RateTooLow", Render({"{DIR}/slow.wav", "-o", "{DIR}/out.wav"}), 3,
                  "input file '{DIR}/slow.wav' has a sample rate of 4000 Hz; supported are 8000 to 384000 Hz"},
        ErrorCase{"UnknownParameter", Render({"{IN}", "-o", "{DIR}/out.wav", "--set", "DRIVEE=5"}), 2,
                  "unknown parameter 'DRIVEE' " + kKnown},
        ErrorCase{"UnknownParameterId", Render({"{IN}", "-o", "{DIR}/out.wav", "--set", "10=5"}), 2,
                  "unknown parameter '10' " + kKnown},
        ErrorCase{"ValueNotANumber", Render({"{IN}", "-o", "{DIR}/out.wav", "--set", "DRIVE=loud"}), 2,
                  "value 'loud' for DRIVE is not a number"},
        ErrorCase{"ValueNotFinite", Render({"{IN}", "-o", "{DIR}/out.wav", "--set", "QUALITY=nan"}), 2,
                  "value 'nan' for QUALITY is not a finite number"},
        ErrorCase{"SettingWithoutValue", Render({"{IN}", "-o", "{DIR}/out.wav", "--set", "DRIVE"}), 2,
                  "--set expects NAME=VALUE, got 'DRIVE'"},
        ErrorCase{"MissingState", Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/none.aupreset"}), 6,
                  "state file '{DIR}/none.aupreset' does not exist"},
        ErrorCase{"StateBehindALinkLoop",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/loops/a"}), 6,
                  "state file '{DIR}/loops/a' cannot be read: Too many levels of symbolic links"},
        ErrorCase{"StateNotAPropertyList",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/text.aupreset"}), 6,
                  "state file '{DIR}/text.aupreset' is not a property list: line 1: syntax error"},
        ErrorCase{"ForeignState", Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/foreign.aupreset"}), 6,
                  "state file '{DIR}/foreign.aupreset' is not a state of this component: state belongs to another "
                  "component"},
        ErrorCase{"StateDataTooShort", Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/short.aupreset"}), 6,
                  "state file '{DIR}/short.aupreset' is not a state of this component: \"data\" holds 8 bytes, not "
                  "80"},
        ErrorCase{"StateWithoutName", Render({"{IN}", "-o", "{DIR}/out.wav", "--state", "{DIR}/noname.aupreset"}), 6,
                  "state file '{DIR}/noname.aupreset' is not a state of this component: \"name\" missing or not a "
                  "string"},
        ErrorCase{"MissingBundle", {"render", "{IN}", "-o", "{DIR}/out.wav", "--component", "{DIR}/none.component"}, 4,
                  "component bundle '{DIR}/none.component' does not exist"},
        ErrorCase{"BundleBehindALinkLoop",
                  {"render", "{IN}", "-o", "{DIR}/out.wav", "--component", "{DIR}/loops/a"}, 4,
                  "component bundle '{DIR}/loops/a' cannot be read: Too many levels of symbolic links"},
        ErrorCase{"EmptyBundleName", {"render", "{IN}", "-o", "{DIR}/out.wav", "--component", ""}, 2,
                  "empty name for --component"},
        ErrorCase{"BundleWithoutRegistration",
                  {"render", "{IN}", "-o", "{DIR}/out.wav", "--component", "{DIR}/empty.component"}, 4,
                  "cannot load component '{DIR}/empty.component': {DIR}/empty.component/Contents/Info.plist cannot be read: No such file or directory"},
        ErrorCase{"OutputFolderMissing", Render({"{IN}", "-o", "{DIR}/nowhere/out.wav"}), 5,
                  "output file '{DIR}/nowhere/out.wav' cannot be created: No such file or directory"},
        ErrorCase{"OutputIsAFolder", Render({"{IN}", "-o", "{DIR}/empty.component"}), 5,
                  "output file '{DIR}/empty.component' is a directory"},
        ErrorCase{"OutputIsTheInputByAnotherPath", Render({"{IN}", "-o", "{DIR}/empty.component/../in.wav"}), 2,
                  "-o names the input file '{DIR}/in.wav'; give the output a file of its own"},
        ErrorCase{"OutputIsALinkToTheInput", Render({"{IN}", "-o", "{DIR}/inlink.wav"}), 2,
                  "-o names the input file '{DIR}/in.wav'; give the output a file of its own"},
        ErrorCase{"OutputIsAHardLinkToTheInput", Render({"{IN}", "-o", "{DIR}/inhard.wav"}), 2,
                  "-o names the input file '{DIR}/in.wav'; give the output a file of its own"},
        ErrorCase{"OutputIsALinkTheKernelCannotFollow", Render({"{IN}", "-o", "{DIR}/trick.wav"}), 5,
                  "output file '{DIR}/trick.wav' (a link to '{DIR}/nodir/../in.wav') cannot be created: No such file "
                  "or directory"},
        ErrorCase{"OutputIsAChainEndingInSuchALink", Render({"{IN}", "-o", "{DIR}/chain.wav"}), 5,
                  "output file '{DIR}/chain.wav' (a link to '{DIR}/nodir/../in.wav') cannot be created: No such file "
                  "or directory"},
        ErrorCase{"SavedStateIsALinkTheKernelCannotFollow",
                  Render({"{IN}", "-o", "{DIR}/new.wav", "--save-state", "{DIR}/trick-out.wav"}), 5,
                  "output file '{DIR}/trick-out.wav' (a link to '{DIR}/nodir/../out.wav') cannot be created: No such "
                  "file or directory"},
        ErrorCase{"OutputIsSuchALinkToTheStateRead",
                  Render({"{IN}", "-o", "{DIR}/trick-state", "--state", "{DIR}/good.aupreset"}), 5,
                  "output file '{DIR}/trick-state' (a link to '{DIR}/nodir/../good.aupreset') cannot be created: No "
                  "such file or directory"},
        ErrorCase{"OutputThroughAFileAsAFolder", Render({"{IN}", "-o", "{DIR}/text.wav/../in.wav"}), 5,
                  "output file '{DIR}/text.wav/../in.wav' cannot be created: Not a directory"},
        ErrorCase{"InputIsALinkToTheOutput", Render({"{DIR}/inlink.wav", "-o", "{IN}"}), 2,
                  "-o names the input file '{DIR}/inlink.wav'; give the output a file of its own"},
        ErrorCase{"OutputIsTheStateRead",
                  Render({"{IN}", "-o", "{DIR}/./good.aupreset", "--state", "{DIR}/good.aupreset"}), 2,
                  "-o names the --state file '{DIR}/good.aupreset'; give the output a file of its own"},
        ErrorCase{"StateOutputIsTheInput",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--save-state", "{DIR}/inhard.wav"}), 2,
                  "--save-state names the input file '{DIR}/in.wav'; give the state a file of its own"},
        ErrorCase{"StateOutputIsAHardLinkToTheOutput",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--save-state", "{DIR}/outhard.wav"}), 2,
                  "--save-state names the output file '{DIR}/out.wav'; give the state a file of its own"},
        ErrorCase{"EmptyInputName", Render({"", "-o", "{DIR}/out.wav"}), 2,
                  "empty input file name; leave it out to render the demo"},
        ErrorCase{"EmptyOutputName", Render({"{IN}", "-o", ""}), 2, "empty file name for -o"},
        ErrorCase{"EmptyStateName", Render({"{IN}", "-o", "{DIR}/out.wav", "--state", ""}), 2,
                  "empty file name for --state"},
        ErrorCase{"EmptySaveStateName", Render({"{IN}", "-o", "{DIR}/out.wav", "--save-state", ""}), 2,
                  "empty file name for --save-state"},
        ErrorCase{"StateOutputFolderMissing",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--save-state", "{DIR}/nowhere/s.aupreset"}), 5,
                  "output file '{DIR}/nowhere/s.aupreset' cannot be created: No such file or directory"},
        ErrorCase{"StateOutputIsTheOutput",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--save-state", "{DIR}/./out.wav"}), 2,
                  "--save-state names the output file '{DIR}/out.wav'; give the state a file of its own"},
        ErrorCase{"BlockZero", Render({"{IN}", "-o", "{DIR}/out.wav", "--block", "0"}), 2,
                  "--block must be between 1 and 65536, got 0"},
        ErrorCase{"DemoRateTooLow", Render({"-o", "{DIR}/out.wav", "--rate", "100"}), 2,
                  "--rate must be between 8000 and 384000 Hz, got 100"},
        ErrorCase{"RateWithInput", Render({"{IN}", "-o", "{DIR}/out.wav", "--rate", "48000"}), 2,
                  "--rate applies only to the demo, not to an input file"},
        ErrorCase{"NoOutput", Render({"{IN}"}), 2, "--output is required (see brindlemoor --help)"},
        ErrorCase{"NoSubcommand", {}, 2, "A subcommand is required (see brindlemoor --help)"},
        // What the command line holds that fits nowhere is named before anything it lacks.
        ErrorCase{"UnknownOptionWithoutOutput", Render({"--bogus"}), 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"UnknownOptionBesideOutput", Render({"--bogus", "-o", "{DIR}/out.wav"}), 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"UnknownShortOptionWithoutOutput", Render({"-x"}), 2,
                  "The following argument was not expected: -x (see brindlemoor --help)"},
        ErrorCase{"ExtraInputWithoutOutput", Render({"{IN}", "{DIR}/extra.wav"}), 2,
                  "The following argument was not expected: {DIR}/extra.wav (see brindlemoor --help)"},
        ErrorCase{"ExtraInputsInTheirOrder", Render({"{IN}", "a.wav", "b.wav", "-o", "{DIR}/out.wav"}), 2,
                  "The following arguments were not expected: a.wav b.wav (see brindlemoor --help)"},
        ErrorCase{"SecondSubcommand", Render({"{IN}", "info"}), 2,
                  "The following argument was not expected: info (see brindlemoor --help)"},
        ErrorCase{"UnknownOptionBeforeAValueNotANumber",
                  Render({"{IN}", "-o", "{DIR}/out.wav", "--block", "many", "--bogus"}), 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"InfoUnknownOption", {"info", "--bogus"}, 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"EditorUnknownOptionWithoutOutput", {"editor", "--bogus"}, 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"UnknownOptionBeforeTheSubcommand", {"--bogus", "render", "{IN}", "-o", "{DIR}/out.wav"}, 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"UnknownOptionWithoutSubcommand", {"--bogus"}, 2,
                  "The following argument was not expected: --bogus (see brindlemoor --help)"},
        ErrorCase{"MisspeltSubcommand", {"rendr", "{IN}", "-o", "{DIR}/out.wav"}, 2,
                  "The following arguments were not expected: rendr {IN} -o {DIR}/out.wav (see brindlemoor --help)"},
        ErrorCase{"InfoMissingBundle", {"info", "--component", "{DIR}/none.component"}, 4,
                  "component bundle '{DIR}/none.component' does not exist"},
        ErrorCase{"InfoEmptyBundleName", {"info", "--component", ""}, 2, "empty name for --component"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.label); });

// The real Info.plist sits beside files named like the built bundle's libraries but holding only
// text, so loading the component must fail with status 4.
TEST(BrokenBundle, LibraryThatDoesNotLoadIsAComponentError) {
  TempDir dir;
  // The real registration beside a library file that is not a library.
  fs::create_directories(dir / "fake.component/Contents/Linux");
  fs::copy_file(fs::path(kComponent) / "Contents/Info.plist", dir / "fake.component/Contents/Info.plist");
  for (const auto& e : fs::directory_iterator(fs::path(kComponent) / "Contents/Linux"))
    WriteText(dir / "fake.component/Contents/Linux" / e.path().filename(), "not a library");

  const CliResult r = RunCli(kExe, {"info", "--component", (dir / "fake.component").string()});
  EXPECT_EQ(r.exitCode, 4);
  // rfind with position 0 tests only whether err starts with the prefix, so the loader's own text
  // after "cannot load " is free to vary.
  EXPECT_EQ(r.err.rfind("brindlemoor: cannot load component '" + (dir / "fake.component").string() + "': cannot load ",
                        0),
            0u)
      << r.err;
  // The loader's message must not add a line: stderr holds exactly one newline.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// An Info.plist nested 200000 levels deep, in either form: refused before the
// parser sees it, by info and render alike.
TEST(BrokenBundle, DeeplyNestedRegistrationIsAComponentError) {
  // The XML and binary forms each get their own folder, so no output or bundle carries over
  // between them.
  for (const std::string& plist : {plistshapes::NestedArraysXml(200000), plistshapes::NestedArraysBinary(200000)}) {
    TempDir dir;
    const fs::path bundle = dir / "deep.component";
    fs::create_directories(bundle / "Contents");
    WriteText(bundle / "Contents/Info.plist", plist);
    // The limit named is 16 levels. The message is exact, so the run must refuse the file with
    // this depth error, not a parser's.
    const std::string expected = "brindlemoor: cannot load component '" + bundle.string() + "': " +
                                 (bundle / "Contents/Info.plist").string() + " nests values more than 16 levels deep\n";
    // info and render must both refuse the bundle. Render aims at out.wav, which is checked after
    // both runs.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info"}, std::vector<std::string>{"render", "-o", (dir / "out.wav").string()}}) {
      std::vector<std::string> withBundle = args;
      withBundle.insert(withBundle.end(), {"--component", bundle.string()});
      const CliResult r = RunCli(kExe, withBundle);
      EXPECT_EQ(r.signal, 0) << args[0];
      EXPECT_EQ(r.exitCode, 4) << args[0];
      EXPECT_EQ(r.err, expected) << args[0];
    }
    // The refusal comes before any output is created.
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
  }
}

}  // namespace
