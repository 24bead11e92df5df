/*
 * WavReader opens an input file by name and keeps its descriptor and identity. It lets libsndfile
 * read through that descriptor and splits each interleaved block into per-channel buffers.
 * WavWriter does the reverse: it interleaves per-channel buffers and writes 32-bit float WAV
 * through an AtomicFile's descriptor. Close must be called to finish the header and report a
 * failure. The destructor only closes the stream, reporting nothing.
 */
#include "host/WavFile.h"

#include <algorithm>
#include <string>

#include "host/ExistingFile.h"
#include "host/HostError.h"

namespace bmhost {

WavReader::WavReader(const std::filesystem::path& path) : mPath(path) {
  ExistingFile file = OpenExisting(path, O_RDONLY | O_NOCTTY, ExitCode::kInput, "input file");
  if (S_ISDIR(file.st.st_mode))
    throw HostError(ExitCode::kInput, "input file '" + path.string() + "' is a directory");
  mFd = std::move(file.fd);
  mId = IdOf(file.st);
  // The interrupt guard is set before sf_open_fd because opening reads the header, which can block
  // on a FIFO.
  mEndsOnInterrupt = std::make_unique<ReadsEndOnInterrupt>(mFd.Get());
  // SF_FALSE leaves the descriptor to mFd, which closes it after the guard is gone.
  mFile = sf_open_fd(mFd.Get(), SFM_READ, &mInfo, SF_FALSE);
  if (mFile == nullptr) {
    // A FIFO's writer may keep the header waiting; an interrupt ends the wait.
    ThrowIfInterrupted(path.string(), "input file");
    throw HostError(ExitCode::kInput, "cannot read input file '" + path.string() + "': " + sf_strerror(nullptr));
  }
  // A file of zero frames is accepted. mFile is closed here because the destructor does not run
  // when the constructor throws.
  if (mInfo.channels < 1 || mInfo.samplerate < 1 || mInfo.frames < 0) {
    sf_close(mFile);
    mFile = nullptr;
    throw HostError(ExitCode::kInput, "input file '" + path.string() + "' has no usable audio format");
  }
}

WavReader::~WavReader() {
  if (mFile != nullptr) sf_close(mFile);
}

int WavReader::Read(float* const* channels, int maxFrames) {
  const int nch = mInfo.channels;
  // The buffer is reused across calls and grows to maxFrames times channels: 512 stereo frames
  // need 1024 floats.
  mInterleaved.resize(static_cast<size_t>(maxFrames) * static_cast<size_t>(nch));
  const sf_count_t got = sf_readf_float(mFile, mInterleaved.data(), maxFrames);
  // A short read without an error means end of file; fewer frames are returned, and 0 once the
  // file is used up.
  if (got < maxFrames && sf_error(mFile) != SF_ERR_NO_ERROR)
    throw HostError(ExitCode::kInput,
                    "cannot read input file '" + mPath.string() + "': " + sf_strerror(mFile));
  for (sf_count_t i = 0; i < got; ++i)
    for (int c = 0; c < nch; ++c) channels[c][i] = mInterleaved[static_cast<size_t>(i * nch + c)];
  return static_cast<int>(got);
}

WavWriter::WavWriter(AtomicFile& file, int channels, int sampleRate) : mTarget(file), mChannels(channels) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  if (!sf_format_check(&info))
    throw HostError(ExitCode::kOutput, "output file '" + file.Destination() +
                                           "': cannot store " + std::to_string(channels) +
                                           " channels at " + std::to_string(sampleRate) + " Hz");
  // The AtomicFile keeps the descriptor; libsndfile must not close it.
  mFile = sf_open_fd(file.Descriptor(), SFM_WRITE, &info, SF_FALSE);
  if (mFile == nullptr)
    throw HostError(ExitCode::kOutput, "cannot write output file '" + file.Destination() +
                                           "': " + sf_strerror(nullptr));
}

WavWriter::~WavWriter() {
  if (mFile != nullptr) sf_close(mFile);
}

void WavWriter::Write(const float* const* channels, int frames) {
  mInterleaved.resize(static_cast<size_t>(frames) * static_cast<size_t>(mChannels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < mChannels; ++c)
      mInterleaved[static_cast<size_t>(i) * mChannels + c] = channels[c][i];
  // A short write counts as failure, not as partial progress.
  if (sf_writef_float(mFile, mInterleaved.data(), frames) != frames) Fail();
}

void WavWriter::Close() {
  // mFile is cleared before sf_close so the destructor does not close the stream again, even when
  // Close throws.
  SNDFILE* f = mFile;
  mFile = nullptr;
  if (sf_close(f) != 0) {
    throw HostError(ExitCode::kOutput,
                    "cannot write output file '" + mTarget.Destination() + "'");
  }
}

void WavWriter::Fail() const {
  // sf_strerror(mFile) gives this stream's own error; Fail is reached only from Write, while the
  // stream is open.
  throw HostError(ExitCode::kOutput, "cannot write output file '" + mTarget.Destination() +
                                         "': " + sf_strerror(mFile));
}

}  // namespace bmhost
