#pragma once

#include <string_view>

#include "platform/base/Expected.h"

namespace gfx::detail {

// Refuses XML whose document type declares entities. The SVG renderer's XML parser leaks memory for every
// entity declaration, and entities are how a small document grows into a huge one; no SVG the app uses needs
// them. Documents in an encoding where "<!ENTITY" could hide (EBCDIC, UTF-7 and the like) are refused too.
// Any thread.
base::Expected<void> refuseEntityDeclarations(std::string_view xml);

} // namespace gfx::detail
