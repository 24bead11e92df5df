/*
 * Checks WAV reading and writing. WriteWav pushes planar float channels through AtomicFile and
 * WavWriter in blocks, closes the writer and commits the file. ReadAll pulls the channels back
 * through WavReader until Read returns zero. A round trip must return every sample exactly and a
 * file that libsndfile sees as 32-bit float WAV. Bad inputs must raise input errors that name the
 * file.
 */
#include "host/WavFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/HostError.h"
#include "tests/support/TempDir.h"

namespace {

using bmhost::ExitCode;
using bmhost::HostError;

// Writes planar channels as a float WAV through the host's writer, in blocks of `block`.
void WriteWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& ch, int rate, int block) {
  bmhost::AtomicFile file(path);
  bmhost::WavWriter w(file, static_cast<int>(ch.size()), rate);
  // ch[0] sets the frame count, so there must be at least one channel, and every channel must be
  // as long.
  const int frames = static_cast<int>(ch[0].size());
  for (int pos = 0; pos < frames; pos += block) {
    std::vector<const float*> ptr;
    for (const auto& c : ch) ptr.push_back(c.data() + pos);
    // The last block may be short: 1000 frames in blocks of 333 go out as 333, 333, 333 and 1.
    w.Write(ptr.data(), std::min(block, frames - pos));
  }
  w.Close();
  file.Commit();
}

std::vector<std::vector<float>> ReadAll(bmhost::WavReader& r, int block) {
  std::vector<std::vector<float>> out(static_cast<size_t>(r.Channels()));
  std::vector<std::vector<float>> buf(out.size(), std::vector<float>(static_cast<size_t>(block)));
  std::vector<float*> ptr;
  for (auto& b : buf) ptr.push_back(b.data());
  // Read returns the frames it filled, so only the first n of each buffer are kept. A short last
  // read adds no stale samples.
  for (int n; (n = r.Read(ptr.data(), block)) > 0;)
    for (size_t c = 0; c < out.size(); ++c) out[c].insert(out[c].end(), buf[c].begin(), buf[c].begin() + n);
  return out;
}

struct RoundTripCase {
  int channels;
  int rate;
  int frames;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.channels << " channels, " << c.rate << " Hz, " << c.frames << " frames";
}

class WavRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(WavRoundTrip, GivesBackEverySampleAndTheFormat) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  std::vector<std::vector<float>> ch(static_cast<size_t>(c.channels), std::vector<float>(static_cast<size_t>(c.frames)));
  for (int i = 0; i < c.frames; ++i)
    for (int k = 0; k < c.channels; ++k)
      ch[k][i] = static_cast<float>((i * 7919 + k * 104729) % 2001 - 1000) / 700.0f;  // beyond full scale too
  // Writing in blocks of 333 and reading in blocks of 512 keeps the block boundaries from lining
  // up.
  WriteWav(dir / "a.wav", ch, c.rate, 333);

  bmhost::WavReader r(dir / "a.wav");
  EXPECT_EQ(r.Channels(), c.channels);
  EXPECT_EQ(r.SampleRate(), c.rate);
  EXPECT_EQ(r.Frames(), c.frames);
  EXPECT_EQ(ReadAll(r, 512), ch);

  SF_INFO info{};
  SNDFILE* f = sf_open((dir / "a.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  sf_close(f);
}

// 4097 frames leave a last read of 1 frame after eight blocks of 512, and 0 frames checks a file
// holding only the header.
INSTANTIATE_TEST_SUITE_P(Formats, WavRoundTrip,
                         ::testing::Values(RoundTripCase{1, 44100, 1000}, RoundTripCase{2, 96000, 4097},
                                           RoundTripCase{2, 48000, 0}, RoundTripCase{6, 8000, 10}));

TEST(WavFile, ReadsSixteenBitSamplesScaledToFullScale) {
  TempDir dir;
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open((dir / "i.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  const short pcm[] = {0, 16384, -32768, 32767};
  ASSERT_EQ(sf_write_short(f, pcm, 4), 4);
  sf_close(f);

  bmhost::WavReader r(dir / "i.wav");
  const auto got = ReadAll(r, 3);
  ASSERT_EQ(got.size(), 1u);
  // Samples are divided by 32768: 16384 gives 0.5, -32768 gives -1.0, and 32767 lands just below
  // 1. Reading in blocks of 3 makes the second read return a single frame.
  EXPECT_EQ(got[0], (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
}

struct BadInputCase {
  const char* name;
  const char* content;  // null: do not create
  const char* message;  // part of the error text
};
void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class WavReaderRefuses : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(WavReaderRefuses, WithAnInputError) {
  TempDir dir;
  const auto path = dir / GetParam().name;
  if (GetParam().content != nullptr) std::ofstream(path) << GetParam().content;
  try {
    bmhost::WavReader r(path);
    FAIL() << "opened " << path;
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kInput);
    const std::string what = e.what();
    // The error must quote the path as given, as well as the reason.
    EXPECT_NE(what.find("input file '" + path.string() + "'"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WavReaderRefuses,
                         ::testing::Values(BadInputCase{"missing.wav", nullptr, " does not exist"},
                                           BadInputCase{"text.wav", "this is not audio\n", "cannot read"},
                                           BadInputCase{"empty.wav", "", "cannot read"}));

TEST(WavFile, FolderAsInputIsRefused) {
  TempDir dir;
  try {
    bmhost::WavReader r(dir.Path());
    FAIL();
  } catch (const HostError& e) {
    EXPECT_EQ(e.Code(), ExitCode::kInput);
    EXPECT_NE(std::string(e.what()).find("is a directory"), std::string::npos);
  }
}

}  // namespace
