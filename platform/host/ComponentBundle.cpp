#include "platform/host/ComponentBundle.h"

#include <dlfcn.h>

#include <filesystem>

std::shared_ptr<ComponentBundle> ComponentBundle::Load(const std::string& bundlePath, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  std::shared_ptr<ComponentBundle> bundle(new ComponentBundle());
  if (!ReadComponentRegistration(bundlePath, &bundle->mRegistration, error)) return nullptr;
  const ComponentRegistration& reg = bundle->mRegistration;
  if (reg.description.componentType != kAudioUnitType_Effect) {
    *error = "component type is '" + FourCharCodeToString(reg.description.componentType) + "', not 'aufx'";
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(reg.executablePath, ec)) {
    *error = "missing component library " + reg.executablePath;
    return nullptr;
  }
  dlerror();
  bundle->mLibrary = dlopen(reg.executablePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->mLibrary) {
    const char* why = dlerror();
    *error = "cannot load " + reg.executablePath + ": " + (why ? why : "unknown reason");
    return nullptr;
  }
  const std::pair<const std::string*, ComponentEntryProc*> symbols[] = {
      {&reg.entryPoint, &bundle->mEntry}, {&reg.viewEntryPoint, &bundle->mViewEntry}};
  for (const auto& [name, slot] : symbols) {
    dlerror();
    void* sym = dlsym(bundle->mLibrary, name->c_str());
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
}
