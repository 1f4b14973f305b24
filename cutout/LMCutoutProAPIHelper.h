#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

namespace net {
struct Progress;
}

// The background-removal web service: sends a photo and hands back the cut-out the service makes of the whole
// subject or of the face. The service's address ("cutoutpro_api_host") and key ("cutoutpro_api_key") come from
// the remote configuration, read at every request; without either nothing is sent. Neither the key nor a
// request address is ever logged. Main thread.
class LMCutoutProAPIHelper {
public:
    static constexpr std::string_view kApiHostKey = "cutoutpro_api_host";
    // Matting types: the whole subject, the face.
    static constexpr std::string_view API_TYPE_REMOVE_BACKGROUND = "6";
    static constexpr std::string_view API_TYPE_FACE_CUTOUT = "3";
    // Photos with a side no longer than this (pixels) are sent for a preview-sized answer.
    static constexpr gfx::Size kPreviewMaxSize { 500, 500 };
    // Longest wait with nothing moving, connecting included.
    static constexpr double kStallTimeoutSeconds = 30;
    // Longest wait for the whole exchange, however steadily bytes come, on the main run loop's clock; the HUD's
    // Cancel ends it sooner.
    static constexpr double kDeadlineSeconds = 120;
    static constexpr double kJpegQuality = 0.9;

    static LMCutoutProAPIHelper& shared();

    // The configured service address followed by "/api/v1/matting?mattingType=" (".../mattingByUrl?..." for
    // the second); nothing when no acceptable address is configured.
    std::optional<std::string> API_BASE_URL() const;
    // The service's matting of a picture it fetches itself, by address; no request of the app sends one.
    std::optional<std::string> API_BASE_URL_2() const;

    // Both the service's address and its key are configured, so a request would be sent.
    bool isConfigured() const;

    using Completion = std::function<void(Ref<gfx::Image>)>;
    // Calls the completion exactly once on the main thread: with the service's image, or with nothing on any
    // failure (no JPEG, no key or address, no answer within the stall time-out or the deadline, a cancel from
    // the HUD, an answer whose status is not 2xx, one that is no image or one declaring more pixels than the
    // photo sent: a cut-out is never larger than its photo). The answer is judged by its header and decoded
    // off the main thread. The request goes nowhere but the service's own origin: a redirect elsewhere would
    // take the key and the photo along, and ends it.
    // A request refused before sending completes at once, inside the call. While the upload runs the progress
    // HUD shows how far it got, then "Processing..."; the caller shows and dismisses the HUD.
    void removeBackground(std::string_view mattingType, const Ref<gfx::Image>&, Completion);

    // Preview when either pixel side is at most kPreviewMaxSize.
    static bool isPreviewSized(const gfx::Image&);
    // What the HUD shows for an upload at this point: the fraction and "N% Complete" while it runs, nothing
    // and "Processing..." once every byte is sent.
    struct HudState {
        std::optional<double> fraction;
        std::string status;
    };
    static HudState hudState(const net::Progress&);
    // The most pixels an answer for this photo may have.
    static std::int64_t maximumAnswerPixels(const gfx::Image& photo);

private:
    LMCutoutProAPIHelper() = default;
};
