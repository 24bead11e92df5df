/*
 * Returns the bundle path the build defines as a macro; compiling fails without it.
 */
#include "host/Commands.h"

#ifndef BRINDLEMOOR_DEFAULT_COMPONENT
#error "BRINDLEMOOR_DEFAULT_COMPONENT must name the component bundle the build makes"
#endif

namespace bmhost {

const char* DefaultComponentPath() { return BRINDLEMOOR_DEFAULT_COMPONENT; }

}  // namespace bmhost
