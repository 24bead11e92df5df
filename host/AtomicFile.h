#pragma once
// An output file named by the user, written so that nothing but the file the
// name leads to is ever changed, and complete or not at all where the kind of
// file allows it. Where the name leads is worked out once (OutputTarget.h);
// everything here goes through what was found there.
//
// A regular file, or a name with no file yet, is written to a temporary file
// in the same folder (".NAME.tmp-XXXXXX", NAME cut short where the file system
// would not take the whole); Commit() renames it over the file in one step,
// after giving it the old file's permissions, and its owner and group as far
// as the process may. If Commit() is never reached the temporary file is
// removed and whatever stood under the name before is left as it was.
//
// Any other kind of file (a FIFO, a terminal, a device such as /dev/null) is
// written where it stands and never replaced. One that can seek takes the
// content as it is written. One that cannot (a FIFO, a terminal) takes all of
// it at Commit(), from an unnamed spool file in the system's temporary folder:
// a WAV header is completed only at the end, which needs a file that can seek.
// Standard output or error, when the name leads to it, takes the content the
// same way at Commit(), through the descriptor itself: where the shell opened
// it, appending or not, is where the content goes; when its reader has gone,
// the run ends quietly (EndRunIfReaderGone, StandardStreams.h). Nothing
// reaches a stream when Commit() is never reached.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/OutputTarget.h"

namespace bmhost {

class AtomicFile {
 public:
  // Opens what the content is written to; throws HostError(kOutput) when that is
  // not possible, HostError(kInterrupted) when interrupted while waiting for a
  // FIFO's reader.
  explicit AtomicFile(OutputTarget target);
  // The same for a name, resolved here.
  explicit AtomicFile(const std::filesystem::path& name);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Descriptor the content is written to (the temporary file, the device or the
  // spool file); it stays owned by this object. It can seek.
  int Descriptor() const { return mFd; }
  // The temporary file beside the target; empty when the target is written in place.
  std::filesystem::path TemporaryPath() const;
  // The name as given.
  const std::string& Destination() const { return mTarget.Name(); }

  // Writes all of text; throws HostError(kOutput) on failure.
  void Write(std::string_view text);

  // Everything Commit() does but the rename into place: the temporary file
  // (given the old file's owner, group and permissions) or the device is
  // flushed and closed, or the spooled content is handed to the stream. Throws HostError(kOutput) on failure; nothing has been replaced
  // then. Does nothing the second time.
  void Finish();

  // Completes the file: CommitTogether of this file alone.
  void Commit();

  // True when the file takes its place by a rename at Commit(), false when it
  // is written where it stands.
  bool Replaces() const { return mKind == Kind::kReplaced; }

 private:
  friend void CommitTogether(std::initializer_list<AtomicFile*> files);

  enum class Kind {
    kReplaced,  // regular or new file: temporary file, then rename
    kInPlace,   // device that can seek: written directly
    kSpooled,   // FIFO, terminal, standard stream or other stream: spool file, copied at Commit()
  };

  void OpenInPlace();
  void OpenStandardStream();
  void OpenTemporary();
  void MatchReplacedFile();
  void CopySpoolToTarget();

  OutputTarget mTarget;                // where the content goes, and the name as given
  std::string mTempName;               // temporary file in the target's folder (kReplaced)
  Kind mKind = Kind::kReplaced;
  int mFd = -1;                        // descriptor written to, or -1
  int mStreamFd = -1;                  // the stream (kSpooled), or -1
  bool mFinished = false;              // flushed and closed, or handed to the stream
  bool mCommitted = false;             // complete; nothing to clean up
};

// Commits several files (null entries are skipped) so that no file replaces
// what stood under its name unless every one of them could take its place:
// the temporary files are flushed first, then the streams get their content
// (a FIFO whose reader has gone fails here; what a stream got cannot be taken
// back), and only then are the temporary files renamed into place. Before the
// renames each file about to be replaced is kept under a second name (a hard
// link beside it); when a rename fails, the files already renamed are put back
// as they were (a new one is removed), and the kept names go in any case. A
// file that cannot be kept (a file system without hard links) is renamed
// last, and the message names it if it was replaced all the same. A file that
// has become another user's in a sticky folder, which could be neither
// replaced nor kept under a name the process could remove again, stops the
// commit before any file is kept or renamed. Throws
// HostError(kOutput), or HostError(kInterrupted) when an interrupt came before
// the renames.
void CommitTogether(std::initializer_list<AtomicFile*> files);

// Writes text to path through an AtomicFile.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view text);

}  // namespace bmhost
