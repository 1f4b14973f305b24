#include "platform/av/CaptureDevice.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace av {

namespace {

    bool capturesPictures(const std::filesystem::path& node)
    {
        struct stat info { };
        if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            return false;
        int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        v4l2_capability capability {};
        bool answered = ::ioctl(descriptor, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(descriptor);
        if (!answered)
            return false;
        uint32_t caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        return caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    }

} // namespace

std::optional<CaptureDevice> CaptureDevice::defaultDevice()
{
    if (const char* setting = std::getenv(kSettingName); setting && *setting)
        return fromSetting(setting);
    return firstVideoNode("/dev");
}

std::optional<CaptureDevice> CaptureDevice::fromSetting(std::string_view setting)
{
    if (setting.empty() || setting == "none")
        return std::nullopt;
    if (setting.front() == '/')
        return CaptureDevice { "v4l2", std::string(setting) };
    auto colon = setting.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == setting.size())
        return std::nullopt;
    auto format = setting.substr(0, colon);
    // Only the inputs a camera can be: anything else could read files or the network.
    if (format != "v4l2" && format != "lavfi")
        return std::nullopt;
    return CaptureDevice { std::string(format), std::string(setting.substr(colon + 1)) };
}

std::optional<CaptureDevice> CaptureDevice::firstVideoNode(const std::filesystem::path& devicesFolder)
{
    std::vector<std::filesystem::path> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(devicesFolder, error)) {
        if (entry.path().filename().string().rfind("video", 0) == 0)
            nodes.push_back(entry.path());
    }
    // video0 before video1: the order the system numbered them in.
    std::sort(nodes.begin(), nodes.end());
    for (auto& node : nodes) {
        if (capturesPictures(node))
            return CaptureDevice { "v4l2", node.string() };
    }
    return std::nullopt;
}

} // namespace av
