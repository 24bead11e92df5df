#pragma once
// The executable and the component bundle that the build made, for the tests
// that run the command-line host end to end.

#include <string>
#include <vector>

#ifndef BRINDLEMOOR_EXE
#error "BRINDLEMOOR_EXE must name the built executable"
#endif
#ifndef BRINDLEMOOR_TEST_COMPONENT
#error "BRINDLEMOOR_TEST_COMPONENT must name the component bundle"
#endif

inline const std::string kExe = BRINDLEMOOR_EXE;
inline const std::string kComponent = BRINDLEMOOR_TEST_COMPONENT;

// The arguments of a render against the test bundle.
inline std::vector<std::string> Render(std::vector<std::string> args) {
  args.insert(args.begin(), "render");
  args.insert(args.end(), {"--component", kComponent});
  return args;
}
