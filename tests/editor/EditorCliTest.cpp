// `brindlemoor editor` end to end: the image it writes for the defaults and
// after settings and mouse events, and its refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/lice/LICE_PNG.h"
#include "tests/editor/ExpectedEditorImage.h"
#include "tests/host/CliRunner.h"
#include "tests/support/SpecialFiles.h"

namespace {

// The executable and component paths come from macros defined at build time.
const std::string kExe = BRINDLEMOOR_EXE;
const std::string kComponent = BRINDLEMOOR_TEST_COMPONENT;

// Prepends the subcommand and the component, so each test passes only its own options.
std::vector<std::string> Editor(std::vector<std::string> args) {
  args.insert(args.begin(), {"editor", "--component", kComponent});
  return args;
}

TEST(EditorCommand, DefaultsImageShowsEveryControlAtItsDefault) {
  TempDir dir;
  const std::string out = (dir / "editor.png").string();
  const CliResult r = RunCli(kExe, Editor({"-o", out}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto image = LICE_LoadPNG(out.c_str());
  ASSERT_NE(image, nullptr);
  // The last argument is 1.0 for the defaults and 0.0 in the run whose report shows POWER off.
  auto expected = ExpectedEditorImage(kComponent, kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(*image, *expected), 0);
}

TEST(EditorCommand, SettingsAndMouseEventsShowInTheImageAndTheValues) {
  TempDir dir;
  const std::string out = (dir / "editor.png").string();
  // DRIVE 8 set by the host; a click on the switch (its rectangle starts at
  // 711, 43, and the editor reads the pointer 2 right and 3 down of the
  // pixel); the wheel twenty steps up on BASS.
  const CliResult r = RunCli(kExe, Editor({"-o", out, "--set", "drive=8", "--click", "730,60", "--wheel",
                                           "290,70,20"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("DRIVE     8.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("BASS      7.0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("POWER     off"), std::string::npos) << r.out;
  double knobs[9];
  std::copy(std::begin(kDefaultKnobs), std::end(kDefaultKnobs), knobs);
  // DRIVE 8.0 and BASS 7.0 appear as knob values 0.8 and 0.7, each a tenth of the displayed value.
  knobs[2] = 0.8;
  knobs[3] = 0.7;
  auto image = LICE_LoadPNG(out.c_str());
  ASSERT_NE(image, nullptr);
  auto expected = ExpectedEditorImage(kComponent, knobs, 0.0);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(DifferentPixels(*image, *expected), 0);
}

TEST(EditorCommand, DragUpTurnsTheKnobUnderThePointer) {
  TempDir dir;
  const std::string out = (dir / "editor.png").string();
  // A drag of -1000 pixels at 60,60 pushes LOW CUT to 10.0.
  const CliResult r = RunCli(kExe, Editor({"-o", out, "--drag", "60,60,-1000"}));  // LOW CUT, far up
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("LOW CUT   10.0"), std::string::npos) << r.out;
}

// Many events in one run add up: thirty drags of one pixel turn DRIVE as one
// drag of thirty does.
TEST(EditorCommand, ThirtyOnePixelDragsTurnTheKnobAsOneDragOfThirty) {
  TempDir dir;
  std::vector<std::string> steps = {"-o", (dir / "steps.png").string()};
  // Thirty drags of -1 at 214,60 take DRIVE from its default 5.0 to 6.2, that is 0.04 per pixel.
  for (int i = 0; i < 30; ++i) steps.insert(steps.end(), {"--drag", "214,60,-1"});
  const CliResult r = RunCli(kExe, Editor(steps));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("DRIVE     6.2"), std::string::npos) << r.out;
  const CliResult once = RunCli(kExe, Editor({"-o", (dir / "once.png").string(), "--drag", "214,60,-30"}));
  ASSERT_EQ(once.exitCode, 0) << once.err;
  // Both images are compared pixel by pixel, so each step's rounding must add up to the single
  // drag's result.
  auto a = LICE_LoadPNG((dir / "steps.png").c_str());
  auto b = LICE_LoadPNG((dir / "once.png").c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(DifferentPixels(*a, *b), 0);
}

// Every count of one-pixel drags from 0 to 255 in one run ends cleanly, in
// rows of 16 counts. A drag's arguments take 336 bytes of small blocks, so
// the counts walk the blocks allocated after them (the component's
// thread-local storage among them) through every 16-byte place in a page:
// a memory checker that scans that storage meets each placement once.
class ManyDrags : public ::testing::TestWithParam<int> {};

TEST_P(ManyDrags, EndCleanly) {
  TempDir dir;
  // Each parameter covers 16 counts: From0 runs 0 to 15, and so on up to From240, which runs 240
  // to 255.
  for (int count = GetParam(); count < GetParam() + 16; ++count) {
    std::vector<std::string> args = {"-o", (dir / "editor.png").string()};
    for (int i = 0; i < count; ++i) args.insert(args.end(), {"--drag", "138,60,-1"});
    const CliResult r = RunCli(kExe, Editor(args));
    EXPECT_EQ(r.exitCode, 0) << count << " drags: " << r.err;
    // Empty stderr is required, so any report the process prints there fails the case.
    EXPECT_EQ(r.err, "") << count << " drags";
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ManyDrags, ::testing::Range(0, 256, 16),
                         [](const auto& info) { return "From" + std::to_string(info.param); });

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;  // after the output option
  // Exit code 2 marks a usage error in these cases.
  int exitCode;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class EditorRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(EditorRefusal, EndsWithAMessageAndWritesNoImage) {
  TempDir dir;
  const std::string out = (dir / "editor.png").string();
  std::vector<std::string> args = {"-o", out};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const CliResult r = RunCli(kExe, Editor(args));
  EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
  // Signal 0 means the process ended through its own exit rather than by a signal.
  EXPECT_EQ(r.signal, 0);
  EXPECT_FALSE(r.err.empty());
  // A refused run must not leave even a partial image behind.
  EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, EditorRefusal,
    ::testing::Values(RefusalCase{"ClickWithOneNumber", {"--click", "100"}, 2},
                      RefusalCase{"ClickNotANumber", {"--click", "a,b"}, 2},
                      RefusalCase{"DragWithTwoNumbers", {"--drag", "1,2"}, 2},
                      RefusalCase{"WheelInfinite", {"--wheel", "1,2,inf"}, 2},
                      RefusalCase{"UnknownParameter", {"--set", "gain=3"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditorCommand, MissingComponentIsAComponentError) {
  TempDir dir;
  const CliResult r = RunCli(kExe, {"editor", "--component", "/no/such/Brindlemoor.component", "-o",
                                    (dir / "editor.png").string()});
  EXPECT_EQ(r.exitCode, 4) << r.err;
  // Exit code 4 marks a component error, and nothing is written into the directory.
  EXPECT_EQ(dir.Count(), 0u);
}

TEST(EditorCommand, EmptyComponentNameIsAUsageError) {
  TempDir dir;
  const CliResult r = RunCli(kExe, {"editor", "--component", "", "-o", (dir / "editor.png").string()});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: empty name for --component\n");
  EXPECT_EQ(dir.Count(), 0u);
}

TEST(EditorCommand, MalformedMouseEventIsReportedBeforeTheComponentIsOpened) {
  TempDir dir;
  // This path would fail with exit code 4. Exit code 2 here shows that the event arguments are
  // checked before the component is opened.
  const CliResult r = RunCli(kExe, {"editor", "--component", "/no/such/Brindlemoor.component", "-o",
                                    (dir / "editor.png").string(), "--click", "1"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: --click '1' needs 2 numbers separated by commas\n");
}

TEST(EditorCommand, ImageGoesIntoAFifoAndThroughALink) {
  TempDir dir;
  auto expected = ExpectedEditorImage(kComponent, kDefaultKnobs, 1.0);
  ASSERT_NE(expected, nullptr);

  // FifoReader takes the bytes written into its FIFO, so the run can write into it.
  FifoReader reader(dir / "fifo");
  const CliResult toFifo = RunCli(kExe, Editor({"-o", reader.Path().string()}));
  ASSERT_EQ(toFifo.exitCode, 0) << toFifo.err;
  // The FIFO must still be a FIFO afterwards, not replaced by a regular file.
  EXPECT_TRUE(IsFifo(dir / "fifo"));
  std::ofstream(dir / "from-fifo.png", std::ios::binary) << reader.Take();
  auto fromFifo = LICE_LoadPNG((dir / "from-fifo.png").c_str());
  ASSERT_NE(fromFifo, nullptr);
  EXPECT_EQ(DifferentPixels(*fromFifo, *expected), 0);

  std::filesystem::create_directory(dir / "a");
  std::filesystem::create_directory(dir / "b");
  // The link text is relative to directory a, so the image must land in b while the link itself
  // stays a link.
  std::filesystem::create_symlink("../b/editor.png", dir / "a/editor.png");
  const CliResult toLink = RunCli(kExe, Editor({"-o", (dir / "a/editor.png").string()}));
  ASSERT_EQ(toLink.exitCode, 0) << toLink.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "a/editor.png"));
  auto fromLink = LICE_LoadPNG((dir / "b/editor.png").c_str());
  ASSERT_NE(fromLink, nullptr);
  EXPECT_EQ(DifferentPixels(*fromLink, *expected), 0);
}

// A link whose text, simplified on paper, names an existing file, but which
// the kernel cannot follow ("nodir" does not exist), is an output error, as it
// is for the shell's ">"; the file stays as it was.
TEST(EditorCommand, LinkTheKernelCannotFollowIsAnOutputError) {
  TempDir dir;
  std::ofstream(dir / "keep.png") << "previous image";
  std::filesystem::create_symlink("nodir/../keep.png", dir / "trick.png");
  const CliResult r = RunCli(kExe, Editor({"-o", (dir / "trick.png").string()}));
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: output file '" + (dir / "trick.png").string() + "' (a link to '" +
                       (dir / "nodir/../keep.png").string() + "') cannot be created: No such file or directory\n");
  // The target keeps its content, and the directory still holds only keep.png and the link.
  EXPECT_EQ(ReadWholeFile(dir / "keep.png"), "previous image");
  EXPECT_EQ(dir.Count(), 2u);
}

TEST(EditorCommand, ImageToStandardOutputGoesAloneAndTheReportToStderr) {
  TempDir dir;
  const CliResult plain = RunCli(kExe, Editor({"-o", (dir / "editor.png").string()}));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  FifoReader pipe(dir / "pipe");
  // The image is written to /dev/stdout, with the run's output sent into the FIFO.
  const CliResult piped = RunCli(kExe, Editor({"-o", "/dev/stdout"}), From(dir.Path(), pipe.Path()));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  const std::string got = pipe.Take(), expected = ReadWholeFile(dir / "editor.png");
  // Byte equality with the file image proves that nothing else reached standard output; the report
  // must show up on stderr instead.
  EXPECT_TRUE(got == expected) << "the pipe got " << got.size() << " bytes, the image has " << expected.size();
  EXPECT_NE(piped.err.find("DRIVE     5.0"), std::string::npos) << piped.err;
}

TEST(EditorCommand, FullDeviceIsAnOutputErrorAndStaysADevice) {
  TempDir dir;
  std::string why;
  const std::filesystem::path full = SafeDevice(dir, kFullDevice, &why);
  // SafeDevice returns an empty path with a reason when no such device is available, and the test
  // is then skipped.
  if (full.empty()) GTEST_SKIP() << why;
  const CliResult r = RunCli(kExe, Editor({"-o", full.string()}));
  EXPECT_EQ(r.exitCode, 5) << r.err;
  EXPECT_EQ(r.err, "brindlemoor: cannot write '" + full.string() + "': No space left on device\n");
  // A failed write must leave the device path a device, not replace it with a file.
  EXPECT_TRUE(IsDevice(full, kFullDevice));
}

TEST(EditorCommand, EmptyOutputNameIsAUsageError) {
  const CliResult r = RunCli(kExe, Editor({"-o", ""}));
  EXPECT_EQ(r.exitCode, 2) << r.err;
  // An empty -o name is a usage error (exit code 2) and produces a fixed message.
  EXPECT_EQ(r.err, "brindlemoor: empty file name for -o\n");
}

TEST(EditorCommand, UnwritableOutputIsAnOutputError) {
  const CliResult r = RunCli(kExe, Editor({"-o", "/no/such/folder/editor.png"}));
  // A missing folder is an output error (exit code 5), like the full device and the broken link.
  EXPECT_EQ(r.exitCode, 5) << r.err;
}

}  // namespace
