/*
 * Reads saved component states, checks them against the running instance and hands them over. It
 * also yields the instance's current state as a dictionary or as XML text. RestoreStateFile first
 * asks the component for its own state and takes that state's identity and "data" size as the
 * pattern. It checks the file's dictionary against that pattern and checks each stored parameter
 * value is finite before calling RestoreState. Faults of the file throw HostError(kState) with the
 * path quoted; faults of the component throw HostError(kComponent).
 */
#include "host/StateFile.h"

#include <cmath>
#include <cstring>

#include "host/Component.h"
#include "host/ExistingFile.h"
#include "host/HostError.h"
#include "platform/plist/PlistFile.h"
#include "platform/state/ClassInfo.h"

namespace bmhost {

namespace {

// The identifying values and the "data" size of a state dictionary, read without checks.
bool Identity(plist_t state, ClassInfoIdentity* id, size_t* dataSize) {
  if (state == nullptr || plist_get_node_type(state) != PLIST_DICT) return false;
  // Values are kept in key order, the same order the ClassInfoIdentity initializer below takes
  // them: version, type, subtype, manufacturer.
  uint64_t values[4] = {};
  const char* keys[4] = {"version", "type", "subtype", "manufacturer"};
  for (int i = 0; i < 4; ++i) {
    plist_t node = plist_dict_get_item(state, keys[i]);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) return false;
    plist_get_uint_val(node, &values[i]);
  }
  plist_t data = plist_dict_get_item(state, "data");
  if (data == nullptr || plist_get_node_type(data) != PLIST_DATA) return false;
  uint64_t len = 0;
  // Only the length of "data" is wanted here; the returned pointer is dropped.
  plist_get_data_ptr(data, &len);
  *id = {static_cast<int32_t>(values[0]), static_cast<OSType>(values[1]), static_cast<OSType>(values[2]),
         static_cast<OSType>(values[3])};
  *dataSize = static_cast<size_t>(len);
  // *id and *dataSize are written only on success; on false they keep whatever the caller put
  // there.
  return true;
}

[[noreturn]] void Bad(const std::string& path, const std::string& problem) {
  // For example, "state file 'a.aupreset' is a directory".
  throw HostError(ExitCode::kState, "state file '" + path + "' " + problem);
}

}  // namespace

PlistHandle CurrentState(AUHost& host) {
  PlistHandle state;
  Require(host.SaveState(&state), "save its state");
  // A save that reports success but yields a null handle still counts as a fault of the component.
  if (!state) throw HostError(ExitCode::kComponent, "the component saved no state");
  return state;
}

std::string StateXml(AUHost& host) {
  const PlistHandle state = CurrentState(host);
  std::string xml = ClassInfoToXml(static_cast<plist_t>(state.get()));
  // An empty string from ClassInfoToXml is taken as failure.
  if (xml.empty()) throw HostError(ExitCode::kComponent, "the component's state cannot be written as a property list");
  return xml;
}

StateFile ReadStateFile(const std::string& path) {
  // The FileId kept in the result comes from this same opened file, not from a second lookup by
  // name.
  const ExistingFile file = OpenExisting(path, O_RDONLY | O_NOCTTY, ExitCode::kState, "state file");
  // A directory is refused before parsing, so the message says so rather than giving a parse
  // problem.
  if (S_ISDIR(file.st.st_mode)) Bad(path, "is a directory");
  std::string problem;
  PlistHandle state(ReadPlistFrom(file.fd.Get(), &problem));
  if (!state) {
    // A FIFO's writer may keep it waiting; an interrupt ends the wait.
    ThrowIfInterrupted(path, "state file");
    Bad(path, problem);
  }
  return StateFile{path, std::move(state), IdOf(file.st)};
}

void RestoreStateFile(AUHost& host, const StateFile& file) {
  const std::string& path = file.path;
  const PlistHandle& state = file.state;

  // Check the file against what the running component saves itself, so that the
  // message can say what is wrong; the component checks again when it takes it.
  ClassInfoIdentity expect{};
  size_t dataSize = 0;
  // The running component's own saved state is the reference, so every restore costs one save
  // first.
  const PlistHandle own = CurrentState(host);
  if (!Identity(static_cast<plist_t>(own.get()), &expect, &dataSize))
    throw HostError(ExitCode::kComponent, "the component saves a state this host cannot read");
  std::string reason;
  // No output dictionary is asked for; the call serves only as a check, with its reason put into
  // the message.
  if (ReadClassInfo(static_cast<plist_t>(state.get()), expect, dataSize, nullptr, &reason) != noErr)
    Bad(path, "is not a state of this component: " + reason);
  // The component takes only finite values.
  const size_t count = dataSize / 8;
  for (size_t i = 0; i < count; ++i) {
    const std::optional<double> v = StateParamValue(static_cast<plist_t>(state.get()), i, count);
    if (v && std::isnan(*v))
      Bad(path, "is not a state of this component: \"data\" holds a value that is not a number (parameter " +
                    std::to_string(i) + ")");
    if (v && std::isinf(*v))
      Bad(path, "is not a state of this component: \"data\" holds an infinite value (parameter " +
                    std::to_string(i) + ")");
  }

  const HostStatus s = host.RestoreState(static_cast<plist_t>(state.get()));
  if (!s.ok()) Bad(path, "was refused by the component (result " + std::to_string(s.code) + ")");
}

std::optional<double> StateParamValue(plist_t state, size_t index, size_t count) {
  // An index at or past count yields nullopt, so a count of 0 reads nothing.
  if (state == nullptr || plist_get_node_type(state) != PLIST_DICT || index >= count) return std::nullopt;
  plist_t data = plist_dict_get_item(state, "data");
  if (data == nullptr || plist_get_node_type(data) != PLIST_DATA) return std::nullopt;
  uint64_t len = 0;
  const char* bytes = plist_get_data_ptr(data, &len);
  // The length must match exactly: a count of 3 needs 24 bytes.
  if (bytes == nullptr || len != count * 8) return std::nullopt;
  uint64_t bits = 0;
  // Bytes are taken from the eighth down to the first, shifting left each time, so the first byte
  // ends up lowest (little-endian). For example, bytes 01 00 00 00 00 00 00 00 give bits == 1.
  for (int b = 7; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes[index * 8 + b]);
  double value;
  // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace bmhost
