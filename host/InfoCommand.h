#pragma once
// `brindlemoor info`: what the component says of itself through its registration
// and its properties, as text.

#include <string>

namespace bmhost {

// Opens the component at bundlePath and describes it; throws HostError(kComponent).
std::string DescribeComponent(const std::string& bundlePath);

}  // namespace bmhost
