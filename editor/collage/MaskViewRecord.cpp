/*
 * Turns a collage cell into its JSON record and back. Writing stores the photo's geometry without
 * the mirror, then the picture's addresses and its image settings. Reading sets geometry and
 * settings first, then the photo, and the mirror flags last. A photo in the project's data folder
 * is loaded at once, while one on the web is fetched in the background and arrives through
 * applyDownloadedPhoto on the main thread.
 */
#include <cmath>
#include <span>

#include "editor/BundleAddresses.h"
#include "editor/DocumentFields.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/MaskView.h"
#include "editor/collage/MirroredFrame.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"

namespace {

using document_fields::flag;
using document_fields::number;
using document_fields::optionalString;

// A cell photo larger than this is not one the editor wrote; refusing it early keeps a hostile address from
// filling memory.
constexpr std::size_t kMaximumPhotoBytes = 40 * 1024 * 1024;

}

base::Json MaskView::toDictionary(const std::string& projectId, int hotspot, bool isLocal)
{
    if (!imageView())
        return base::Json::object();
    base::Json record = base::Json::object();
    record["id"] = objectId() ? *objectId() : base::Uuid::generate().toString();
    record["type"] = "Sprite";
    // The mirror lives in the flags; the angle is that of the unmirrored photo, so it is not applied twice.
    writeMirroredContent(record, *imageView(), isFlipHorizontal(), isFlipVertical());
    record["hotspot"] = hotspot;
    record["textureFrame"] = textureFrame(image() ? image()->size() : gfx::Size());

    // A local export saves the picture as a project asset and remembers its path on the cell. The
    // other kind saves nothing and just names an address the cell already has, so it can depend on
    // the path left by an earlier local export.
    if (isLocal) {
        std::string path = LMProjectManager::shared().saveAssetImage(projectId, image());
        setImageLocalUrl(path);
        record["dataUrl"] = path;
        // A picture of the app bundle is named relative to it, which holds wherever the bundle lies.
        record["webUrl"] = storedBundleAddress(imageWebUrl());
    } else {
        record["dataUrl"] = isMakersWebAddress(imageWebUrl()) ? imageWebUrl() : imageLocalUrl();
    }
    auto [settings, effect] = exportImageSettings(isLocal);
    record["imageSettings"] = settings;
    if (effect)
        record["appliedEffect"] = *effect;
    return record;
}

void MaskView::restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale)
{
    setObjectId(optionalString(record, "id"));
    double width = number(record, "width"), height = number(record, "height");
    double x = number(record, "x"), y = number(record, "y");
    double rotation = number(record, "rotation"), alpha = number(record, "alpha");
    if (imageView()) {
        // Position and size are scaled, angle and opacity are not; x and y are the centre. At
        // scale 0.5 a 200 by 100 photo at (80, 60) becomes 100 by 50 at (40, 30). Bounds and
        // centre, unlike the frame, do not depend on the transform the view still has.
        imageView()->setBounds({ 0, 0, width * scale, height * scale });
        imageView()->setCenter({ x * scale, y * scale });
        imageView()->setTransform(gfx::AffineTransform::identity().rotated(rotation));
        imageView()->setAlpha(alpha);
    }
    restoreImageSettings(record, isLocal);
    setImageWebUrl(currentBundleAddress(optionalString(record, "webUrl").value_or("")));
    // The flags are set from the record below; a photo set in between must not take them as its own.
    setFlipHorizontal(false);
    setFlipVertical(false);

    auto dataUrl = optionalString(record, "dataUrl");
    // The cases below dereference dataUrl unchecked, so they rely on imagePathKind choosing web or
    // dataFile just for an address that is present.
    switch (imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt)) {
    case LMImagePathKind::web: {
        setImageWebUrl(*dataUrl);
        setAddPhotoButtonHidden(true);
        auto indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
        indicator->setColor(ui::DynamicColor(gfx::Color::white()));
        indicator->setCenter(bounds().center());
        addSubview(indicator);
        indicator->startAnimating();
        m_activityIndicator = indicator;
        auto url = base::Url::parse(*dataUrl);
        // An address that does not parse takes the same path as a failed download, so the spinner
        // goes and the add button returns.
        if (!url) {
            applyDownloadedPhoto(std::nullopt);
            break;
        }
        // The cell may be gone before the answer comes. The request holds it weakly, and the lock
        // is taken on the main thread, where the view is used.
        WeakRef<ui::View> weak = weak_from_this();
        auto request = net::Request::get(url->absoluteString());
        request.maximumResponseBytes = kMaximumPhotoBytes;
        net::Session::shared().send(request, [weak](base::Expected<net::Response> answer) {
            shell::AppUtils::completeOnMain(answer, [weak](bool, std::optional<std::string> data) {
                if (auto view = weak.lock())
                    static_cast<MaskView&>(*view).applyDownloadedPhoto(data);
            });
        });
        break;
    }
    case LMImagePathKind::dataFile:
        // One file of the project's data folder; a reference that leads anywhere else names no photo.
        if (isProjectDataReference(*dataUrl))
            setImage(LMProjectManager::shared().loadAssetImage(projectId, dataUrl), imageWebUrl(), false);
        break;
    default:
        break;
    }
    if (imageView())
        imageView()->layoutIfNeeded();
    // The flips start from the flags cleared above and come after the layout. They do not wait for
    // a web photo, whose picture is set when its download ends.
    if (flag(record, "flipHorizontal"))
        flipHorizontal();
    if (flag(record, "flipVertical"))
        flipVertical();
}

// Missing data, bytes that do not decode and a null result from limitImageSize all end the same
// way: no photo is set and the add button that restore hid comes back. The spinner stops in either
// case.
void MaskView::applyDownloadedPhoto(const std::optional<std::string>& data)
{
    Ref<gfx::Image> photo;
    if (data) {
        auto decoded = gfx::decodeImage(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
        if (decoded.hasValue())
            photo = shell::AppUtils::limitImageSize(decoded.value());
    }
    if (photo)
        setImage(photo, imageWebUrl(), false);
    else
        setAddPhotoButtonHidden(false);
    stopActivityIndicator();
}

void MaskView::stopActivityIndicator()
{
    // With no spinner the cast gives null, so a second call does nothing.
    if (auto indicator = std::dynamic_pointer_cast<ui::ActivityIndicator>(m_activityIndicator)) {
        indicator->stopAnimating();
        indicator->removeFromSuperview();
    }
    m_activityIndicator = nullptr;
}
