/*
 * Builds the text of `brindlemoor info` as one string: a component block from the registration and
 * properties, then a parameter table, then the factory presets. The table takes two passes: every
 * row is collected first, the header among them, and each of the first five columns is then padded
 * to its widest entry.
 */
#include "host/InfoCommand.h"

#include <algorithm>
#include <cstdio>

#include "host/Component.h"
#include "platform/audiounit/ComponentRegistration.h"

namespace bmhost {

namespace {

// A number in its shortest plain form (%g).
std::string Number(double v) {
  char buf[32];
  // %g keeps six significant digits: 0.000125 stays "0.000125", and 1234567 becomes "1.23457e+06".
  // Any double fits in 32 bytes.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Pads on the right only. A string already at or over width is returned unchanged.
std::string Pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

std::string DescribeComponent(const std::string& bundlePath) {
  OpenComponent c = OpenComponentAt(bundlePath);
  AUHost& host = *c.host;
  const ComponentRegistration& reg = host.Registration();
  std::string out;

  const int32_t version = host.Version();
  out += "Component\n";
  out += "  name:          " + reg.name + "\n";
  out += "  bundle:        " + reg.bundlePath + "\n";
  out += "  bundle id:     " + reg.bundleIdentifier + "\n";
  out += "  type:          " + FourCharCodeToString(reg.description.componentType) + "\n";
  out += "  subtype:       " + FourCharCodeToString(reg.description.componentSubType) + "\n";
  out += "  manufacturer:  " + FourCharCodeToString(reg.description.componentManufacturer) + "\n";
  out += "  version:       " + VersionText(version) + " (" + std::to_string(version) + ")\n";
  // Each pair reads "1 in 2 out", joined by ", ". An empty list is shown as "any".
  std::string pairs;
  for (const AUChannelInfo& p : SupportedChannels(host))
    pairs += (pairs.empty() ? "" : ", ") + std::to_string(p.inChannels) + " in " + std::to_string(p.outChannels) +
             " out";
  out += "  channels:      " + (pairs.empty() ? std::string("any") : pairs) + "\n";
  out += "  latency:       " + Number(LatencySeconds(host)) + " s\n";

  // Parameters: one row each, columns sized to their widest entry.
  struct Row {
    std::string id, name, range, def, value, unit;
  };
  std::vector<Row> rows{{"id", "name", "range", "default", "value", "unit"}};
  for (AudioUnitParameterID id : ParameterIds(host)) {
    const ParamDescription d = DescribeParameter(host, id);
    rows.push_back({std::to_string(id), d.entry.name, Number(d.entry.minValue) + " to " + Number(d.entry.maxValue),
                    Number(d.entry.defaultValue), ParameterValueText(host, id), UnitName(d.unit)});
  }
  // Unit is the last column and is not padded, so only five widths are measured.
  size_t w[5] = {};
  for (const Row& r : rows) {
    const std::string* cols[5] = {&r.id, &r.name, &r.range, &r.def, &r.value};
    for (int i = 0; i < 5; ++i) w[i] = std::max(w[i], cols[i]->size());
  }
  out += "Parameters\n";
  for (const Row& r : rows) {
    std::string id = r.id;
    // The id column is right-aligned. w[0] is at least id.size() because every row, the header
    // among them, was measured.
    id.insert(0, w[0] - id.size(), ' ');
    out += "  " + id + "  " + Pad(r.name, w[1]) + "  " + Pad(r.range, w[2]) + "  " + Pad(r.def, w[3]) + "  " +
           Pad(r.value, w[4]) + "  " + r.unit + "\n";
  }

  out += "Presets\n";
  const auto current = CurrentPreset(host);
  for (const PresetEntry& p : FactoryPresets(host)) {
    // A preset is marked only when CurrentPreset returns one whose number matches.
    const bool isCurrent = current && current->number == p.number;
    out += "  " + std::to_string(p.number) + "  \"" + p.name + "\"" + (isCurrent ? "  (current)" : "") + "\n";
  }
  return out;
}

}  // namespace bmhost
