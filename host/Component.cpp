/*
 * Wraps the host layer's Audio Unit calls for the command line: OpenComponentAt opens the bundle
 * folder, loads it and opens one instance, and the queries below read parameters, channels,
 * latency and presets through AUHost's property calls. Every refusal goes through Require or
 * Refused, so each becomes a single HostError(kComponent) line naming what was asked. Strings and
 * arrays the component hands over are copied into std::string before the calls here release them.
 */
#include "host/Component.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "host/ExistingFile.h"
#include "host/HostError.h"
#include "platform/audiounit/AUStrings.h"
#include "platform/audiounit/AudioUnitCalls.h"

namespace bmhost {

namespace {

[[noreturn]] void Refused(const std::string& what, const std::string& detail) {
  throw HostError(ExitCode::kComponent, "the component refused to " + what + ": " + detail);
}

// Size in bytes of a property, from the property-information request.
uint32_t PropertySize(AUHost& host, AudioUnitPropertyID id, AudioUnitScope scope, const std::string& what) {
  uint32_t size = 0;
  // Asks element 0 only and passes null for the writable flag; any result but noErr becomes a
  // refusal naming the property id and the result code.
  const OSStatus r = AudioUnitGetPropertyInfo(host.Unit(), id, scope, 0, &size, nullptr);
  if (r != noErr) Refused(what, "property " + std::to_string(id) + " (result " + std::to_string(r) + ")");
  return size;
}

}  // namespace

OpenComponent OpenComponentAt(const std::string& path) {
  // Members are destroyed in reverse order of declaration, so host closes before bundle is
  // released.
  OpenComponent c;
  c.path = path;
  // O_PATH opens the folder itself without reading it; the bundle is then loaded through this
  // descriptor rather than by the name again.
  const ExistingFile folder = OpenExisting(path, O_PATH, ExitCode::kComponent, "component bundle");
  std::string error;
  c.bundle = ComponentBundle::Load(folder.fd.Get(), path, &error);
  if (!c.bundle) {
    // An interrupt while waiting for an Info.plist that is a FIFO with no writer.
    ThrowIfInterrupted(path, "component bundle");
    throw HostError(ExitCode::kComponent, "cannot load component '" + path + "': " + error);
  }
  HostStatus status;
  c.host = AUHost::Open(c.bundle, &status);
  if (!c.host) Refused("open", status.message);
  return c;
}

void Require(const HostStatus& status, const std::string& what) {
  if (!status.ok()) Refused(what, status.message);
}

AudioUnitParameterValue RequestValue(double v) {
  // A double outside float range would make the conversion undefined, so 1e40 is sent as FLT_MAX
  // (about 3.4e38) and -1e40 as -FLT_MAX.
  return static_cast<AudioUnitParameterValue>(std::clamp(v, -double(FLT_MAX), double(FLT_MAX)));
}

void ApplySettings(AUHost& host, const std::vector<ParamAssignment>& assignments) {
  // Stops at the first refused assignment; the ones before it stay applied.
  for (const ParamAssignment& a : assignments) Require(host.SetParameter(a.id, RequestValue(a.value)), "set " + a.name);
}

namespace {

// A global property that is an array of T: its size first, then its elements.
template <class T>
std::vector<T> ListProperty(AUHost& host, AudioUnitPropertyID id, const std::string& what) {
  uint32_t size = PropertySize(host, id, kAudioUnitScope_Global, what);
  // A partial trailing element is dropped: a reported size of 10 bytes with a 4-byte T gives 2
  // items, and 8 bytes are requested.
  std::vector<T> items(size / sizeof(T));
  // An empty list returns without a second request.
  if (items.empty()) return items;
  size = static_cast<uint32_t>(items.size() * sizeof(T));
  Require(host.GetProperty(id, kAudioUnitScope_Global, 0, items.data(), &size), what);
  // The component may fill fewer bytes than asked, so the list shrinks to what came back.
  items.resize(size / sizeof(T));
  return items;
}

}  // namespace

std::vector<AudioUnitParameterID> ParameterIds(AUHost& host) {
  return ListProperty<AudioUnitParameterID>(host, kAudioUnitProperty_ParameterList, "list its parameters");
}

ParamDescription DescribeParameter(AUHost& host, AudioUnitParameterID id) {
  AudioUnitParameterInfo info{};
  uint32_t size = sizeof info;
  // For this property the element number is the parameter id.
  Require(host.GetProperty(kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &size),
          "describe parameter " + std::to_string(id));
  ParamDescription d;
  d.entry.id = id;
  // The full name when the component hands one over; it is ours to release.
  if (info.cfNameString != nullptr) {
    d.entry.name = info.cfNameString;
    if (info.flags & kAudioUnitParameterFlag_CFNameRelease) AUStringRelease(info.cfNameString);
  } else {
    // The fixed name array need not end in a terminator, so strnlen stops at its size.
    d.entry.name.assign(info.name, strnlen(info.name, sizeof info.name));
  }
  d.entry.minValue = info.minValue;
  d.entry.maxValue = info.maxValue;
  d.entry.defaultValue = info.defaultValue;
  // On/off is decided by the unit alone.
  d.entry.isBoolean = info.unit == kAudioUnitParameterUnit_Boolean;
  d.unit = info.unit;
  d.flags = info.flags;
  return d;
}

ParamTable ReadParamTable(AUHost& host) {
  std::vector<ParamEntry> entries;
  // One information request per id; a single refusal ends the whole table.
  for (AudioUnitParameterID id : ParameterIds(host)) entries.push_back(DescribeParameter(host, id).entry);
  return ParamTable(std::move(entries));
}

std::string ParameterValueText(AUHost& host, AudioUnitParameterID id) {
  // A null value pointer asks for the text of the current value.
  AudioUnitParameterStringFromValue request{id, nullptr, nullptr};
  uint32_t size = sizeof request;
  Require(host.GetProperty(kAudioUnitProperty_ParameterStringFromValue, kAudioUnitScope_Global, 0, &request, &size),
          "show the value of parameter " + std::to_string(id));
  // A null result reads as empty text.
  std::string text = request.outString ? request.outString : "";
  AUStringRelease(request.outString);
  return text;
}

std::vector<AUChannelInfo> SupportedChannels(AUHost& host) {
  return ListProperty<AUChannelInfo>(host, kAudioUnitProperty_SupportedNumChannels, "list its channel configurations");
}

double LatencySeconds(AUHost& host) {
  double seconds = 0.0;
  Require(host.Get(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0, &seconds), "report its latency");
  return seconds;
}

std::vector<PresetEntry> FactoryPresets(AUHost& host) {
  AUPresetArray* list = nullptr;
  Require(host.Get(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &list), "list its presets");
  std::vector<PresetEntry> presets;
  if (list != nullptr) {
    for (uint32_t i = 0; i < list->count; ++i)
      presets.push_back({list->presets[i].presetNumber,
                         list->presets[i].presetName ? list->presets[i].presetName : ""});
    // Names are copied before the array is released; a missing name becomes empty.
    AUPresetArrayRelease(list);
  }
  return presets;
}

std::optional<PresetEntry> CurrentPreset(AUHost& host) {
  AUPreset preset{};
  // Any failure here means no current preset rather than a refusal.
  if (!host.Get(kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset).ok()) return std::nullopt;
  PresetEntry entry{preset.presetNumber, preset.presetName ? preset.presetName : ""};
  AUStringRelease(preset.presetName);
  return entry;
}

std::string UnitName(uint32_t unit) {
  static const char* const kNames[] = {
      "generic",    "indexed",      "boolean",        "percent",          "seconds",      "sample frames",
      "phase",      "rate",         "hertz",          "cents",            "semitones",    "MIDI note",
      "MIDI controller", "decibels", "linear gain",   "degrees",          "crossfade",    "mixer fader",
      "pan",        "meters",       "absolute cents", "octaves",          "BPM",          "beats",
      "milliseconds", "ratio",      "custom"};
  // The unit number is the index: 8 gives "hertz", 26 "custom", 27 "unit 27".
  if (unit < sizeof kNames / sizeof kNames[0]) return kNames[unit];
  return "unit " + std::to_string(unit);
}

std::string VersionText(int32_t version) {
  // Working unsigned keeps the shifts from sign-extending: 0x00020A05 gives "2.10.5", and -1 gives
  // "65535.255.255".
  const uint32_t v = static_cast<uint32_t>(version);
  return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

}  // namespace bmhost
