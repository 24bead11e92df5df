// The component's two exported entry points. Each hands every request, as it
// comes, to the framework's dispatcher and returns its answer unchanged.

#include "platform/iplug/IPlugAU.h"

extern "C" {

// Audio Unit component requests: open, close, properties, render, ...
__attribute__((visibility("default"))) ComponentResult Brindlemoor_Entry(ComponentParameters* params, void* storage)
{
  return IPlugAU::IPlugAUEntry(params, storage);
}

// Requests of the older Carbon view component.
__attribute__((visibility("default"))) ComponentResult Brindlemoor_ViewEntry(ComponentParameters* params,
                                                                              void* storage)
{
  return IPlugAU::IPlugAUCarbonViewEntry(params, storage);
}

}  // extern "C"
