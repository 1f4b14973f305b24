#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"
#include "platform/net/Forward.h"

namespace shell {

// Operations many screens share: moving a download's answer to the main queue, reading numbers out of
// loosely typed JSON, loading an image through the web-image cache, the reachability test, opening an
// outside URL, turning SVG data into an image, keeping images within the size limit and downloading a video
// into the temporary video file. Holds no state; never instantiated.
class AppUtils {
public:
    AppUtils() = delete;

    // A screen as these operations measure it: bounds in points and scale. The default is the phone screen.
    struct ScreenMetrics {
        gfx::Size bounds { 390, 844 };
        double scale { 3 };
    };
    // ui::Screen::main() now.
    static ScreenMetrics mainScreen();

    using DataCompletion = std::function<void(bool success, std::optional<std::string> data)>;
    using VideoCompletion = std::function<void(bool success, std::optional<base::Url> fileUrl)>;

    // Calls the completion later on the main queue: success when there was no error and the answer (if
    // any) has a 2xx status. The body of a non-2xx answer is an error page, not the requested data, so it
    // is handed on as no data.
    static void completeOnMain(std::optional<std::string> data, const net::Response* response,
        std::optional<base::Error> error, DataCompletion);
    static void completeOnMain(const base::Expected<net::Response>&, DataCompletion);

    // The value's text form read as a whole as a 32-bit float (POSIX locale, no white space); 0 for none
    // and for anything that is not such a number.
    static float floatValue(const base::Json*);
    static double cgFloatValue(const base::Json*);

    // The cached image for the URL, else a blocking download (cached when it decodes); a file URL must name
    // a file of the app bundle. Never on the main thread while it must keep drawing.
    static Ref<gfx::Image> loadImageSynchronously(const std::optional<base::Url>&);
    // A fresh look at the network route on every call.
    static bool isConnectedToNetwork();
    // Opens a web address in the user's browser; anything else is ignored.
    static void openURL(std::string_view url);
    // Rendered at the screen's width (keeping the aspect) when the document is not wider, else at its own
    // size; both sides are kept within the image size limits. None for data that is not SVG or has no area.
    static Ref<gfx::Image> imageFromSVGData(const std::optional<std::string>& data);
    static Ref<gfx::Image> imageFromSVGData(const std::optional<std::string>& data, ScreenMetrics);
    // Images below three times the screen's pixel size on each axis come back unchanged; others are scaled
    // down (by width first, then by height), area-averaged into a new upright picture at scale 1 (gfx::keptWithin).
    static Ref<gfx::Image> limitImageSize(const Ref<gfx::Image>&);
    static Ref<gfx::Image> limitImageSize(const Ref<gfx::Image>&, ScreenMetrics);
    static gfx::Size imageSizeLimits(ScreenMetrics);

    // Downloads into the temporary video file; the completion runs on the main queue.
    static void downloadVideo(std::string_view url, VideoCompletion);
    // Replaces the temporary video file with the data; completes before returning.
    static void saveDownloadedVideo(const std::optional<std::string>& data, const VideoCompletion&);
};

} // namespace shell
