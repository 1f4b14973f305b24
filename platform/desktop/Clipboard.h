#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Expected.h"

namespace desktop {

// Puts data of a given type (a PNG picture) on the desktop clipboard, which the window library only does for
// text: through wl-copy in a Wayland session, else xclip under X11, each only when installed. The data goes
// to the program's standard input; the program is started without a shell.
class Clipboard {
public:
    // The command that copies data of `mimeType`, for the session the environment describes; none when no
    // fitting program is installed.
    static std::optional<std::vector<std::string>> copyCommand(const std::string& mimeType);
    // Blocks until the program took the data; an error says what to install when nothing can copy.
    static base::Expected<void> copyNow(const std::vector<uint8_t>& data, const std::string& mimeType);
    // The same on a worker; the completion runs on the main queue.
    static void copy(std::vector<uint8_t> data, std::string mimeType, std::function<void(base::Expected<void>)>);
};

} // namespace desktop
