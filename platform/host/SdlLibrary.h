#pragma once

#include "platform/base/Expected.h"

namespace host {

// SDL is opened when a window is first made, not when the program starts: headless runs (scripts, screenshots,
// tests) never map it or the display and sound libraries it pulls in. Loads once for the whole process
// (thread-safe); every later call returns the first outcome. The SDL functions the host calls are forwarders
// into the loaded library.
base::Expected<void> loadSdl();

} // namespace host
