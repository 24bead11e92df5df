#pragma once
// Saved states (.aupreset files: the class-info dictionary as an XML property
// list) read into and written from a running instance.

#include <optional>
#include <string>

#include "host/FileIdentity.h"
#include "platform/host/AUHost.h"

namespace bmhost {

// A state file read whole, before anything is written: what it holds and
// which file it was.
struct StateFile {
  std::string path;    // as given, for messages
  PlistHandle state;   // the dictionary it holds
  FileId id;           // the file read
};

// Opens the file once and parses it. Throws HostError(kState) naming the file
// and the problem, HostError(kInterrupted) when an interrupt ends a wait for a
// FIFO's writer.
StateFile ReadStateFile(const std::string& path);

// Checks that the state read is a state of the running component and hands it
// to the component. Throws HostError(kState) naming the file and the problem.
void RestoreStateFile(AUHost& host, const StateFile& file);

// The instance's current state as XML property-list text; throws HostError(kComponent).
std::string StateXml(AUHost& host);

// The instance's current state; throws HostError(kComponent).
PlistHandle CurrentState(AUHost& host);

// Value of parameter `index` in a state whose "data" holds `count` parameter
// values as 64-bit little-endian numbers in parameter order; nullopt when the
// data is not of that form.
std::optional<double> StateParamValue(plist_t state, size_t index, size_t count);

}  // namespace bmhost
