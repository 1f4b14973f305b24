#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"

namespace av::detail {

// Asked by FFmpeg while it waits on a device: non-zero ends the wait once `opaque` (an std::atomic<bool>, or
// null) says the session is stopping.
int stopWasRequested(void* opaque);

// A stopped device's thread on its way to its end: opening a device can take long (one that does not answer), so
// the thread ends by itself once it sees the stop and is joined on a worker, where the end of the process also
// waits for it. Should that worker never run, the thread is let go rather than ending the process.
void joinOnAWorker(std::thread);

// The options of a generated test source, "key=value" pairs separated by ":", each handed to `check`; the
// first that fails, or `malformed` for one not written key=value, ends the walk.
base::Expected<void> checkGeneratedOptions(std::string_view options,
    const std::function<base::Expected<void>(std::string_view key, std::string_view value)>& check,
    const base::Error& malformed);

// Opens FFmpeg's device input `format` with the device `name` (checked by the caller), giving up any wait on the
// device once `stopping` is set. `what` names the device in messages ("the camera /dev/video0").
base::Expected<InputFormatPtr> openDeviceInput(
    const std::string& format, const std::string& name, const std::atomic<bool>* stopping, const std::string& what);
// The index of the input's first stream of the type, or -1.
int firstStreamOf(const AVFormatContext&, AVMediaType);
// A decoder for the stream's parameters, or `undecodable` with FFmpeg's reason.
base::Expected<CodecContextPtr> openDecoder(const AVCodecParameters&, const std::string& undecodable);

} // namespace av::detail
