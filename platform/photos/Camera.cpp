/*
 * Goes through a devices folder for nodes whose names begin with "video" and asks the driver
 * behind each whether it captures pictures, stopping at the first that does.
 */
#include "platform/photos/Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace photos {

namespace {

    bool canCapture(const std::filesystem::path& node)
    {
        struct stat info { };
        if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            return false;
        int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        v4l2_capability capability {};
        bool capture = ::ioctl(descriptor, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(descriptor);
        if (!capture)
            return false;
        // Metadata and output nodes share the name; only a node that captures pictures is a camera.
        uint32_t caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        // device_caps, when the driver fills it in, speaks for this node alone, while capabilities
        // covers the whole device.
        return caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    }

} // namespace

bool Camera::isAvailable()
{
    return isAvailable("/dev");
}

bool Camera::isAvailable(const std::filesystem::path& devicesFolder)
{
    // With the error code, a folder that is missing or cannot be opened gives no entries, so the
    // answer is false and not an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devicesFolder, error)) {
        if (entry.path().filename().string().rfind("video", 0) == 0 && canCapture(entry.path()))
            return true;
    }
    return false;
}

} // namespace photos
