#pragma once
// The argument record of one component request and the packing of arguments
// into it. Every argument takes one machine word, in the order the request
// declares them: pointers and integers by value (signed ones sign-extended),
// a 32-bit float by its bit pattern.

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/audiounit/AUTypes.h"

constexpr int kComponentMaxParams = 8;

struct ComponentParameters {
  int16_t what;                            // request selector
  uint16_t paramCount;                     // arguments present in params
  uintptr_t params[kComponentMaxParams];   // arguments in declaration order
};

using ComponentEntryProc = ComponentResult (*)(ComponentParameters* params, void* storage);

namespace component_call {

template <class T>
uintptr_t ToWord(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<uintptr_t>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return 0;
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "argument must be a pointer, integer or float");
    return static_cast<uintptr_t>(static_cast<intptr_t>(value));
  }
}

template <class T>
T FromWord(uintptr_t word) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(word);
  } else if constexpr (std::is_same_v<T, float>) {
    const uint32_t bits = static_cast<uint32_t>(word);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  } else {
    return static_cast<T>(word);
  }
}

}  // namespace component_call

// A request record for selector `what` with the given arguments.
template <class... Args>
ComponentParameters MakeComponentParameters(int16_t what, Args... args) {
  static_assert(sizeof...(Args) <= kComponentMaxParams, "too many arguments");
  ComponentParameters p{};
  p.what = what;
  p.paramCount = static_cast<uint16_t>(sizeof...(Args));
  int i = 0;
  ((p.params[i++] = component_call::ToWord(args)), ...);
  return p;
}

// Argument i of a request, read as T. The caller checks paramCount first.
template <class T>
T GetComponentParam(const ComponentParameters* p, int i) {
  return component_call::FromWord<T>(p->params[i]);
}
