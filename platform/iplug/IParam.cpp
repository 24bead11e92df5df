/*
 * Implements IParam: it declares a parameter's range, step and texts, holds its plain value
 * clamped to that range, converts between plain and normalised values, and turns values into host
 * text and back. InitDouble fixes the range and display precision before calling Set, so the
 * default is clamped like any later value. InitBool builds on InitDouble, then changes the type
 * and adds texts. When display texts exist, reading text accepts only those texts, while showing a
 * value falls back to a number if no text matches.
 */
#include "platform/iplug/IParam.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// Copies text into a fixed field, truncated, always zero-terminated.
void CopyField(char* dst, int dstSize, const char* src) {
  std::snprintf(dst, static_cast<std::size_t>(dstSize), "%s", src ? src : "");
}

// Decimals needed to show multiples of step: the smallest d with step * 10^d
// whole (within rounding), at most kMaxPrecision.
int PrecisionForStep(double step) {
  // A zero, negative, NaN or infinite step gives 0 decimals.
  if (!(step > 0.0) || !std::isfinite(step)) return 0;
  double scaled = step;
  for (int d = 0; d < IParam::kMaxPrecision; ++d) {
    // The tolerance scales with magnitude. Example: step 0.25 gives 0.25, then 2.5, neither whole,
    // then 25, which is whole, so the result is 2.
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::fmax(1.0, std::fabs(scaled))) return d;
    scaled *= 10.0;
  }
  // A step that never becomes whole, such as 1/3, gets kMaxPrecision decimals.
  return IParam::kMaxPrecision;
}
}  // namespace

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, const char* group) {
  mType = kTypeDouble;
  CopyField(mName, kMaxParamNameLen, name);
  CopyField(mLabel, kMaxParamNameLen, label);
  CopyField(mParamGroup, kMaxParamNameLen, group);
  // A non-finite min becomes 0, a non-finite max collapses the range onto min, and reversed bounds
  // are swapped, so (10, 0) becomes (0, 10).
  if (!std::isfinite(minVal)) minVal = 0.0;
  if (!std::isfinite(maxVal)) maxVal = minVal;
  if (maxVal < minVal) std::swap(minVal, maxVal);
  mMin = minVal;
  mMax = maxVal;
  mStep = step;
  mDisplayPrecision = PrecisionForStep(step);
  mDisplayTexts.clear();
  // Set refuses a non-finite default and leaves the value untouched, so the value starts at min
  // and the default then becomes min.
  mValue = mMin;
  Set(defaultVal);
  mDefault = mValue;
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, const char* group) {
  InitDouble(name, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, group);
  // The type changes only after InitDouble, so that Set did not snap to 0 or 1; the default passed
  // in is already 0 or 1.
  mType = kTypeBool;
  mDisplayPrecision = 0;
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

bool IParam::IsValidValue(double v) noexcept { return std::isfinite(v); }

bool IParam::Set(double plain) noexcept {
  if (!IsValidValue(plain)) return false;
  if (plain < mMin) plain = mMin;
  if (plain > mMax) plain = mMax;
  // Runs after the clamp, so 0.3 becomes 1.
  if (mType == kTypeBool) plain = plain != 0.0 ? 1.0 : 0.0;
  mValue = plain;
  return true;
}

bool IParam::SetNormalized(double n) noexcept {
  if (!IsValidValue(n)) return false;
  mValue = GetNonNormalized(n);
  return true;
}

double IParam::GetNormalized(double plain) const noexcept {
  const double range = mMax - mMin;
  // When min equals max this returns 0 instead of dividing by zero.
  if (!(range > 0.0)) return 0.0;
  return (plain - mMin) / range;
}

double IParam::GetNonNormalized(double n) const noexcept {
  double v;
  if (mType == kTypeBool) {
    // A normalised 0.49 gives 0 and 0.5 gives 1; the clamp below then limits the result to 0..1.
    v = std::floor(n + 0.5);  // nearest whole value
  } else {
    v = mMin + n * (mMax - mMin);
  }
  if (v > mMax) v = mMax;
  if (v < mMin) v = mMin;
  return v;
}

void IParam::SetDisplayText(int value, const char* text) {
  // Setting a text for a value that already has one replaces it and keeps its place in the list.
  for (DisplayText& dt : mDisplayTexts) {
    if (dt.mValue == value) {
      CopyField(dt.mText, kMaxDisplayTextLen, text);
      return;
    }
  }
  DisplayText dt{value, {}};
  CopyField(dt.mText, kMaxDisplayTextLen, text);
  mDisplayTexts.push_back(dt);
}

void IParam::GetDisplayForHost(double value, char* buf, int bufSize) const noexcept {
  if (!buf || bufSize <= 0) return;
  // The bound keeps the int cast defined. The cast truncates toward zero, so 2.7 looks up the text
  // for 2.
  if (!mDisplayTexts.empty() && std::isfinite(value) && std::fabs(value) < 2147483647.0) {
    if (const char* text = GetDisplayText(static_cast<int>(value))) {  // whole part
      CopyField(buf, bufSize, text);
      return;
    }
  }
  std::snprintf(buf, static_cast<std::size_t>(bufSize), "%.*f", mDisplayPrecision, value);
}

const char* IParam::GetDisplayText(int value) const noexcept {
  for (const DisplayText& dt : mDisplayTexts) {
    if (dt.mValue == value) return dt.mText;
  }
  return nullptr;
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* pValue) const noexcept {
  if (idx < 0 || idx >= GetNDisplayTexts()) return nullptr;
  const DisplayText& dt = mDisplayTexts[static_cast<std::size_t>(idx)];
  if (pValue) *pValue = dt.mValue;
  return dt.mText;
}

bool IParam::MapDisplayText(const char* str, double* pValue) const noexcept {
  if (!str) return false;
  for (const DisplayText& dt : mDisplayTexts) {
    if (std::strcmp(dt.mText, str) == 0) {
      if (pValue) *pValue = dt.mValue;
      return true;
    }
  }
  return false;
}

bool IParam::GetValueFromText(const char* str, double* pValue) const noexcept {
  if (!str) return false;
  // With display texts present, a typed number is refused unless it matches a text exactly.
  if (!mDisplayTexts.empty()) return MapDisplayText(str, pValue);
  const char* first = str;
  const char* last = str + std::strlen(str);
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
  if (first < last && *first == '+') ++first;  // from_chars takes no plus sign
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, v, std::chars_format::general);
  // The trimmed text must be used up completely, so "5x" fails.
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
  if (pValue) *pValue = v;
  return true;
}
