#pragma once
// A file that appears under its final name only when it is complete.
//
// The content is written to a temporary file in the destination's folder; Commit()
// renames it over the destination in one step. If Commit() is never reached the
// temporary file is removed and whatever stood under the destination name before
// is left as it was.

#include <filesystem>
#include <string>
#include <string_view>

namespace bmhost {

class AtomicFile {
 public:
  // Creates the temporary file; throws HostError(kOutput) when that is not possible.
  explicit AtomicFile(std::filesystem::path destination);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Descriptor of the open temporary file; it stays owned by this object.
  int Descriptor() const { return mFd; }
  const std::filesystem::path& TemporaryPath() const { return mTempPath; }
  const std::filesystem::path& Destination() const { return mDestination; }

  // Writes all of text to the temporary file; throws HostError(kOutput) on failure.
  void Write(std::string_view text);

  // Flushes, closes and renames the temporary file over the destination.
  // Throws HostError(kOutput) on failure, in which case the destination is untouched.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& what, int err) const;

  std::filesystem::path mDestination;  // final name
  std::filesystem::path mTempPath;     // temporary file beside it
  int mFd = -1;                        // open descriptor of the temporary file, or -1
  bool mCommitted = false;             // renamed into place; nothing to clean up
};

// Writes text to path through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace bmhost
