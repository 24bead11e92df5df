// What every component bundle must answer a host, checked on the test effect's
// bundle and on the effect's own bundle alike, each against its own facts:
// registration, version, channel pairs, elements, latency and the editor's
// view components.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audiounit/AUStrings.h"
#include "tests/component/ComponentFixture.h"
#include "tests/platform/TestPlugFixture.h"
#include "tests/support/EffectParameters.h"
#include "tests/support/TempDir.h"

namespace {

constexpr AudioUnitScope kGlobal = kAudioUnitScope_Global;
constexpr AudioUnitScope kIn = kAudioUnitScope_Input;
constexpr AudioUnitScope kOut = kAudioUnitScope_Output;

// The test bundle's own record of the calls its instance received.
std::optional<TestPlugCounters> TestBundleCounters(AUHost& host)
{
  TestPlugCounters c{};
  auto get = TestPlugSymbol<TestPlugGetCountersFn>(kTestPlugGetCounters);
  if (!get || !get(GetComponentInstanceStorage(host.Unit()), &c)) {
    ADD_FAILURE() << "the test bundle's counters cannot be read";
    return std::nullopt;
  }
  return c;
}

// The test bundle attaches an editor to its next instance only on request.
void TestBundleWithEditor()
{
  auto setMode = TestPlugSymbol<TestPlugSetConstructionFn>(kTestPlugSetConstruction);
  ASSERT_TRUE(setMode);
  setMode(kConstructWithEditor);
}

std::vector<float> EffectDefaults()
{
  std::vector<float> v;
  for (const ExpectedParameter& p : kEffectParameters) v.push_back(static_cast<float>(p.defaultValue));
  return v;
}

struct BundleFacts {
  const char* what;                                // row name
  std::shared_ptr<ComponentBundle> (*bundle)();    // the bundle, loaded once per process
  const char* folder;                              // where the build put it
  const char* bundleIdentifier;
  OSType subtype;                                  // four-character codes
  OSType manufacturer;
  int32_t version;
  const char* name;                                // "maker: effect"
  const char* entryPoint;
  const char* viewEntryPoint;
  const char* viewFactoryClass;
  std::vector<float> defaults;                     // each parameter's value after opening, by id
  void (*beforeOpen)();                            // readies the next instance, or null
  // The calls the instance received, where the bundle can tell; null otherwise.
  std::optional<TestPlugCounters> (*counters)(AUHost&);
};

void PrintTo(const BundleFacts& row, std::ostream* os) { *os << row.what; }

const BundleFacts kBundles[] = {
    {"TestBundle", &TestPlugBundle, TESTPLUG_BUNDLE, "org.brindlemoor.tests.TestPlug", FourCharCode("tstp"),
     FourCharCode("Brtz"), 0x00010203, "Brindlemoor tests: TestPlug", "TestPlug_Entry", "TestPlug_ViewEntry",
     "TestPlug_View", {5.0f, 5.0f, 2.0f, 1.0f}, &TestBundleWithEditor, &TestBundleCounters},
    {"Brindlemoor", &comptest::Bundle, BRINDLEMOOR_BUNDLE, "com.faltenbrook.audiounit.Brindlemoor",
     FourCharCode("bmrl"), FourCharCode("Falt"), 65536, "Faltenbrook: Brindlemoor", "Brindlemoor_Entry",
     "Brindlemoor_ViewEntry", "Brindlemoor_View", EffectDefaults(), nullptr, nullptr},
};

std::string RowName(const BundleFacts& row) { return row.what; }

// True when both names lead to one folder (device and inode).
bool SameFolder(const std::string& a, const std::string& b)
{
  struct stat sa{}, sb{};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The Cocoa view property of the unit: the bundle location (none when the
// unit refuses the property) and the factory class.
std::pair<std::optional<std::string>, std::string> CocoaView(AudioUnit unit)
{
  AudioUnitCocoaViewInfo info{};
  uint32_t size = sizeof info;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_CocoaUI, kGlobal, 0, &info, &size) != noErr) return {};
  std::pair<std::optional<std::string>, std::string> view{info.mCocoaAUViewBundleLocation ? info.mCocoaAUViewBundleLocation : "",
                                                          info.mCocoaAUViewClass ? info.mCocoaAUViewClass : ""};
  AUStringRelease(info.mCocoaAUViewBundleLocation);
  AUStringRelease(info.mCocoaAUViewClass);
  return view;
}

// One freshly opened instance of the row's bundle.
class OpenedBundle {
protected:
  void Open(const BundleFacts& row)
  {
    ASSERT_TRUE(row.bundle());
    if (row.beforeOpen) row.beforeOpen();
    HostStatus status;
    host = AUHost::Open(row.bundle(), &status);
    ASSERT_TRUE(host) << status.message;
  }

  float Param(AudioUnitParameterID id)
  {
    AudioUnitParameterValue v = -1.0f;
    EXPECT_TRUE(host->GetParameter(id, &v).ok()) << id;
    return v;
  }

  std::unique_ptr<AUHost> host;
};

class BundleFactsTest : public OpenedBundle, public ::testing::TestWithParam<BundleFacts> {
protected:
  void SetUp() override { Open(GetParam()); }
};

TEST_P(BundleFactsTest, RegistrationMatchesTheComponentDescriptionAndBothEntryPointsResolve)
{
  const BundleFacts& row = GetParam();
  const ComponentRegistration& reg = row.bundle()->Registration();
  EXPECT_EQ(reg.bundleIdentifier, row.bundleIdentifier);
  EXPECT_EQ(reg.description.componentType, FourCharCode("aufx"));
  EXPECT_EQ(reg.description.componentSubType, row.subtype);
  EXPECT_EQ(reg.description.componentManufacturer, row.manufacturer);
  EXPECT_EQ(reg.name, row.name);
  EXPECT_EQ(reg.version, row.version);
  EXPECT_EQ(reg.entryPoint, row.entryPoint);
  EXPECT_EQ(reg.viewEntryPoint, row.viewEntryPoint);
  EXPECT_TRUE(row.bundle()->Entry());
  EXPECT_TRUE(row.bundle()->ViewEntry());
}

TEST_P(BundleFactsTest, VersionRequestAnswersTheDeclaredVersionBeforeAndAfterInitialize)
{
  EXPECT_EQ(host->Version(), GetParam().version);
  ASSERT_TRUE(host->Initialize().ok());
  EXPECT_EQ(host->Version(), GetParam().version);
}

TEST_P(BundleFactsTest, UnknownSelectorAnswersBadComponentSelectorAndChangesNothing)
{
  ComponentParameters p = MakeComponentParameters(static_cast<int16_t>(0x7123), 1, 2, 3);
  EXPECT_EQ(CallComponentDispatch(host->Unit(), &p), badComponentSelector);
  ComponentParameters eight = MakeComponentParameters(static_cast<int16_t>(8));
  EXPECT_EQ(CallComponentDispatch(host->Unit(), &eight), badComponentSelector);
  const std::vector<float>& defaults = GetParam().defaults;
  for (AudioUnitParameterID id = 0; id < defaults.size(); ++id) EXPECT_EQ(Param(id), defaults[id]) << id;
  if (GetParam().counters) {
    const auto n = GetParam().counters(*host);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->paramChanges, 0);
  }
}

TEST_P(BundleFactsTest, SupportedChannelCountsAreOneOneThenTwoTwo)
{
  uint32_t size = 0;
  ASSERT_EQ(
      AudioUnitGetPropertyInfo(host->Unit(), kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, &size, nullptr),
      noErr);
  ASSERT_EQ(size, 2 * sizeof(AUChannelInfo));
  AUChannelInfo info[2] = {};
  ASSERT_TRUE(host->GetProperty(kAudioUnitProperty_SupportedNumChannels, kGlobal, 0, info, &size).ok());
  EXPECT_EQ(info[0].inChannels, 1);
  EXPECT_EQ(info[0].outChannels, 1);
  EXPECT_EQ(info[1].inChannels, 2);
  EXPECT_EQ(info[1].outChannels, 2);
}

TEST_P(BundleFactsTest, ElementsAreOneInputAndOneOutputNamedSo)
{
  const std::pair<AudioUnitScope, const char*> cases[] = {{kIn, "input"}, {kOut, "output"}};
  for (const auto& [scope, expected] : cases) {
    uint32_t n = 0;
    ASSERT_TRUE(host->Get(kAudioUnitProperty_ElementCount, scope, 0, &n).ok());
    EXPECT_EQ(n, 1u);
    AUStringRef name = nullptr;
    ASSERT_TRUE(host->Get(kAudioUnitProperty_ElementName, scope, 0, &name).ok());
    EXPECT_STREQ(name, expected);
    AUStringRelease(name);
  }
  AUStringRef name = nullptr;
  EXPECT_EQ(host->Get(kAudioUnitProperty_ElementName, kIn, 1, &name).code, kAudioUnitErr_InvalidElement);
}

TEST_P(BundleFactsTest, LatencyIsZeroSecondsAtEveryRate)
{
  for (double rate : {44100.0, 96000.0, 192000.0}) {
    ASSERT_TRUE(host->SetSampleRate(rate).ok());
    double latency = -1.0;
    ASSERT_TRUE(host->Get(kAudioUnitProperty_Latency, kGlobal, 0, &latency).ok());
    EXPECT_EQ(latency, 0.0) << rate;
  }
}

TEST_P(BundleFactsTest, UIComponentListNamesTheCarbonViewOfThisComponent)
{
  ComponentDescription cd{};
  ASSERT_TRUE(host->Get(kAudioUnitProperty_GetUIComponentList, kGlobal, 0, &cd).ok());
  EXPECT_EQ(cd.componentType, kAudioUnitCarbonViewComponentType);
  EXPECT_EQ(cd.componentSubType, GetParam().subtype);
  EXPECT_EQ(cd.componentManufacturer, GetParam().manufacturer);
  EXPECT_EQ(cd.componentFlags, 0u);
  EXPECT_EQ(cd.componentFlagsMask, 0u);
}

TEST_P(BundleFactsTest, CarbonViewCreateAnswersNoControl)
{
  ControlRef control = reinterpret_cast<ControlRef>(0x1);
  EXPECT_TRUE(host->CreateCarbonView(&control).ok());
  EXPECT_EQ(control, nullptr);
}

TEST_P(BundleFactsTest, CocoaViewNamesTheBundleFoundByItsIdentifierAndTheFactoryClass)
{
  const auto [location, viewClass] = CocoaView(host->Unit());
  ASSERT_TRUE(location) << "the unit names no view";
  EXPECT_TRUE(SameFolder(*location, GetParam().folder)) << *location;
  EXPECT_EQ(viewClass, GetParam().viewFactoryClass);
}

INSTANTIATE_TEST_SUITE_P(Bundles, BundleFactsTest, ::testing::ValuesIn(kBundles),
                         [](const auto& info) { return RowName(info.param); });

// ---- The bundle the instance record hands over ----

// What a host hands over in the instance record, against the bundle on disk.
struct HandedCase {
  const char* what;
  bool handed;             // the record names a bundle at all
  bool rootElsewhere;      // its root is another folder than the bundle's
  const char* identifier;  // its identifier; null: the bundle's own
  bool expectView;         // the unit names a view ...
  bool expectElsewhere;    // ... in the other folder (else in the bundle's)
};

void PrintTo(const HandedCase& c, std::ostream* os) { *os << c.what; }

const HandedCase kHanded[] = {
    {"RootOtherThanOnDisk", true, true, nullptr, true, true},
    {"IdentifierOtherThanOnDisk", true, false, "org.example.Other", false, false},
    {"NoBundleHandedOver", false, false, nullptr, true, false},
};

class HandedBundleTest : public ::testing::TestWithParam<std::tuple<BundleFacts, HandedCase>> {};

// The unit finds its own bundle in what the record hands over, as handed:
// it neither looks at where its library lies nor reads Info.plist, unless the
// record hands over nothing.
TEST_P(HandedBundleTest, CocoaViewNamesTheBundleAsTheRecordHandsItOver)
{
  const auto& [row, c] = GetParam();
  ASSERT_TRUE(row.bundle());
  TempDir elsewhere;
  const std::string root = c.rootElsewhere ? elsewhere.Path().string() : std::string(row.folder);
  const std::string identifier = c.identifier ? c.identifier : row.bundleIdentifier;
  ComponentInstanceRecord record{};
  record.entry = row.bundle()->Entry();
  record.description = row.bundle()->Registration().description;
  if (c.handed) record.bundle = {root.c_str(), identifier.c_str()};
  if (row.beforeOpen) row.beforeOpen();
  ASSERT_EQ(CallComponentOpen(&record), noErr);
  const auto [location, viewClass] = CocoaView(&record);
  CallComponentClose(&record);

  ASSERT_EQ(location.has_value(), c.expectView) << location.value_or("");
  if (!location) return;
  EXPECT_TRUE(SameFolder(*location, c.expectElsewhere ? elsewhere.Path().string() : row.folder)) << *location;
  EXPECT_EQ(viewClass, row.viewFactoryClass);
}

INSTANTIATE_TEST_SUITE_P(Records, HandedBundleTest,
                         ::testing::Combine(::testing::ValuesIn(kBundles), ::testing::ValuesIn(kHanded)),
                         [](const auto& info) {
                           return RowName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

// ---- Initialize with each channel pair ----

struct ChannelCase {
  uint32_t nIn;
  uint32_t nOut;
  bool legal;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.nIn << " in, " << c.nOut << " out"; }

class InitializeChannelsTest : public OpenedBundle,
                               public ::testing::TestWithParam<std::tuple<BundleFacts, ChannelCase>> {
protected:
  void SetUp() override { Open(std::get<0>(GetParam())); }
};

TEST_P(InitializeChannelsTest, InitializeAcceptsOnlyTheDeclaredPairs)
{
  const auto& [row, c] = GetParam();
  ASSERT_TRUE(host->SetChannels(c.nIn, c.nOut, 48000.0).ok());
  const HostStatus s = host->Initialize();
  if (c.legal) {
    EXPECT_TRUE(s.ok()) << s.message;
  } else {
    EXPECT_EQ(s.code, kAudioUnitErr_FormatNotSupported);
  }
  if (!row.counters) return;
  const auto n = row.counters(*host);
  ASSERT_TRUE(n);
  if (c.legal) {
    // Initialize runs the parameter handler for every parameter in order.
    ASSERT_EQ(n->paramChanges, static_cast<int>(row.defaults.size()));
    for (int i = 0; i < n->paramChanges; ++i) EXPECT_EQ(n->paramOrder[i], i);
    EXPECT_EQ(n->activations, 1);
  } else {
    EXPECT_EQ(n->paramChanges, 0);
    EXPECT_EQ(n->activations, 0);
  }
  EXPECT_EQ(n->resets, 0);  // Initialize never resets
}

INSTANTIATE_TEST_SUITE_P(Pairs, InitializeChannelsTest,
                         ::testing::Combine(::testing::ValuesIn(kBundles),
                                            ::testing::Values(ChannelCase{1, 1, true}, ChannelCase{2, 2, true},
                                                              ChannelCase{1, 2, false}, ChannelCase{2, 1, false})),
                         [](const auto& info) {
                           const ChannelCase& c = std::get<1>(info.param);
                           return RowName(std::get<0>(info.param)) + "_" + std::to_string(c.nIn) + "in" +
                                  std::to_string(c.nOut) + "out";
                         });

}  // namespace
