/*
 * Unit tests of the host helpers: reading one parameter's double from a state dictionary's "data",
 * formatting versions and parameter units, turning a refused component request into an error, and
 * narrowing doubles to the floats sent in requests. StateWith builds the class-info dictionaries
 * that the state tests read from.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

#include "host/Component.h"
#include "host/HostError.h"
#include "host/StateFile.h"
#include "platform/state/ClassInfo.h"

namespace {

// A class-info dictionary whose "data" holds the given doubles, little-endian.
PlistHandle StateWith(const std::vector<double>& values) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Eight bytes per value, lowest first, so parameter i starts at byte offset i * 8.
    for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
  }
  const ClassInfoIdentity id{65536, FourCharCode("aufx"), FourCharCode("bmrl"), FourCharCode("Falt")};
  return PlistHandle(MakeClassInfo(id, "-", bytes.data(), bytes.size()));
}

TEST(StateValue, ReadsTheExactDoubleOfAParameter) {
  const std::vector<double> values = {0, 10, 5, 5, 5, 5, 5, 5, 4.97, 1};
  const PlistHandle state = StateWith(values);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(bmhost::StateParamValue(static_cast<plist_t>(state.get()), i, values.size()), values[i]) << i;
}

TEST(StateValue, IsAbsentWhenTheDataDoesNotHoldOneNumberPerParameter) {
  const PlistHandle state = StateWith({1, 2, 3});
  // Three values but four parameters: the count does not match, so even index 0 is absent. The
  // next line asks for index 3 of 3, one past the end, and the last passes no state at all.
  EXPECT_FALSE(bmhost::StateParamValue(static_cast<plist_t>(state.get()), 0, 4).has_value());
  EXPECT_FALSE(bmhost::StateParamValue(static_cast<plist_t>(state.get()), 3, 3).has_value());
  EXPECT_FALSE(bmhost::StateParamValue(nullptr, 0, 3).has_value());
}

TEST(ComponentText, VersionIsMajorMinorBugfix) {
  EXPECT_EQ(bmhost::VersionText(65536), "1.0.0");
  // 0x00020A03 splits into 0x0002, 0x0A and 0x03, which gives 2.10.3.
  EXPECT_EQ(bmhost::VersionText(0x00020A03), "2.10.3");
  EXPECT_EQ(bmhost::VersionText(0), "0.0.0");
}

TEST(ComponentText, UnitNamesOfTheEffectsParameters) {
  EXPECT_EQ(bmhost::UnitName(kAudioUnitParameterUnit_Generic), "generic");
  EXPECT_EQ(bmhost::UnitName(kAudioUnitParameterUnit_Boolean), "boolean");
  EXPECT_EQ(bmhost::UnitName(8), "hertz");
  // Unit codes with no name fall back to "unit" and the number.
  EXPECT_EQ(bmhost::UnitName(999), "unit 999");
}

TEST(ComponentText, ARefusedRequestIsAComponentErrorNamingTheRequestAndTheResult) {
  try {
    bmhost::Require(HostStatus{kAudioUnitErr_FailedInitialization, "Initialize failed (result -10875)"},
                    "initialise");
    FAIL() << "no error";
  } catch (const bmhost::HostError& e) {
    EXPECT_EQ(e.Code(), bmhost::ExitCode::kComponent);
    EXPECT_STREQ(e.what(), "the component refused to initialise: Initialize failed (result -10875)");
  }
  // A status with no error must not throw.
  EXPECT_NO_THROW(bmhost::Require(HostStatus{}, "initialise"));
}

TEST(RequestValue, CarriesAFloatValueUnchangedAndLimitsLargerMagnitudesToTheLargestFloat) {
  struct Case {
    double value;
    float request;
  };
  // Doubles beyond the float range become plus or minus FLT_MAX, not infinity; for example 1e300
  // becomes FLT_MAX.
  const Case cases[] = {
      {0.0, 0.0f},   {4.97, 4.97f}, {-12.5, -12.5f}, {double(FLT_MAX), FLT_MAX},
      {1e300, FLT_MAX}, {-1e300, -FLT_MAX}, {std::numeric_limits<double>::max(), FLT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(bmhost::RequestValue(c.value), c.request) << c.value;
}

}  // namespace
