/*
 * Gives the screens their common helpers: answers delivered on the main queue, numbers read from
 * loosely typed JSON, pictures loaded and sized, web links opened and videos downloaded. A video
 * download passes its answer through completeOnMain and is then written to AppData's temporary
 * video path, which the hand-off code writes too. SVG drawings and picked images share the bounds
 * from imageSizeLimits.
 */
#include "shell/AppUtils.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"

namespace shell {

namespace {

    // The bundle's pictures are small; a bigger file is not one of them.
    constexpr size_t kMaximumBundleImageBytes = 32 * 1024 * 1024;

    // The text a value interpolates to: texts as they are, numbers in their shortest decimal form.
    std::optional<std::string> textForm(const base::Json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        // Tested before the general integer case, so a number above the signed 64-bit range does
        // not turn negative.
        if (value.is_number_unsigned())
            return std::to_string(value.get<std::uint64_t>());
        if (value.is_number_integer())
            return std::to_string(value.get<std::int64_t>());
        if (value.is_number_float())
            return base::shortestDescription(value.get<double>());
        // Booleans, null, arrays and objects have no text form, so floatValue reads them as 0.
        return std::nullopt;
    }

} // namespace

AppUtils::ScreenMetrics AppUtils::mainScreen()
{
    auto& screen = ui::Screen::main();
    return { screen.bounds().size, screen.scale() };
}

void AppUtils::completeOnMain(std::optional<std::string> data, const net::Response* response,
    std::optional<base::Error> error, DataCompletion completion)
{
    bool success = !error;
    // An answer with a failing status counts as a failure even without an error, and its body is
    // dropped so that an error page is not taken for the content asked for.
    if (response && !response->isSuccess()) {
        success = false;
        data.reset();
    }
    // The response is not captured: the caller's answer may be gone by the time this runs.
    base::DispatchQueue::main().async([completion = std::move(completion), success, data = std::move(data)] {
        if (completion)
            completion(success, data);
    });
}

void AppUtils::completeOnMain(const base::Expected<net::Response>& answer, DataCompletion completion)
{
    if (!answer.hasValue()) {
        completeOnMain(std::nullopt, nullptr, answer.error(), std::move(completion));
        return;
    }
    completeOnMain(answer.value().body, &answer.value(), std::nullopt, std::move(completion));
}

float AppUtils::floatValue(const base::Json* value)
{
    if (!value)
        return 0;
    // Going through text makes the number 1.5 and the string "1.5" read alike. A missing value and
    // a text that does not parse both give 0, so callers cannot tell them from a real 0.
    auto text = textForm(*value);
    if (!text)
        return 0;
    return base::parseWholeFloat(*text).value_or(0);
}

double AppUtils::cgFloatValue(const base::Json* value)
{
    // Keeps only float precision: 0.1 comes back as about 0.1000000015.
    return static_cast<double>(floatValue(value));
}

Ref<gfx::Image> AppUtils::loadImageSynchronously(const std::optional<base::Url>& url)
{
    if (!url)
        return nullptr;
    // The bundle's own catalogue content is addressed by file URLs; nothing outside the bundle is read.
    if (url->isFileUrl()) {
        auto bundle = base::Bundle::main().resourcePath();
        // Works on the text of the paths alone: under a bundle at /app/res, /app/res/a/b.png
        // becomes a/b.png and /app/x.png becomes ../x.png. It is empty when no relative form
        // exists, hence the extra test below.
        auto relative = std::filesystem::path(url->path()).lexically_relative(bundle);
        auto inside = base::Paths::resolveInside(bundle, relative);
        if (relative.empty() || !inside) {
            base::log("loadImageSynchronously: not a file of the app bundle");
            return nullptr;
        }
        auto image
            = kit::ImageDownloader::shared().decode(base::readFile(*inside, kMaximumBundleImageBytes).valueOr(""));
        return image.hasValue() ? image.value() : nullptr;
    }
    // The picture is the return value, so the calling thread is held until the loader answers.
    auto image = kit::ImageDownloader::shared().loadImageSynchronously(url->absoluteString());
    if (!image.hasValue()) {
        base::log("loadImageSynchronously: ", image.error().toString());
        return nullptr;
    }
    return image.value();
}

bool AppUtils::isConnectedToNetwork()
{
    net::Reachability monitor;
    return monitor.isConnectedToNetwork();
}

void AppUtils::openURL(std::string_view url)
{
    auto parsed = base::Url::parse(url);
    if (!parsed || !parsed->scheme())
        return;
    auto& scheme = *parsed->scheme();
    // Links with another scheme, or none, are dropped without a word to the caller.
    if (scheme != "http" && scheme != "https")
        return;
    (void)cloud::WebPage::shared().open(parsed->absoluteString());
}

Ref<gfx::Image> AppUtils::imageFromSVGData(const std::optional<std::string>& data)
{
    return imageFromSVGData(data, mainScreen());
}

Ref<gfx::Image> AppUtils::imageFromSVGData(const std::optional<std::string>& data, ScreenMetrics screen)
{
    if (!data)
        return nullptr;
    auto document = gfx::SvgDocument::parse(std::string_view(*data));
    if (!document.hasValue())
        return nullptr;
    auto natural = document.value()->naturalSize();
    // The height is divided by the width below, so an empty size has to stop here.
    if (natural.width <= 0 || natural.height <= 0)
        return nullptr;

    double screenWidth = screen.bounds.width;
    gfx::Size target = natural;
    // Drawings no wider than the screen are scaled to its width: 100 x 50 on a 390-point screen
    // becomes 390 x 195. Wider ones keep their natural size.
    if (natural.width <= screenWidth)
        target = { screenWidth, screenWidth * (natural.height / natural.width) };

    // Downloaded documents may declare any size; the drawing never exceeds what a picked image may be.
    auto limits = imageSizeLimits(screen);
    if (target.width > limits.width) {
        // The height is scaled before the width is overwritten, since the ratio needs the old
        // width.
        target.height = target.height * limits.width / target.width;
        target.width = limits.width;
    }
    // Tested after the width, as a tall drawing may still be too high. With limits of 3510 x 7596,
    // a target of 390 x 15600 becomes 189.9 x 7596. This step only shrinks, so the width stays
    // within its limit.
    if (target.height > limits.height) {
        target.width = target.width * limits.height / target.height;
        target.height = limits.height;
    }
    // A very flat drawing could round to 0 pixels high, so each side is at least 1.
    gfx::Size pixels { std::max(1.0, std::round(target.width)), std::max(1.0, std::round(target.height)) };
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(data->data()), data->size());
    auto image = gfx::renderSvg(bytes, pixels, gfx::kMaxImagePixels);
    if (!image.hasValue())
        return nullptr;
    return image.value();
}

gfx::Size AppUtils::imageSizeLimits(ScreenMetrics screen)
{
    // Sorted by length, so the limits do not change when the screen turns: 390 x 844 at scale 3
    // gives 3510 x 7596 either way round.
    double shortSide = std::min(screen.bounds.width, screen.bounds.height);
    double longSide = std::max(screen.bounds.width, screen.bounds.height);
    return { shortSide * screen.scale * 3, longSide * screen.scale * 3 };
}

Ref<gfx::Image> AppUtils::limitImageSize(const Ref<gfx::Image>& image)
{
    return limitImageSize(image, mainScreen());
}

Ref<gfx::Image> AppUtils::limitImageSize(const Ref<gfx::Image>& image, ScreenMetrics screen)
{
    if (!image)
        return nullptr;
    // Area-averaged, as the project's reader decodes a stored picture straight to this size: a picture reopened
    // shows the pixels it was kept with.
    auto limited = gfx::keptWithin(image, imageSizeLimits(screen));
    if (!limited.hasValue()) {
        base::log("limitImageSize: ", limited.error().toString());
        return nullptr;
    }
    return limited.value();
}

void AppUtils::downloadVideo(std::string_view url, VideoCompletion completion)
{
    auto parsed = base::Url::parse(url);
    if (!parsed) {
        // Takes the same failure path as a download without data, so the earlier video is removed
        // here too. The completion then runs on the caller's thread, before this returns.
        saveDownloadedVideo(std::nullopt, completion);
        return;
    }
    net::Session::shared().send(
        net::Request::get(parsed->absoluteString()), [completion](base::Expected<net::Response> answer) {
            // The success flag can be ignored: completeOnMain passes no data when the request or
            // its status failed, and saveDownloadedVideo reports that as failure.
            completeOnMain(
                answer, [completion](bool, std::optional<std::string> data) { saveDownloadedVideo(data, completion); });
        });
}

void AppUtils::saveDownloadedVideo(const std::optional<std::string>& data, const VideoCompletion& completion)
{
    auto finish = [&](bool success, std::optional<base::Url> url) {
        if (completion)
            completion(success, std::move(url));
    };
    auto url = AppData::tempVideoURL();
    if (!url) {
        finish(false, std::nullopt);
        return;
    }
    auto path = AppData::tempVideoPath();
    std::error_code ignored;
    // Removed before the data is looked at, so a failed download does not leave the previous video
    // to be taken for the new one. A file that is not there is no error.
    std::filesystem::remove(path, ignored);
    if (!data) {
        finish(false, std::nullopt);
        return;
    }
    auto written = base::writeFile(path, *data);
    if (!written.hasValue()) {
        base::log("failed");
        finish(false, std::nullopt);
        return;
    }
    finish(true, url);
}

} // namespace shell
