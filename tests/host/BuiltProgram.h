#pragma once
// The executable and the component bundle that the build made, for the tests
// that run the command-line host end to end.

#include <string>

#ifndef BRINDLEMOOR_EXE
#error "BRINDLEMOOR_EXE must name the built executable"
#endif
#ifndef BRINDLEMOOR_TEST_COMPONENT
#error "BRINDLEMOOR_TEST_COMPONENT must name the component bundle"
#endif

inline const std::string kExe = BRINDLEMOOR_EXE;
inline const std::string kComponent = BRINDLEMOOR_TEST_COMPONENT;
