#pragma once
// Loads the test effect's bundle through the component registry and opens
// instances of it with AUHost. The bundle folder comes from the build
// (TESTPLUG_BUNDLE).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audiounit/AudioUnitCalls.h"
#include "platform/host/AUHost.h"
#include "platform/host/ComponentBundle.h"
#include "tests/support/LoadBundle.h"
#include "tests/testplug/TestPlugProbe.h"

// The test bundle's registry entry, loaded once per process.
inline std::shared_ptr<ComponentBundle> TestPlugBundle() {
  static std::shared_ptr<ComponentBundle> bundle = LoadBundleOrFail(TESTPLUG_BUNDLE);
  return bundle;
}

// A symbol of the loaded test library (the test-only probes).
template <class Fn>
Fn TestPlugSymbol(const char* name) {
  auto bundle = TestPlugBundle();
  return bundle ? reinterpret_cast<Fn>(bundle->Symbol(name)) : nullptr;
}

class TestPlugTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(TestPlugBundle());
    host = Open();
    ASSERT_TRUE(host);
  }

  std::unique_ptr<AUHost> Open() {
    HostStatus status;
    auto h = AUHost::Open(TestPlugBundle(), &status);
    EXPECT_TRUE(status.ok()) << status.message;
    return h;
  }

  AudioUnit Unit() const { return host->Unit(); }

  TestPlugCounters Counters(AUHost* h = nullptr) {
    TestPlugCounters c{};
    auto get = TestPlugSymbol<TestPlugGetCountersFn>(kTestPlugGetCounters);
    EXPECT_TRUE(get);
    if (get) get(GetComponentInstanceStorage((h ? h : host.get())->Unit()), &c);
    return c;
  }

  void ClearCounters() {
    auto clear = TestPlugSymbol<TestPlugClearCountersFn>(kTestPlugClearCounters);
    ASSERT_TRUE(clear);
    clear(GetComponentInstanceStorage(Unit()));
  }

  float Param(AudioUnitParameterID id) {
    AudioUnitParameterValue v = -1.0f;
    EXPECT_TRUE(host->GetParameter(id, &v).ok());
    return v;
  }

  std::unique_ptr<AUHost> host;
};
