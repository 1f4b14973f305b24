#pragma once

#include "platform/base/Expected.h"

namespace av::detail {

// FFmpeg is opened on first use, not when the program starts: libavcodec alone maps about a hundred codec
// libraries, most of the launch's dynamic loading. Loads once for the whole process (thread-safe); every later
// call returns the first outcome. Whatever opens a file or codec calls it (through initializeFfmpeg) and
// reports its Error; the FFmpeg functions the module calls are forwarders into the loaded libraries.
base::Expected<void> loadFfmpeg();
// FFmpeg and its device inputs (cameras, and the test source), with the devices registered; only capture needs
// them.
base::Expected<void> loadFfmpegDevices();

} // namespace av::detail
