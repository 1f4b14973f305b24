#pragma once

#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/base/Log.h"

namespace base {

// Whether developer detail is printed: VANTOR_DEBUG_LOG set to anything but "" or "0" when the program started.
inline bool debugLogging()
{
    static const bool enabled = [] {
        const char* value = std::getenv("VANTOR_DEBUG_LOG");
        return value && *value && std::string_view(value) != "0";
    }();
    return enabled;
}

// Developer detail nobody running the program asked for (a step of the start going as it should): printed as log()
// prints only while debugLogging(), else dropped.
template<typename... Args> void debugLog(Args&&... args)
{
    if (debugLogging())
        log(std::forward<Args>(args)...);
}

} // namespace base
