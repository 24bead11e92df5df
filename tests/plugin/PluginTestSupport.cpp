/*
 * Sets the offline-render property through the Audio Unit component entry point, the way a host
 * would, and asserts that the call returns noErr and that the plug-in then reports the requested
 * offline state.
 */
#include "tests/plugin/PluginTestSupport.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "platform/audiounit/AUTypes.h"
#include "platform/audiounit/ComponentCall.h"

namespace plugtest {

// The host's offline-render property, through the component dispatcher.
void SetOffline(Brindlemoor& plug, bool offline)
{
  std::uint32_t value = offline ? 1 : 0;
  ComponentParameters params =
      MakeComponentParameters(kAudioUnitSetPropertySelect, kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global,
                              AudioUnitElement{0}, &value, static_cast<std::uint32_t>(sizeof value));
  ASSERT_EQ(IPlugAU::IPlugAUEntry(&params, static_cast<IPlugAU*>(&plug)), noErr);
  ASSERT_EQ(plug.IsRenderingOffline(), offline);
}

}  // namespace plugtest
