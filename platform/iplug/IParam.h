#pragma once
// One plug-in parameter: its declaration (kind, name, range, step), its plain
// value and the texts the host and the editor show for it.

#include <string>
#include <vector>

class IParam {
public:
  enum EParamType { kTypeNone = 0, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  static constexpr int kMaxParamNameLen = 32;   // bytes kept of a name, label or group, terminator included
  static constexpr int kMaxDisplayTextLen = 32; // bytes kept of a display text, terminator included
  static constexpr int kMaxPrecision = 6;       // most decimals derived from a step

  IParam() = default;

  // Declares a continuous parameter and sets its value to the default
  // (clamped to the range). Calls nothing else.
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "");
  // Declares an on/off parameter: range 0 to 1, step 1, display texts
  // "off" (0) and "on" (1); the value is 1 for true, 0 for false.
  void InitBool(const char* name, bool defaultVal, const char* label = "", const char* group = "");

  // True for a number a parameter may hold (finite).
  static bool IsValidValue(double v) noexcept;

  // Stores the plain value limited to [min, max], not brought to the step;
  // a Bool holds only 0 or 1: after the limit, any value other than 0 is
  // taken to 1 (on, as a plug-in reads an on/off value), so that its text,
  // its saved value and what the plug-in does with it agree. A non-finite
  // value is refused: nothing changes and false is returned.
  bool Set(double plain) noexcept;
  // Stores the value for the normalised position n (0 to 1): Bool takes
  // floor(n + 0.5) limited to 0..1; the other kinds min + n * (max - min)
  // limited to the range, not stepped. A non-finite n is refused (false).
  bool SetNormalized(double n) noexcept;
  void SetDisplayText(int value, const char* text);

  double Value() const noexcept { return mValue; }
  double GetNormalized() const noexcept { return GetNormalized(mValue); }
  // (v - min) / (max - min); 0 for an empty range.
  double GetNormalized(double plain) const noexcept;
  // min + n * (max - min), limited to the range; Bool: floor(n + 0.5) in 0..1.
  double GetNonNormalized(double n) const noexcept;

  double GetDefault() const noexcept { return mDefault; }
  double GetMin() const noexcept { return mMin; }
  double GetMax() const noexcept { return mMax; }
  double GetStep() const noexcept { return mStep; }
  double GetShape() const noexcept { return 1.0; }
  int GetPrecision() const noexcept { return mDisplayPrecision; }
  EParamType Type() const noexcept { return mType; }

  const char* GetNameForHost() const noexcept { return mName; }
  const char* GetLabelForHost() const noexcept { return mLabel; }
  const char* GetParamGroupForHost() const noexcept { return mParamGroup; }

  // Text for the current value, or for `value`, as the host shows it:
  // "%.*f" with the display precision; a parameter with display texts gives
  // the text whose value equals the whole part of the number (the number
  // itself when none does). Always zero-terminated within bufSize.
  void GetDisplayForHost(char* buf, int bufSize) const noexcept { GetDisplayForHost(mValue, buf, bufSize); }
  void GetDisplayForHost(double value, char* buf, int bufSize) const noexcept;

  int GetNDisplayTexts() const noexcept { return static_cast<int>(mDisplayTexts.size()); }
  // The display text for a whole value, or null.
  const char* GetDisplayText(int value) const noexcept;
  // The idx-th display text and its value; null when idx is out of range.
  const char* GetDisplayTextAtIdx(int idx, double* pValue = nullptr) const noexcept;
  // Value of the display text equal to str (exact comparison); false when none.
  bool MapDisplayText(const char* str, double* pValue) const noexcept;
  // Value for a host text: a parameter with display texts maps them exactly;
  // the others read a decimal number (surrounding spaces allowed, nothing
  // else). False, with *pValue untouched, when the text gives no finite number.
  bool GetValueFromText(const char* str, double* pValue) const noexcept;

private:
  struct DisplayText {
    int mValue;                         // whole value the text stands for
    char mText[kMaxDisplayTextLen];     // the text
  };

  EParamType mType = kTypeNone;     // kind; decides stepping from the editor and the host's unit
  double mValue = 0.0;              // plain value
  double mDefault = 0.0;            // declared default
  double mMin = 0.0;                // lowest value
  double mMax = 1.0;                // highest value
  double mStep = 1.0;               // step of the declaration
  int mDisplayPrecision = 0;        // decimals shown
  char mName[kMaxParamNameLen] = "";
  char mLabel[kMaxParamNameLen] = "";      // unit text
  char mParamGroup[kMaxParamNameLen] = ""; // group (clump) name
  std::vector<DisplayText> mDisplayTexts;  // texts by value, in declaration order
};
