#include "platform/host/ComponentBundle.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The name of the folder open as descriptor fd, through the descriptor.
std::string FolderName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The name the library of a bundle open as descriptor fd is loaded by.
std::string LibraryName(int fd, const std::string& executable) {
  return FolderName(fd) + "/Contents/Linux/" + executable;
}

// True when the dynamic loader holds a library loaded by `name`. Asked of the
// name of a descriptor that is not open, only a library loaded by that name
// can answer: there is no file to compare with the loaded ones.
bool LoaderKnows(const std::string& name) {
  void* library = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (library) dlclose(library);  // drops only the reference taken here
  return library != nullptr;
}

// A duplicate of `folder` (close-on-exec) under the lowest descriptor number
// whose library name the loader does not know yet; -1 with errno set when no
// descriptor can be had. The loader looks a library up by the name it was
// loaded by before it looks at any file, and keeps that name while the
// library stays loaded, also after the descriptor the name went through is
// closed (another holder keeps the library, say): a bundle given that number
// again would be handed the other bundle's library.
int DuplicateUnderUnknownName(int folder, const std::string& executable) {
  for (int n = 0;;) {
    const bool open = fcntl(n, F_GETFD) != -1 || errno != EBADF;
    if (open || LoaderKnows(LibraryName(n, executable))) {
      ++n;
      continue;
    }
    const int fd = fcntl(folder, F_DUPFD_CLOEXEC, n);
    if (fd < 0 || fd == n) return fd;
    close(fd);  // n was taken meanwhile: look at it again
  }
}

// `text` with every `name` in it put as `shown`.
std::string Renamed(std::string text, const std::string& name, const std::string& shown) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + shown.size()))
    text.replace(at, name.size(), shown);
  return text;
}

}  // namespace

std::shared_ptr<ComponentBundle> ComponentBundle::Load(const std::string& bundlePath, std::string* error) {
  const int folder = OpenBundleFolder(bundlePath, error);
  if (folder < 0) return nullptr;
  std::shared_ptr<ComponentBundle> bundle = Load(folder, bundlePath, error);
  close(folder);
  return bundle;
}

std::shared_ptr<ComponentBundle> ComponentBundle::Load(int folder, const std::string& bundlePath,
                                                       std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  std::shared_ptr<ComponentBundle> bundle(new ComponentBundle());
  if (!ReadComponentRegistration(folder, bundlePath, &bundle->mRegistration, error)) return nullptr;
  const ComponentRegistration& reg = bundle->mRegistration;
  if (reg.description.componentType != kAudioUnitType_Effect) {
    *error = "component type is '" + FourCharCodeToString(reg.description.componentType) + "', not 'aufx'";
    return nullptr;
  }
  struct stat st{};
  if (fstatat(folder, ("Contents/Linux/" + reg.executable).c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) {
    *error = "missing component library " + reg.executablePath;
    return nullptr;
  }
  bundle->mFolder = DuplicateUnderUnknownName(folder, reg.executable);
  if (bundle->mFolder < 0 || fstat(bundle->mFolder, &st) != 0) {
    *error = "cannot load " + reg.executablePath + ": " + std::strerror(errno);
    return nullptr;
  }
  bundle->mFolderDevice = st.st_dev;
  bundle->mFolderInode = st.st_ino;
  bundle->mRoot = FolderName(bundle->mFolder);
  const std::string library = LibraryName(bundle->mFolder, reg.executable);
  dlerror();
  bundle->mLibrary = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mLibrary) {
    const char* why = dlerror();
    *error = "cannot load " + reg.executablePath + ": " +
             (why ? Renamed(why, library, reg.executablePath) : std::string("unknown reason"));
    return nullptr;
  }
  const std::pair<const std::string*, ComponentEntryProc*> symbols[] = {
      {&reg.entryPoint, &bundle->mEntry}, {&reg.viewEntryPoint, &bundle->mViewEntry}};
  for (const auto& [name, slot] : symbols) {
    void* sym = bundle->Symbol(*name);
    if (!sym) {
      *error = "symbol " + *name + " not found in " + reg.executablePath;
      return nullptr;
    }
    *slot = reinterpret_cast<ComponentEntryProc>(sym);
  }
  return bundle;
}

ComponentBundle::~ComponentBundle() {
  if (mLibrary) dlclose(mLibrary);
  if (mFolder >= 0) close(mFolder);
}

bool ComponentBundle::HoldsFolder(const std::string& path) const {
  struct stat st{};
  return mFolder >= 0 && stat(path.c_str(), &st) == 0 && st.st_dev == mFolderDevice && st.st_ino == mFolderInode;
}

void* ComponentBundle::Symbol(const std::string& name) const {
  if (!mLibrary) return nullptr;
  dlerror();
  return dlsym(mLibrary, name.c_str());
}
