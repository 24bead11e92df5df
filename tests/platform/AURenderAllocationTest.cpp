// The render path allocates nothing: from the first block on, render calls in
// each set-up (also before Initialize) make no call of the global allocation
// functions. This binary replaces them; the component's library takes them
// from the process.

#include <vector>

#include "tests/platform/TestPlugFixture.h"
#include "tests/support/CountingAllocation.h"
#include "tests/support/NameFromWhat.h"

namespace {

using counting_allocation::gNewCalls;

OSStatus CountNotify(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t, uint32_t,
                     AudioBufferList*) {
  ++*static_cast<int*>(refCon);
  return noErr;
}

struct RenderSetup {
  const char* what;
  bool bypass;        // host sets the bypass state
  bool notify;        // a render notification is installed
  uint32_t channels;  // stream channels on both sides
  bool initialize = true;  // the host initialises the unit before rendering
};

const RenderSetup kSetups[] = {
    {"stereo block", false, false, 2},
    {"mono block", false, false, 1},
    {"bypassed", true, false, 2},
    {"with render notification", false, true, 2},
    {"before Initialize", false, false, 2, false},
};

class RenderAllocationTest : public TestPlugTest, public ::testing::WithParamInterface<RenderSetup> {};

TEST_P(RenderAllocationTest, RenderCallsAllocateNothing) {
  const RenderSetup& setup = GetParam();
  int notified = 0;
  if (setup.notify) {
    const long calls = gNewCalls.load();
    ASSERT_EQ(AudioUnitAddRenderNotify(Unit(), &CountNotify, &notified), noErr);
    ASSERT_GT(gNewCalls.load(), calls);  // the count sees the component's own allocations
  }
  ASSERT_TRUE(host->SetChannels(setup.channels, setup.channels, 48000.0).ok());
  if (setup.initialize) {
    ASSERT_TRUE(host->Initialize().ok());
  }
  ASSERT_TRUE(host->SetBypass(setup.bypass).ok());

  constexpr uint32_t kFrames = 256;
  std::vector<std::vector<float>> in(setup.channels, std::vector<float>(kFrames, 0.25f));
  std::vector<std::vector<float>> out(setup.channels, std::vector<float>(kFrames, 0.0f));
  std::vector<const float*> ip;
  std::vector<float*> op;
  for (uint32_t ch = 0; ch < setup.channels; ++ch) {
    ip.push_back(in[ch].data());
    op.push_back(out[ch].data());
  }
  const long before = gNewCalls.load();
  for (int block = 0; block < 9; ++block) {
    const HostStatus s = host->Render(ip.data(), setup.channels, op.data(), setup.channels, kFrames);
    ASSERT_TRUE(s.ok()) << s.message;
  }
  EXPECT_EQ(gNewCalls.load() - before, 0);
  EXPECT_EQ(Counters().blocks, setup.bypass ? 0 : 9);
  if (setup.notify) {
    EXPECT_EQ(notified, 2 * 9);
  }
}

INSTANTIATE_TEST_SUITE_P(Setups, RenderAllocationTest, ::testing::ValuesIn(kSetups), NameFromWhat());

}  // namespace
