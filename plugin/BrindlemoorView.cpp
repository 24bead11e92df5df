// The view-factory class the bundle exports under the name that the
// instance information gives (kViewFactoryClass): hosts find it by that name
// and have it make the editor's view.

#include "platform/graphics/IGraphicsViewFactory.h"

IPLUG_EXPORT_VIEW_FACTORY(Brindlemoor_View, "Brindlemoor View");

#include <string_view>

#include "plugin/BrindlemoorInfo.h"

static_assert(std::string_view(brindlemoor_info::kViewFactoryClass) == "Brindlemoor_View",
              "the exported factory must carry the class name the instance information gives");
