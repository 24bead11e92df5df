#pragma once
// Opening the effect component for the command line and asking it what it is,
// through the host layer: every failure becomes a HostError with one line of text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ParamLookup.h"
#include "platform/host/AUHost.h"
#include "platform/host/ComponentBundle.h"

namespace bmhost {

// One open instance together with the bundle it came from.
struct OpenComponent {
  std::string path;                          // bundle folder as given
  std::shared_ptr<ComponentBundle> bundle;   // loaded bundle (keeps the folder open and the library)
  std::unique_ptr<AUHost> host;              // the instance; closed before the bundle goes
};

// Opens the bundle folder at path once, by that name, loads the bundle through
// that descriptor and opens one instance; throws HostError(kComponent), or
// HostError(kInterrupted) when an interrupt ended the wait for the bundle's
// Info.plist (a FIFO with no writer).
OpenComponent OpenComponentAt(const std::string& path);

// Throws HostError(kComponent) "the component refused to <what>: <status message>"
// unless status is ok.
void Require(const HostStatus& status, const std::string& what);

// The 32-bit number a parameter request carries for value v: v itself, a
// larger magnitude as the largest float of its sign, which the component
// brings into the parameter's range like any other.
AudioUnitParameterValue RequestValue(double v);

// Sets each parameter in order; throws HostError(kComponent) when one is refused.
void ApplySettings(AUHost& host, const std::vector<ParamAssignment>& assignments);

// Parameter ids of the global scope, in the component's order.
std::vector<AudioUnitParameterID> ParameterIds(AUHost& host);

// What the parameter-information property says of one parameter.
struct ParamDescription {
  ParamEntry entry;   // id, name, range, default, on/off kind
  uint32_t unit = 0;  // kAudioUnitParameterUnit_*
  uint32_t flags = 0; // kAudioUnitParameterFlag_*
};
ParamDescription DescribeParameter(AUHost& host, AudioUnitParameterID id);

// The lookup table of every parameter.
ParamTable ReadParamTable(AUHost& host);

// Text the component shows for the parameter's current value.
std::string ParameterValueText(AUHost& host, AudioUnitParameterID id);

// Supported (input, output) channel pairs.
std::vector<AUChannelInfo> SupportedChannels(AUHost& host);

// Latency in seconds.
double LatencySeconds(AUHost& host);

// Factory presets: number and name.
struct PresetEntry {
  int32_t number;
  std::string name;
};
std::vector<PresetEntry> FactoryPresets(AUHost& host);

// The preset the component names as its current one.
std::optional<PresetEntry> CurrentPreset(AUHost& host);

// Name of an Audio Unit parameter unit ("generic", "boolean", "hertz", ...).
std::string UnitName(uint32_t unit);

// "1.0.0" for 65536: major in bits 16-31, minor in 8-15, bug-fix in 0-7.
std::string VersionText(int32_t version);

}  // namespace bmhost
