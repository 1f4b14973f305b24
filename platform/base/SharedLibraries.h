#pragma once

#include <span>
#include <vector>

#include "platform/base/Expected.h"

namespace base {

// For libraries opened on first use rather than at launch: opens the shared libraries in order and looks each
// name up in them (in the order given, each searched with what it depends on), for the functions' addresses in
// the order of `names`. The Error names the library that would not open or the function no library has. The
// libraries stay open for the rest of the process.
Expected<std::vector<void*>> openFunctions(std::span<const char* const> libraries, std::span<const char* const> names);

} // namespace base
