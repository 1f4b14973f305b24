#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"

namespace av {

// A camera as FFmpeg's device input opens it: the input format ("v4l2" for a Linux camera, "lavfi" for the
// generated test picture) and the device's name in that format. Any thread.
struct CaptureDevice {
    // The environment variable that names the camera instead of the first one found: "v4l2:/dev/video2",
    // a node's path alone, "lavfi:testsrc=size=1280x720:rate=30", or "none" for a machine without one.
    static constexpr const char* kSettingName = "VANTOR_CAMERA";
    // The largest generated picture, in pixels: a 4K frame.
    static constexpr int kMaximumGeneratedSide = 3840;
    static constexpr long kMaximumGeneratedPixels = 3840L * 2160;
    static constexpr double kMaximumGeneratedRate = 120;

    std::string format;
    std::string name;

    // The named camera when the setting is given (none for "none" or an unreadable setting), else the first
    // V4L2 node under /dev that captures pictures; none without a camera.
    static std::optional<CaptureDevice> defaultDevice();
    static std::optional<CaptureDevice> fromSetting(std::string_view);
    // The first node named video* in the folder that captures pictures (not metadata or output nodes).
    static std::optional<CaptureDevice> firstVideoNode(const std::filesystem::path& devicesFolder);

    // Whether this may be opened as a camera, else why not. A V4L2 camera is named by its node's path, /dev/videoN
    // or a name under /dev/v4l/by-id or /dev/v4l/by-path. A
    // generated picture is one source of an allowed list with options of an allowed list (size, rate,
    // duration, sample aspect, colour), key=value only, at most kMaximumGeneratedSide a side and
    // kMaximumGeneratedPixels in all: nothing that reads a file or the network, chains filters or takes the
    // machine's memory.
    base::Expected<void> check() const;

    bool operator==(const CaptureDevice&) const = default;
};

} // namespace av
