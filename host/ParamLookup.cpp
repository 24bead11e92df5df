/*
 * Turns what the user typed into parameter ids and numbers. TryFind compares the normalised key
 * with each entry's normalised name, and only when no name matches does it read the key as an id.
 * Find adds a usage error listing the known names, and Resolve runs SplitSetting, Find and
 * ParseParamValue on each setting in order, keeping duplicates, so a later setting of one
 * parameter follows an earlier one.
 */
#include "host/ParamLookup.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "host/HostError.h"

namespace bmhost {

namespace {

// Only spaces and tabs are stripped; text that is all blanks gives an empty view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// At most nine digits, so the stoul in TryFind always fits and never throws; an empty key is no
// id.
bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string NormalizeParamName(std::string_view name) {
  std::string r(Trim(name));
  for (char& c : r) {
    if (c == '_') c = ' ';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

ParamTable::ParamTable(std::vector<ParamEntry> entries) : mEntries(std::move(entries)) {}

// Names are searched before ids, so an entry whose name is "3" is found for key "3" even when
// another entry has id 3.
const ParamEntry* ParamTable::TryFind(std::string_view key) const {
  const std::string wanted = NormalizeParamName(key);
  for (const ParamEntry& e : mEntries)
    if (NormalizeParamName(e.name) == wanted) return &e;
  if (AllDigits(wanted)) {
    const unsigned long id = std::stoul(wanted);
    for (const ParamEntry& e : mEntries)
      if (e.id == id) return &e;
  }
  return nullptr;
}

const ParamEntry& ParamTable::Find(std::string_view key) const {
  if (const ParamEntry* e = TryFind(key)) return *e;
  std::string known;
  // Names are listed in table order, joined by ", "; an empty table says "none".
  for (const ParamEntry& e : mEntries) known += (known.empty() ? "" : ", ") + e.name;
  if (known.empty()) known = "none";
  throw HostError(ExitCode::kUsage,
                  "unknown parameter '" + std::string(key) + "' (known: " + known + ", or an id)");
}

std::vector<ParamAssignment> ParamTable::Resolve(const std::vector<std::string>& settings) const {
  std::vector<ParamAssignment> out;
  out.reserve(settings.size());
  for (const std::string& s : settings) {
    const auto [name, text] = SplitSetting(s);
    const ParamEntry& p = Find(name);
    out.push_back({p.id, p.name, ParseParamValue(p, text)});
  }
  return out;
}

std::pair<std::string, std::string> SplitSetting(std::string_view setting) {
  const auto eq = setting.find('=');
  if (eq == std::string_view::npos || Trim(setting.substr(0, eq)).empty())
    throw HostError(ExitCode::kUsage, "--set expects NAME=VALUE, got '" + std::string(setting) + "'");
  // Both halves are trimmed, and the value may be empty: "GAIN=" gives value "", which
  // ParseParamValue refuses as not a number.
  return {std::string(Trim(setting.substr(0, eq))), std::string(Trim(setting.substr(eq + 1)))};
}

double ParseParamValue(const ParamEntry& param, std::string_view text) {
  const std::string_view t = Trim(text);
  if (param.isBoolean) {
    const std::string word = Lower(t);
    if (word == "on") return 1.0;
    if (word == "off") return 0.0;
  }
  std::string_view digits = t;
  // from_chars takes no leading '+', so it is dropped here: "+2.5" parses as 2.5.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Trailing text leaves end short of the last character: "3dB" stops after "3" and is refused as
  // not a number.
  const bool whole = !digits.empty() && end == digits.data() + digits.size();
  const std::string hint = param.isBoolean ? " (a number, on or off)" : "";
  // Out of range is named only when all the text was a number, as in "1e999".
  if (whole && ec == std::errc::result_out_of_range)
    throw HostError(ExitCode::kUsage, "value '" + std::string(text) + "' for " + param.name +
                                          " is out of range for a number");
  if (!whole || ec != std::errc())
    throw HostError(ExitCode::kUsage, "value '" + std::string(text) + "' for " + param.name +
                                          " is not a number" + hint);
  // from_chars also reads "inf" and "nan", which are refused here.
  if (!std::isfinite(value))
    throw HostError(ExitCode::kUsage, "value '" + std::string(text) + "' for " + param.name +
                                          " is not a finite number");
  return value;
}

}  // namespace bmhost
