#pragma once
// Finding a component parameter from what the user typed, and reading the value
// given for it.
//
// A parameter is named by its name in any letter case, with '_' standing for a
// space ("mid_freq" finds "MID FREQ"), or by its numeric id.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bmhost {

// What the host knows of one parameter.
struct ParamEntry {
  uint32_t id = 0;          // parameter id in the global scope
  std::string name;         // name as the component reports it
  double minValue = 0.0;    // lower end of the range
  double maxValue = 0.0;    // upper end of the range
  double defaultValue = 0.0;
  bool isBoolean = false;   // on/off parameter: also takes "on" and "off"
};

// One --set argument after resolving: which parameter and the value to give it.
struct ParamAssignment {
  uint32_t id = 0;
  std::string name;
  double value = 0.0;
};

class ParamTable {
 public:
  explicit ParamTable(std::vector<ParamEntry> entries);

  // The parameter a key names; throws HostError(kUsage) naming the known parameters
  // when there is none.
  const ParamEntry& Find(std::string_view key) const;
  // The parameter a key names, or null.
  const ParamEntry* TryFind(std::string_view key) const;
  const std::vector<ParamEntry>& Entries() const { return mEntries; }

  // Resolves a list of NAME=VALUE arguments in order.
  std::vector<ParamAssignment> Resolve(const std::vector<std::string>& settings) const;

 private:
  std::vector<ParamEntry> mEntries;  // in the component's order
};

// Name as compared: upper case, '_' as space, outer spaces removed.
std::string NormalizeParamName(std::string_view name);

// Splits "NAME=VALUE" at the first '='; throws HostError(kUsage) without a name or '='.
std::pair<std::string, std::string> SplitSetting(std::string_view setting);

// The value text for a parameter: a finite decimal number (a leading '+' allowed),
// or for an on/off parameter also "on" (1) and "off" (0) in any case.
// Throws HostError(kUsage) otherwise. Range is left to the component, which clamps.
double ParseParamValue(const ParamEntry& param, std::string_view text);

}  // namespace bmhost
