/*
 * Writes the object as a JSON record and sets a fresh object up from one. Writing gives either a
 * short form that only names the picture or a full form that also stores the pictures and the
 * look. Reading goes through size and place, settings, fill, outline, shadow, background and
 * picture, then rotation, flips, hue and locks. A picture from the web arrives later through
 * applyDownloadedImage, which also starts a hue that had to wait and ends the loading indicator.
 */
#include "editor/LMImageObjectView.h"

#include <cmath>
#include <numbers>
#include <span>

#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/FillImageRecord.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ViewGeometry.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

using document_fields::number;
using document_fields::numberIfNumber;
using document_fields::optionalBool;
using document_fields::optionalString;

// A sticker or photo larger than this is not one the editor wrote; refusing it early keeps a hostile
// address from filling memory.
constexpr std::size_t kMaximumImageBytes = 40 * 1024 * 1024;

std::string storeImage(const std::string& projectId, const Ref<gfx::Image>& image)
{
    return LMProjectManager::shared().saveAssetImage(projectId, image);
}

// Only a view of the bytes: the string must outlive the span and stay unchanged while it is used.
std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

// No colour is written as the number 0, where a colour is a hex string.
base::Json colorOrZero(const std::optional<gfx::Color>& color)
{
    return color ? base::Json(shell::hexString(*color)) : base::Json(0);
}

}

base::Json LMImageObjectView::toDictionary(const std::string& projectId, bool isLocal)
{
    if (!contentView())
        return base::Json::object();
    auto centre = center();
    // The size written is that of the content, without the inset around it; restore adds the inset
    // again.
    auto content = contentView()->bounds();
    auto t = transform();
    // The angle comes from the first column of the matrix, so a uniform scale drops out: a = 0, b
    // = 1 and a = 0, b = 2 both give a quarter turn, pi / 2.
    double rotation = std::atan2(t.b, t.a);

    base::Json record = base::Json::object();
    // An object without an id gets a fresh one in the record only; the object itself stays
    // without.
    record["id"] = objectId() ? *objectId() : base::Uuid::generate().toString();
    record["type"] = "Sprite";
    record["width"] = content.width();
    record["height"] = content.height();
    record["x"] = centre.x;
    record["y"] = centre.y;
    record["alpha"] = contentView()->alpha();
    record["anchor"] = base::Json { { "x", 0.5 }, { "y", 0.5 } };
    record["blendMode"] = 0;
    record["rotation"] = rotation;
    record["flipHorizontal"] = isFlipHorizontal();
    record["flipVertical"] = isFlipVertical();
    record["locked"] = isLocked();
    record["permLocked"] = isPermLocked();

    // The maker's own addresses and inline SVG text count as web sources. For any other picture
    // the reference is the local path, read here before the save below replaces it.
    bool webSource = isMakersWebAddress(imageWebUrl()) || imageWebUrl().starts_with("data:image/svg+xml");
    std::string sourceReference = webSource ? imageWebUrl() : imageLocalUrl();
    if (!isLocal) {
        record["dataUrl"] = sourceReference;
        return record;
    }

    // The original picture is stored, not the one shown, because an applied effect goes into the
    // record separately.
    std::string path = storeImage(projectId, originalImage());
    setImageLocalUrl(path);
    record["dataUrl"] = path;
    record["webUrl"] = sourceReference;
    auto [settings, effect] = exportImageSettings(true);
    record["imageSettings"] = settings;
    if (effect)
        record["appliedEffect"] = *effect;
    record["isBasicShape"] = isBasicShape();
    record["outlineWidth"] = outlineWidth();
    record["outlineColor"] = colorOrZero(outlineColor());
    record["dropShadowDistance"] = shadowDistance();
    // Written so a reread object keeps its shadow offset; a reader without it applies the distance anyway.
    record["dropShadowEnabled"] = shadowDistance() > 0;
    record["dropShadowColor"] = shell::hexString(shadowColor());
    record["dropShadowAlpha"] = shadowOpacity();
    record["dropShadowBlur"] = shadowRadius();
    // Whole degrees, cut towards zero: 0.8 radians is 45.8 degrees and is written as 45, and -0.8
    // gives -45. Reading 45 back gives about 0.785 radians, so the fraction is lost.
    record["dropShadowRotation"] = static_cast<std::int64_t>(std::trunc(shadowAngle() / std::numbers::pi * 180));
    record["backgroundEnabled"] = _enableBackground;
    record["backgroundColor"] = colorOrZero(_objectBackgroundColor);
    // The fill fields are left out for other pictures, since restore takes a fillColor as the sign
    // of a shape.
    if (isBasicShape()) {
        record["fillColor"] = shell::hexString(fillColor());
        record["fillImage"] = storeImage(projectId, fillImage());
        record["fillImageAngle"] = fillImageAngle();
        record["fillImageScale"] = fillImageScale();
    }
    return record;
}

void LMImageObjectView::restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale)
{
    auto placed = document_fields::placement(record, 0);
    setObjectId(placed.id);
    // The scale applies to the content only, the inset is added unscaled: a width of 100 at scale
    // 2 gives 200 + 2 * globalInset. The frame starts at the origin because the centre is set
    // next.
    setFrame({ 0, 0, placed.width * scale + 2 * globalInset, placed.height * scale + 2 * globalInset });
    setCenter({ placed.x * scale, placed.y * scale });

    restoreImageSettings(record, isLocal);

    setBasicShape(optionalBool(record, "isBasicShape").value_or(false));
    if (isBasicShape())
        setupFillContainer();

    // A fill colour makes the object a shape even when isBasicShape is false or missing.
    if (auto* fillColorValue = base::member(record, "fillColor")) {
        auto color = colorFromDocumentValue(fillColorValue);
        setBasicShape(true);
        setupFillContainer();
        auto fill = FillImageRecord::read(record, "", projectId, true);
        updateFill(color, fill.image, std::nullopt);
        applyFillPlacement(fill);
    }

    // Outline width and shadow distance are lengths on the canvas and grow with it: a width of 3
    // at scale 2 becomes 6.
    applyOutlineWidth(number(record, "outlineWidth") * scale);
    if (auto* outline = base::member(record, "outlineColor"))
        applyOutlineColor(colorFromDocumentValue(outline));

    auto shadowEnabled = base::member(record, "dropShadowEnabled");
    // A missing flag counts as on, a flag that is not a boolean as off. With a distance of 4 and
    // scale 2, no flag gives 8 and false gives 0.
    bool applyDistance = shadowEnabled ? (shadowEnabled->is_boolean() && shadowEnabled->get<bool>()) : true;
    applyShadowDistance(applyDistance ? number(record, "dropShadowDistance") * scale : 0);

    if (auto* shadowColor = base::member(record, "dropShadowColor"))
        setShadowColor(colorFromDocumentValue(shadowColor));
    if (auto opacity = numberIfNumber(record, "dropShadowAlpha"))
        setShadowOpacity(*opacity);
    if (auto blur = numberIfNumber(record, "dropShadowBlur"))
        setShadowRadius(*blur);
    if (auto angle = numberIfNumber(record, "dropShadowRotation"))
        applyShadowAngle(*angle / 180 * std::numbers::pi);

    setObjectBackgroundColor(colorFromDocumentValue(base::member(record, "backgroundColor")));
    setEnableBackground(optionalBool(record, "backgroundEnabled").value_or(false));

    // Set before the picture is looked at, because the data file case passes this address on to
    // setImage; the web and inline cases replace it with their own.
    setImageWebUrl(optionalString(record, "webUrl").value_or(""));

    auto dataUrl = optionalString(record, "dataUrl");
    switch (imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt)) {
    case LMImagePathKind::web: {
        auto url = base::Url::parse(*dataUrl);
        if (!url)
            break;
        setImageWebUrl(*dataUrl);
        // Shown only once the address has parsed. From here each way out reaches
        // applyDownloadedImage, with or without data, which hides the indicator again if the
        // object still exists.
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewShouldShowLoadingIndicator(*this); });
        // The download may outlast the object, so the answer holds it weakly and is dropped when
        // it is gone.
        WeakRef<ui::View> weak = weak_from_this();
        auto address = *dataUrl;
        // Only https is fetched; plain http completes at once without data.
        if (url->scheme() != "https") {
            applyDownloadedImage(std::nullopt, address);
            break;
        }
        auto request = net::Request::get(url->absoluteString());
        request.maximumResponseBytes = kMaximumImageBytes;
        net::Session::shared().send(request, [weak, address](base::Expected<net::Response> answer) {
            shell::AppUtils::completeOnMain(answer, [weak, address](bool, std::optional<std::string> data) {
                if (auto view = weak.lock())
                    static_cast<LMImageObjectView&>(*view).applyDownloadedImage(data, address);
            });
        });
        break;
    }
    case LMImagePathKind::dataFile:
        // One file of the project's data folder; a reference that leads anywhere else names no picture.
        if (isProjectDataReference(*dataUrl))
            setImage(LMProjectManager::shared().loadAssetImage(projectId, dataUrl), imageWebUrl(), false);
        break;
    case LMImagePathKind::inlineSvg: {
        setImageWebUrl(*dataUrl);
        std::string text = *dataUrl;
        constexpr std::string_view prefix = "data:image/svg+xml;utf8,";
        // Takes out each occurrence of the prefix, leaving the percent-encoded source:
        // "data:image/svg+xml;utf8,%3Csvg%3E" becomes "%3Csvg%3E" and decodes to "<svg>". Text
        // that does not decode leaves the object without a new picture, though its address is
        // already set.
        for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix))
            text.erase(at, prefix.size());
        auto decoded = base::percentDecode(text);
        if (!decoded)
            break;
        // Kept for the SVG colour screen, which edits the source.
        svgData = *decoded;
        setImage(shell::AppUtils::imageFromSVGData(decoded), imageWebUrl(), false);
        break;
    }
    case LMImagePathKind::none:
        break;
    }

    // This sets a whole new transform, so a flip that works through the transform would be lost if
    // it came first.
    setTransform(gfx::AffineTransform::makeRotation(placed.rotation));
    contentView()->setAlpha(placed.alpha);
    if (placed.flipHorizontal)
        flipHorizontal();
    if (placed.flipVertical)
        flipVertical();

    if (!isLocal && base::member(record, "hue")) {
        // The record holds degrees and changeHue takes radians: 90 becomes pi / 2. A picture
        // loaded above can turn at once; otherwise the angle waits in m_hueFromRecord for the
        // download.
        double angle = number(record, "hue") * std::numbers::pi / 180;
        if (mOrgImage)
            changeHue(angle);
        else
            m_hueFromRecord = angle;
    }

    setLocked(placed.locked);
    setPermLocked(placed.permLocked);
    // A permanent lock also stops the object from taking touches, while the ordinary lock alone
    // does not do so here.
    setUserInteractionEnabled(!isPermLocked());
    hideEditingHandles(true);
}

// Ends a web load on the main thread. Missing or undecodable data leaves the picture as it was,
// and the loading indicator goes away in either case.
void LMImageObjectView::applyDownloadedImage(std::optional<std::string> data, const std::string& url)
{
    if (data) {
        auto parsed = base::Url::parse(url);
        // The address decides the format, not the bytes: a path ending in "star.svg" is read as
        // SVG, and anything else goes to the bitmap decoder.
        if (parsed && parsed->pathExtension() == "svg") {
            setImage(shell::AppUtils::imageFromSVGData(data), imageWebUrl(), false);
        } else {
            // Decoding refuses pictures past the size limit before it allocates them.
            auto decoded = gfx::decodeImageKeepingSource(bytesOf(*data));
            if (decoded.hasValue()) {
                auto& picture = *decoded.value();
                // Redrawn upright into a bitmap of its own size and scale; an upright picture's bytes show the
                // same pixels, so a save can store them.
                auto upright = picture.redrawnUpright();
                if (auto source = gfx::encodedSourceOf(picture);
                    source && picture.orientation() == gfx::ImageOrientation::Up)
                    gfx::keepEncodedSource(upright, *source);
                setImage(upright, imageWebUrl(), false);
            }
        }
        // A hue stored with the record starts once its picture is there.
        if (m_hueFromRecord && mOrgImage) {
            // The waiting angle is cleared before the change starts, so another download would not
            // apply it a second time.
            auto angle = *m_hueFromRecord;
            m_hueFromRecord.reset();
            changeHue(angle);
        }
    }
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewShouldHideLoadingIndicator(*this); });
}
