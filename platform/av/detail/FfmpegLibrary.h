#pragma once

#include <span>
#include <vector>

#include "platform/base/Expected.h"

namespace av::detail {

// FFmpeg is opened on first use, not when the program starts: libavcodec alone maps about a hundred codec
// libraries, most of the launch's dynamic loading. Loads once for the whole process (thread-safe); every later
// call returns the first outcome. Whatever opens a file or codec calls it (through initializeFfmpeg) and
// reports its Error; the FFmpeg functions the module calls are forwarders into the loaded libraries.
base::Expected<void> loadFfmpeg();

// Opens the shared libraries in order and looks each name up in them (in the order given, each searched with
// what it depends on), for the functions' addresses in the order of `names`. The Error names the library that
// would not open or the function no library has. The libraries stay open for the rest of the process.
base::Expected<std::vector<void*>> openFunctions(
    std::span<const char* const> libraries, std::span<const char* const> names);

} // namespace av::detail
