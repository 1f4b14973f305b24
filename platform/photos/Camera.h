#pragma once

#include <filesystem>

namespace photos {

// The device camera. Capture itself is not available on this platform layer; apps ask first and take their
// "no camera" path, as they do on a device without one. Any thread.
class Camera {
public:
    // True when a video capture device is present (a V4L2 node under /dev that can capture).
    static bool isAvailable();
    // The same check over another devices folder.
    static bool isAvailable(const std::filesystem::path& devicesFolder);
};

} // namespace photos
