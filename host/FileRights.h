#pragma once
// What the kernel lets this process do to other users' files, worked out the
// way the kernel works it out: from the process's file-system user id, its
// effective capabilities and the ids its user namespace knows, never from its
// user id being 0.

#include <sys/stat.h>

namespace bmhost {

// True when the user (group) id, as stat() shows it, is one this process's
// user namespace knows: always in the initial namespace. stat() shows an id
// the namespace does not know as the overflow id (65534), so outside the
// initial namespace that id counts as unknown. Without /proc the namespace is
// taken to be the initial one.
bool UserKnownHere(uid_t id);
bool GroupKnownHere(gid_t id);

// True unless `folder`'s sticky bit keeps this process from removing `file`,
// a name in it, or renaming another file over it; both as stat() gives them.
// In a sticky folder (as /tmp) only the owner of the file, the owner of the
// folder or a process holding CAP_FOWNER over the file may do that, however
// the file's mode reads; the kernel refuses everyone else (EPERM).
bool StickyFolderLetsReplace(const struct stat& folder, const struct stat& file);

}  // namespace bmhost
