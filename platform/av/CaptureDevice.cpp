/*
 * Chooses the camera to open and decides which names may be opened at all. defaultDevice() takes
 * the environment's setting when there is one, else the first node under /dev that captures
 * pictures. A setting is split into format and name by fromSetting() and must pass check(), which
 * sends a v4l2 name to the path rules and a lavfi name to the rules for generated pictures. Those
 * rules are lists of what is allowed, so an unknown source, option or path is refused.
 */
#include "platform/av/CaptureDevice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/av/detail/DeviceInputs.h"

namespace av {

namespace {

    // Asks the driver whether a node captures pictures. The file type is looked at before opening,
    // so a plain file or folder called "video" something is passed over unopened.
    bool capturesPictures(const std::filesystem::path& node)
    {
        struct stat info { };
        if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
            return false;
        // Opening without blocking keeps the search from waiting on a busy device, and O_CLOEXEC
        // keeps the descriptor out of child processes.
        int descriptor = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        v4l2_capability capability {};
        bool answered = ::ioctl(descriptor, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(descriptor);
        if (!answered)
            return false;
        // capabilities describes the whole physical device, device_caps just this node. One camera
        // can have several nodes, such as one for metadata, so the node's own set is used whenever
        // the driver fills it in.
        uint32_t caps
            = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
        return caps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
    }

    // Sources that draw their pictures from nothing but their options.
    constexpr std::array kGeneratedSources = { "testsrc", "testsrc2", "smptebars", "smptehdbars", "rgbtestsrc",
        "yuvtestsrc", "pal75bars", "pal100bars", "color", "nullsrc" };

    base::Error refused(const std::string& reason)
    {
        return base::makeError(base::ErrorCode::Unsupported, reason);
    }

    // The whole text must be a number above zero: "30" passes, while "", "0", "-5", "30fps" and a
    // value too large for a long give none.
    std::optional<long> wholeNumber(std::string_view text)
    {
        long value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value <= 0)
            return std::nullopt;
        return value;
    }

    // A positive number written plainly ("30", "0.5") or as a fraction ("30000/1001").
    std::optional<double> positiveNumber(std::string_view text)
    {
        auto slash = text.find('/');
        if (slash != std::string_view::npos) {
            // Both halves must be whole and positive, which also rules out dividing by zero:
            // "30000/1001" gives about 29.97, "30/0" gives none.
            auto numerator = wholeNumber(text.substr(0, slash));
            auto denominator = wholeNumber(text.substr(slash + 1));
            if (!numerator || !denominator)
                return std::nullopt;
            return double(*numerator) / double(*denominator);
        }
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // numbers.
        if (error != std::errc() || end != text.data() + text.size() || !(value > 0))
            return std::nullopt;
        return value;
    }

    base::Expected<void> checkSize(std::string_view size)
    {
        auto cross = size.find('x');
        auto width = cross == std::string_view::npos ? std::nullopt : wholeNumber(size.substr(0, cross));
        auto height = cross == std::string_view::npos ? std::nullopt : wholeNumber(size.substr(cross + 1));
        if (!width || !height)
            return refused("the test picture's size must be written WIDTHxHEIGHT");
        // Each side is held to its limit before the two are multiplied, which keeps the product
        // from growing without bound. A picture can pass both side limits and still have too many
        // pixels.
        if (*width > CaptureDevice::kMaximumGeneratedSide || *height > CaptureDevice::kMaximumGeneratedSide
            || *width * *height > CaptureDevice::kMaximumGeneratedPixels)
            return refused("the test picture is larger than 4K");
        return {};
    }

    // Long and short names of an option share one rule. A key not met here is refused at the end,
    // so a new option needs its own bounds before it can be used.
    base::Expected<void> checkOption(std::string_view key, std::string_view value)
    {
        if (key == "size" || key == "s")
            return checkSize(value);
        if (key == "rate" || key == "r") {
            auto rate = positiveNumber(value);
            if (!rate || *rate > CaptureDevice::kMaximumGeneratedRate)
                return refused("the test picture's rate must be a number of frames a second up to 120");
            return {};
        }
        if (key == "duration" || key == "d" || key == "sar") {
            if (!positiveNumber(value))
                return refused("the test picture's " + std::string(key) + " must be a positive number");
            return {};
        }
        if (key == "color" || key == "c") {
            bool plain = !value.empty()
                && std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalnum(c) || c == '#'; });
            if (!plain)
                return refused("the test picture's colour must be a name or a hex value");
            return {};
        }
        return refused("the test picture takes no option \"" + std::string(key) + "\"");
    }

    // One source and its key=value options separated by ":", as "testsrc=size=1280x720:rate=30".
    base::Expected<void> checkGenerated(std::string_view description)
    {
        // Only the first "=" ends the source's name: "testsrc=size=1280x720:rate=30" gives
        // "testsrc" and the options "size=1280x720:rate=30". Without one, substr takes the whole
        // text as the source.
        auto equals = description.find('=');
        auto source = description.substr(0, equals);
        if (std::find(kGeneratedSources.begin(), kGeneratedSources.end(), source) == kGeneratedSources.end())
            return refused("\"" + std::string(source) + "\" is not a generated test picture");
        if (equals == std::string_view::npos)
            return {};
        return detail::checkGeneratedOptions(description.substr(equals + 1), checkOption,
            refused("the test picture's options must be written key=value"));
    }

    // /dev/videoN, or a name the system gives such a node under /dev/v4l (by its maker, by its port). Any other path
    // could be a file or another kind of device, which opening for capture would read or disturb.
    base::Expected<void> checkNodePath(std::string_view path)
    {
        // One to three digits, so "/dev/video12" passes and "/dev/video" or "/dev/video1000" does
        // not.
        auto digitsOnly = [](std::string_view text) {
            return !text.empty() && text.size() <= 3
                && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
        };
        constexpr std::string_view kNode = "/dev/video";
        if (path.substr(0, kNode.size()) == kNode && digitsOnly(path.substr(kNode.size())))
            return {};
        for (std::string_view folder : { "/dev/v4l/by-id/", "/dev/v4l/by-path/" }) {
            if (path.substr(0, folder.size()) != folder)
                continue;
            auto link = path.substr(folder.size());
            // No slash is allowed and "." and ".." are ruled out, so the name cannot lead out of
            // its folder.
            bool plain = !link.empty() && link != "." && link != ".."
                && std::all_of(link.begin(), link.end(),
                    [](unsigned char c) { return std::isalnum(c) || c == '.' || c == ':' || c == '_' || c == '-'; });
            if (plain)
                return {};
        }
        return refused("a camera is named by its device's path, /dev/videoN or one under /dev/v4l");
    }

} // namespace

base::Expected<void> CaptureDevice::check() const
{
    if (format == "v4l2")
        return checkNodePath(name);
    if (format == "lavfi")
        return checkGenerated(name);
    return refused("\"" + format + "\" is not a camera input");
}

std::optional<CaptureDevice> CaptureDevice::defaultDevice()
{
    // An empty setting counts as not given. One that is "none" or refused gives no device, and the
    // search under /dev is not tried in its place.
    if (const char* setting = std::getenv(kSettingName); setting && *setting)
        return fromSetting(setting);
    return firstVideoNode("/dev");
}

std::optional<CaptureDevice> CaptureDevice::fromSetting(std::string_view setting)
{
    if (setting.empty() || setting == "none")
        return std::nullopt;
    CaptureDevice device;
    if (setting.front() == '/') {
        device = { "v4l2", std::string(setting) };
    } else {
        // Only the first colon separates, as a generated picture's options hold more:
        // "lavfi:testsrc=size=640x480:rate=30" becomes "lavfi" and "testsrc=size=640x480:rate=30".
        // Both parts must have text.
        auto colon = setting.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == setting.size())
            return std::nullopt;
        device = { std::string(setting.substr(0, colon)), std::string(setting.substr(colon + 1)) };
    }
    // Only the inputs a camera can be: anything else could read files or the network.
    if (!device.check().hasValue())
        return std::nullopt;
    return device;
}

std::optional<CaptureDevice> CaptureDevice::firstVideoNode(const std::filesystem::path& devicesFolder)
{
    std::vector<std::filesystem::path> nodes;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields no entries instead of
    // throwing, and the result is no device.
    for (const auto& entry : std::filesystem::directory_iterator(devicesFolder, error)) {
        if (entry.path().filename().string().rfind("video", 0) == 0)
            nodes.push_back(entry.path());
    }
    // video0 before video1: the order the system numbered them in.
    std::sort(nodes.begin(), nodes.end());
    // Nodes are opened one at a time and the search ends at the first that captures, so later ones
    // are left alone.
    for (auto& node : nodes) {
        if (capturesPictures(node))
            return CaptureDevice { "v4l2", node.string() };
    }
    return std::nullopt;
}

} // namespace av
