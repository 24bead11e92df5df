#pragma once
// Saved states (.aupreset files: the class-info dictionary as an XML property
// list) read into and written from a running instance.

#include <optional>
#include <string>

#include "platform/host/AUHost.h"

namespace bmhost {

// Reads the file, checks that it is a state of the running component and hands
// it to the component. Throws HostError(kState) naming the file and the problem.
void RestoreStateFile(AUHost& host, const std::string& path);

// The instance's current state as XML property-list text; throws HostError(kComponent).
std::string StateXml(AUHost& host);

// The instance's current state; throws HostError(kComponent).
PlistHandle CurrentState(AUHost& host);

// Value of parameter `index` in a state whose "data" holds `count` parameter
// values as 64-bit little-endian numbers in parameter order; nullopt when the
// data is not of that form.
std::optional<double> StateParamValue(plist_t state, size_t index, size_t count);

}  // namespace bmhost
