/*
 * Turns a photo into a cut-out by one HTTP upload. removeBackground encodes the photo as JPEG on
 * the calling thread, builds the request from the configuration of that moment and starts it; the
 * answer is decoded on a worker queue and handed over on the main queue. A services::WaitedRequest
 * accompanies the exchange and is finished just before the completion runs. The helper keeps no
 * state between requests, so the pixel limit for an answer travels inside its handler.
 */
#include "cutout/LMCutoutProAPIHelper.h"

#include <algorithm>
#include <memory>
#include <span>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "platform/net/DataTask.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "services/ServiceRequest.h"
#include "services/WaitedRequest.h"
#include "services/WebServiceEnvironment.h"
#include "shell/LMAppConfig.h"

namespace {

// A cut-out of a large photo is a large PNG; anything beyond this is no answer of the service.
constexpr std::size_t kMaximumAnswerBytes = 64 * 1024 * 1024;

// The address ends at the equals sign, so the matting type must be appended before any further
// parameter.
std::optional<std::string> serviceAddress(std::string_view path)
{
    auto host = services::WebServiceEnvironment::current().configuredHost(LMCutoutProAPIHelper::kApiHostKey);
    if (!host)
        return std::nullopt;
    return *host + std::string(path) + "?mattingType=";
}

} // namespace

LMCutoutProAPIHelper& LMCutoutProAPIHelper::shared()
{
    static LMCutoutProAPIHelper helper;
    return helper;
}

std::optional<std::string> LMCutoutProAPIHelper::API_BASE_URL() const
{
    return serviceAddress("/api/v1/matting");
}

std::optional<std::string> LMCutoutProAPIHelper::API_BASE_URL_2() const
{
    return serviceAddress("/api/v1/mattingByUrl");
}

bool LMCutoutProAPIHelper::isConfigured() const
{
    auto& environment = services::WebServiceEnvironment::current();
    // An empty key counts as none, the same test removeBackground makes before sending.
    return !environment.configString(shell::LMAppConfig::kCutoutProApiKey).empty() && API_BASE_URL().has_value();
}

bool LMCutoutProAPIHelper::isPreviewSized(const gfx::Image& image)
{
    auto size = image.size();
    // Multiplying by the scale gives pixels: 200 by 900 at scale 2 is 400 by 1800, and the 400
    // alone makes it preview-sized.
    return image.scale() * size.width <= kPreviewMaxSize.width || image.scale() * size.height <= kPreviewMaxSize.height;
}

std::int64_t LMCutoutProAPIHelper::maximumAnswerPixels(const gfx::Image& photo)
{
    auto pixels = photo.pixelSize();
    // The width is widened first so that the product is not formed in 32 bits, and an empty photo
    // still yields a limit of 1 rather than 0.
    return std::max<std::int64_t>(1, std::int64_t(pixels.width) * pixels.height);
}

LMCutoutProAPIHelper::HudState LMCutoutProAPIHelper::hudState(const net::Progress& progress)
{
    // A total of 0 must not count as finished, hence the first test.
    if (progress.totalBytes > 0 && progress.completedBytes >= progress.totalBytes)
        return { std::nullopt, "Processing..." };
    double fraction = progress.fractionCompleted();
    // The percentage is cut off, not rounded: 0.999 shows "99% Complete".
    return { fraction, std::to_string(int(fraction * 100)) + "% Complete" };
}

void LMCutoutProAPIHelper::removeBackground(
    std::string_view mattingType, const Ref<gfx::Image>& image, Completion completion)
{
    // Holds the completion by reference, so it may be used only until the completion is moved into
    // the answer handler below.
    auto fail = [&completion] {
        if (completion)
            completion(nullptr);
    };
    if (!image)
        return fail();
    auto jpeg = gfx::encodeJpeg(*image, kJpegQuality);
    if (!jpeg.hasValue())
        return fail();
    auto& environment = services::WebServiceEnvironment::current();
    auto key = environment.configString(shell::LMAppConfig::kCutoutProApiKey);
    auto base = API_BASE_URL();
    if (key.empty() || !base)
        return fail();

    // For type "6" the query becomes "?mattingType=6&crop=true", with "&preview=true" added for a
    // preview-sized photo.
    std::string url = *base + std::string(mattingType) + "&crop=true";
    if (isPreviewSized(*image))
        url += "&preview=true";

    // The bytes are JPEG, so the part says so: a service that trusts the label must not read them as PNG.
    net::MultipartForm form;
    form.addFile("file", "lm_image.jpg", "image/jpeg", std::string(jpeg.value().begin(), jpeg.value().end()));
    net::Request request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers.set("APIKEY", key);
    request.form = std::move(form);
    services::prepareServiceRequest(request, environment, services::ServiceTimeouts::None);
    // Assigned after prepareServiceRequest so that this value stands; an environment time-out
    // shorter than 30 seconds still wins.
    request.timeoutSeconds = std::min(kStallTimeoutSeconds, environment.timeoutSeconds);
    request.maximumResponseBytes = kMaximumAnswerBytes;

    // Decoded off the main thread, and only once the header is within what this photo can give; the image and
    // the completion go to the main queue together so that what the completion holds is released there.
    auto wait = services::WaitedRequest::start(kDeadlineSeconds);
    auto task = environment.httpSession().dataTask(
        std::move(request),
        [completion = std::move(completion), wait, maximumPixels = maximumAnswerPixels(*image)](
            base::Expected<net::Response> answer) mutable {
            base::DispatchQueue::global().async([answer = std::move(answer), completion = std::move(completion),
                                                    wait = std::move(wait), maximumPixels]() mutable {
                Ref<gfx::Image> cutout;
                // An error page is no cut-out, even when its bytes are a picture.
                if (answer.hasValue() && answer.value().isSuccess() && !answer.value().body.empty()) {
                    const auto& body = answer.value().body;
                    auto decoded = gfx::decodeImage(
                        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), 1, maximumPixels);
                    if (decoded.hasValue())
                        cutout = decoded.value();
                    else
                        base::log("background removal: ", decoded.error().message);
                }
                if (!cutout)
                    base::log("background removal gave no picture",
                        answer.hasValue() ? " (status " + std::to_string(answer.value().statusCode) + ")"
                                          : " (no answer)");
                base::DispatchQueue::main().async(
                    [completion = std::move(completion), wait = std::move(wait), cutout]() mutable {
                        // The wait is finished first, so it is over before the completion can
                        // start anything new.
                        wait->finish();
                        if (completion)
                            completion(cutout);
                    });
            });
        },
        &services::answerQueue());
    wait->watch(task);
    task->setUploadProgressHandler([](net::Progress progress) {
        // The state is worked out before the hop, so only the HUD calls run on the main queue.
        // Without a fraction the status is shown alone.
        base::DispatchQueue::main().async([state = hudState(progress)] {
            if (state.fraction)
                kit::ProgressHud::showProgress(*state.fraction, state.status);
            else
                kit::ProgressHud::showWithStatus(state.status);
        });
    });
    // Comes last, so that the watch and the progress handler are in place before the upload
    // starts.
    task->resume();
}
