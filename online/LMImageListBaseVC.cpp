/*
 * Takes a picture's address through download, decoding and hand-over. The pick gate is taken on
 * the main thread, the bytes are fetched, a background queue decodes them, and the main queue
 * releases the gate before the image goes on. Each path that took the gate must release it, or no
 * later pick could start. didSelectImage then chooses the receiver from the way the screen was
 * opened and the current mode.
 */
#include "online/LMImageListBaseVC.h"

#include <span>

#include "online/LMPhotoChooser.h"
#include "online/OnlineMediaSupport.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"

namespace {

// Joins base, the entry's "Path" and a file name. Items count from 0 but files from 1, so index 4
// asks for number 5.
std::optional<base::Url> numberedURL(const base::Json* entry, std::int64_t index, const std::optional<base::Url>& base,
    std::string_view extKey, std::string_view prefixKey, std::string_view prefixDefault, std::string_view digitsKey,
    std::int64_t digitsDefault)
{
    if (!base)
        return std::nullopt;
    auto name = onlinemedia::numberedFileName(onlinemedia::textOr(entry, prefixKey, prefixDefault),
        onlinemedia::integerOr(entry, digitsKey, digitsDefault), index + 1, onlinemedia::textOr(entry, extKey, "jpg"));
    return base->appendingPathComponent(onlinemedia::textOr(entry, "Path", "")).appendingPathComponent(name);
}

} // namespace

LMImageListBaseVC::~LMImageListBaseVC() = default;

std::optional<base::Url> LMImageListBaseVC::imageURL(std::int64_t index, const base::Json* entry) const
{
    return numberedURL(entry, index, baseURL, "PathExt", "PathPrefix", "", "PathDigits", 0);
}

std::optional<base::Url> LMImageListBaseVC::thumbnailURL(
    const base::Json* entry, std::int64_t index, const std::optional<base::Url>& base)
{
    if (!entry)
        return std::nullopt;
    // An entry without thumbnail keys gets the prefix "thumb", a digits value of 1 and the
    // extension "jpg".
    return numberedURL(entry, index, base, "ThumbnailExt", "ThumbnailPrefix", "thumb", "ThumbnailDigits", 1);
}

void LMImageListBaseVC::downloadAndOpen(const std::optional<base::Url>& url)
{
    // The address is tested first, so a missing one returns without taking the gate.
    if (!url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    // A strong reference: the screen lives until the download has ended, even if it is closed
    // meanwhile.
    auto self = std::static_pointer_cast<LMImageListBaseVC>(shared_from_this());
    auto screen = shell::AppUtils::mainScreen();
    onlinemedia::fetch(url, onlinemedia::Payload::Image, [self, url = *url, screen](std::optional<std::string> data) {
        if (!data) {
            onlinemedia::PickGate::end();
            kit::ProgressHud::dismiss();
            onlinemedia::presentAlert(self.get(), onlinemedia::imageLoadFailedAlert());
            return;
        }
        // A stock photo may be many megapixels: it is decoded and brought within the editor's limit away from
        // the main thread, which keeps drawing meanwhile.
        base::DispatchQueue::global().async([self, url, screen, data = std::move(data)]() mutable {
            // Stays null when decoding fails. The main-queue step still runs then, because it
            // releases the gate and the HUD.
            Ref<gfx::Image> image;
            if (url.pathExtension() == "svg") {
                // From memory only: a downloaded document has no base location to reach other files from.
                image = shell::AppUtils::imageFromSVGData(data, screen);
            } else {
                // The span only views the bytes, so data may be moved on only after decoding.
                auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size());
                auto decoded = gfx::decodeImage(bytes);
                if (decoded.hasValue())
                    image = shell::AppUtils::limitImageSize(decoded.value(), screen);
            }
            base::DispatchQueue::main().async([self, url, image, data = std::move(data)] {
                onlinemedia::PickGate::end();
                kit::ProgressHud::dismiss();
                self->onImageDownloaded(image, data, url);
            });
        });
    });
}

void LMImageListBaseVC::onImageDownloaded(
    const Ref<gfx::Image>& image, const std::optional<std::string>& data, const base::Url& url)
{
    if (!image || !data)
        return;
    didSelectImage(image, url, false);
    // The recorded size is that of the decoded image, while the recorded bytes are the download as
    // it arrived.
    auto size = image->size();
    LMRecentManager::shared().addRecentImage(
        std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()), url.absoluteString(), size.width,
        size.height);
}

void LMImageListBaseVC::didSelectImage(const Ref<gfx::Image>& image, const std::optional<base::Url>& url, bool isCutout)
{
    auto text = url ? std::optional(url->absoluteString()) : std::nullopt;
    auto* navigation = navigationController();
    if (!isFromStartPage) {
        // Without a chooser in the stack the picture goes nowhere.
        if (auto* chooser = onlinemedia::photoChooserIn(navigation))
            chooser->didPickImage(image, text);
        return;
    }
    auto& app = shell::AppData::shared();
    // The order of the tests matters: an icon target wins over meme mode, and meme mode wins over
    // a cutout.
    if (shell::rawValue(app.appTarget) == "icon")
        app.openBlankAppIconProject(image, text, navigation);
    else if (isMemeImages || editMode == shell::LM_MODE::_MEME)
        app.openMemeStyleList(image, text, navigation);
    else if (isCutout)
        app.openCutoutEditor(image, navigation);
    else
        app.openImageWizard(image, text, editMode, navigation);
}
