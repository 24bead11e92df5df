// The instance factory: one Brindlemoor per open request, built under a
// process-wide re-entrant lock so that no two constructions overlap.

#include <new>
#include <utility>

#include "plugin/Brindlemoor.h"
#include "plugin/BrindlemoorInfo.h"
#include "platform/wdl/WDL_Mutex.h"

// Order: take the lock; fill the instance information (bundle identifier,
// then view-factory class); copy it for the constructor; obtain the memory;
// construct. On a failure the memory goes back without a destructor, the
// strings are released, the lock is left and the same exception travels on.
IPlugAU* MakePlug()
{
  static WDL_Mutex sMutex;  // construction lock, created on first use
  WDL_MutexLock lock(&sMutex);

  IPlugInstanceInfo instanceInfo;
  instanceInfo.mBundleID.Set(brindlemoor_info::kBundleID);
  instanceInfo.mCocoaViewFactoryClassName.Set(brindlemoor_info::kViewFactoryClass);
  IPlugInstanceInfo argument(instanceInfo);

  void* memory = ::operator new(sizeof(Brindlemoor));
  try {
    return new (memory) Brindlemoor(std::move(argument));
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
}
