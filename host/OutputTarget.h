#pragma once
// Where an output named by the user goes, worked out once, through the
// kernel, before anything is written: the folder the file is (or will be) in,
// held open, and its name there; or the FIFO, terminal or device that is
// written where it stands; or the standard output or error descriptor the
// name leads to. Every later step (making, writing and renaming the file) goes
// through what was found here, never through the name again, so what the
// checks compare is what is written.
//
// A name whose last part is a symbolic link (or a chain of them) leads to the
// link's target, which is written while the link stays; a link to nothing
// creates its target, as the shell's ">" does. Each link is followed from the
// folder that holds it, the kernel resolving every folder on the way, and the
// file reached must be the one the kernel reaches through the whole name: a
// link that the kernel cannot follow ("nodir/../x", "file/../x") is an output
// error, as it is for ">".
//
// A file that cannot be replaced because of its folder's sticky bit (another
// user's file in /tmp, say) is refused here, before anything is written.

#include <string>
#include <optional>

#include "host/FileDescriptor.h"
#include "host/FileIdentity.h"

namespace bmhost {

class OutputTarget {
 public:
  enum class Kind {
    kReplaced,  // a regular file, or no file yet: made beside it, renamed into place
    kInPlace,   // a FIFO, terminal, device or socket: opened and written where it stands
    kStandard,  // the file standard output or error is open on: written to that descriptor
  };

  // Throws HostError(kOutput) naming the output and, for a link, where it
  // leads: "is not a file name", "is a directory", "cannot be created: <reason>"
  // (a folder on the way is missing), "cannot be opened: <reason>", what
  // FailNotReplaceable() says, and "cannot write standard output: Bad file
  // descriptor" (or "standard error") when the name leads to a standard
  // descriptor that cannot be written, one closed when the run started
  // (StandardStreams.h).
  static OutputTarget Resolve(const std::string& name);

  OutputTarget(OutputTarget&&) = default;
  OutputTarget& operator=(OutputTarget&&) = default;

  const std::string& Name() const { return mName; }  // as given
  Kind GetKind() const { return mKind; }

  // True when the output is the existing file `id` (a file the run reads, say).
  bool Is(const FileId& id) const { return mFile && *mFile == id; }
  // True when both outputs lead to one file: the same existing file, or, where
  // neither exists yet, the same name in the same folder (however reached).
  bool SameAs(const OutputTarget& other) const;
  // True when this is standard output.
  bool IsStandardOutput() const { return mKind == Kind::kStandard && mStandardFd == 1; }

  // kReplaced, kInPlace: the folder (an O_PATH descriptor) and the name in it;
  // for kInPlace the name may still be a link, which the kernel follows.
  int Folder() const { return mFolder.Get(); }
  const std::string& Leaf() const { return mLeaf; }
  // kReplaced: the path of the folder the file goes into, for messages and tests.
  std::string FolderPath() const;
  // kStandard: STDOUT_FILENO or STDERR_FILENO.
  int StandardDescriptor() const { return mStandardFd; }

  // kReplaced: true unless the file now under the name is one this process may
  // neither rename another file over nor remove a second name of, for its
  // folder's sticky bit (FileRights.h). True when there is no file.
  bool MayReplace() const;
  // Throws HostError(kOutput): "output file 'name' [(a link to 'target')]
  // cannot be replaced: another user's file in a sticky folder".
  [[noreturn]] void FailNotReplaceable() const;

  // "output file 'name'", with " (a link to 'target')" when the name is a link.
  std::string Describe() const;
  // Throws HostError(kOutput): "output file 'name' [(a link to 'target')] <what>[: <strerror(err)>]".
  [[noreturn]] void Fail(const std::string& what, int err) const;

 private:
  OutputTarget() = default;
  void FollowLinks(FileDescriptor folder, std::string leaf);

  std::string mName;              // as given
  std::string mShown;             // the name its links lead to, as a path; mName when it is no link
  Kind mKind = Kind::kReplaced;
  FileDescriptor mFolder;         // kReplaced, kInPlace: the folder, O_PATH
  std::string mLeaf;              // kReplaced, kInPlace: the name in it
  FileId mFolderId;               // kReplaced: which folder that is
  std::optional<FileId> mFile;    // the file it leads to, when one exists
  int mStandardFd = -1;           // kStandard: 1 or 2
};

}  // namespace bmhost
