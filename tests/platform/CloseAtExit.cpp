// A host that keeps an open instance in a static object and leaves its
// closing to the exit handlers: the close request arrives after the
// component's own function-local statics have been destroyed. The program
// must end with status 0 and without a sanitizer report.
//
// Usage: brindlemoor_close_at_exit BUNDLE [initialize-and-render]

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/host/AUHost.h"
#include "platform/host/ComponentBundle.h"

namespace {

// Constructed before main runs, so the exit handlers destroy it after every
// static that the open request creates.
std::unique_ptr<AUHost> gHost;

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BUNDLE [render]\n", argv[0]);
    return 2;
  }
  std::string error;
  std::shared_ptr<ComponentBundle> bundle = ComponentBundle::Load(argv[1], &error);
  if (!bundle) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  HostStatus status;
  gHost = AUHost::Open(bundle, &status);
  if (!gHost) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 4;
  }
  if (argc > 2 && std::strcmp(argv[2], "render") == 0) {
    float left[64] = {}, right[64] = {};
    for (int i = 0; i < 64; ++i) left[i] = right[i] = 0.25f;
    const float* in[2] = {left, right};
    float* out[2] = {left, right};
    if (!gHost->SetChannels(2, 2, 44100.0) || !gHost->Initialize() || !gHost->Render(in, 2, out, 2, 64)) {
      std::fprintf(stderr, "the instance did not render\n");
      return 5;
    }
  }
  return 0;  // gHost closes the instance from the exit handlers
}
