/*
 * Saves a template photo slot as a "Hotspot" record, rebuilds it from one, and registers that kind
 * with the document registry. A record holds the slot's mask and its content separately. Restoring
 * sets the mask, the image settings, the content, its placement and last its mirrors, because each
 * step builds on the one before. Web content arrives later through applyDownloadedContent, which
 * checks that the slot still wants that address. The helper classes link slot, canvas and photo
 * picker through weak references, so a late answer to a slot or canvas that has gone is dropped.
 */
#include <cmath>
#include <span>

#include "editor/CanvasDocumentHost.h"
#include "editor/DocumentFields.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorHost.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectContentFetch.h"
#include "editor/ObjectRecordKinds.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/MirroredFrame.h"
#include "editor/hotspot/LMHotspotView.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "platform/ui/controls/Button.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"

namespace {

// A template photo slot as the receiver of a pick: the picture, or the GIF as it is stored.
class SlotPhotoReceiver final : public LMPhotoPickReceiver {
public:
    explicit SlotPhotoReceiver(WeakRef<LMHotspotView> slot)
        : m_slot(std::move(slot))
    {
    }
    void didChooseImage(const Ref<gfx::Image>& picture, const std::optional<std::string>& url) override
    {
        // The picker can outlive the slot; a pick that comes after the slot has gone is ignored.
        if (auto slot = m_slot.lock())
            slot->didChooseImage(picture, url);
    }
    bool takesGIF() const override { return true; }
    void didChooseGIF(const std::string& data, const std::optional<std::string>& url) override
    {
        if (auto slot = m_slot.lock())
            slot->didChooseGIF(data, url);
    }

private:
    WeakRef<LMHotspotView> m_slot;
};

using document_fields::flag;
using document_fields::number;
using document_fields::optionalString;

// toDictionary puts this in front of the encoded mask and restore strips it again, so both must
// use the same text.
constexpr std::string_view kSvgDataPrefix = "data:image/svg+xml;utf8,";
// Slot content larger than this is not one the editor wrote; refusing it early keeps a hostile address from
// filling memory.
constexpr std::size_t kMaximumContentBytes = 40 * 1024 * 1024;

std::span<const std::uint8_t> bytesOf(const std::string& data)
{
    return { reinterpret_cast<const std::uint8_t*>(data.data()), data.size() };
}

// The search goes on from the cut, so text that joins up across a cut is not looked at again:
// taking "ab" out of "aabb" leaves "ab". The part must not be empty, or the loop would find it at
// the same place for ever.
std::string removingAll(std::string text, std::string_view part)
{
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

// Forwards the slot's questions to the canvas, which it holds weakly.
class CanvasHotspotDelegate final : public LMHotspotViewDelegate {
public:
    explicit CanvasHotspotDelegate(WeakRef<CanvasDocumentHost> canvas)
        : m_canvas(std::move(canvas))
    {
    }
    void hotspotViewDidSelectAddPhoto(LMHotspotView& slot) override
    {
        auto canvas = m_canvas.lock();
        auto* host = canvas ? canvas->host() : nullptr;
        if (!host)
            return;
        // The slot itself receives the picture, or the GIF as it is stored.
        LMPhotoPickRequest request;
        request.isEnableGIF = true;
        // The receiver gets a weak reference, so an open picker does not keep a deleted slot
        // alive.
        request.receiver = std::make_shared<SlotPhotoReceiver>(base::weakSelf(&slot));
        host->presentPhotoPickerFor(std::move(request));
    }
    void hotspotViewDidChangeActiveState(LMHotspotView& slot) override
    {
        if (auto canvas = m_canvas.lock())
            canvas->hotspotViewDidChangeActiveState(slot, slot.isActiveState());
    }
    void hotspotViewDidReplaceImage(LMHotspotView& slot) override
    {
        if (auto canvas = m_canvas.lock())
            canvas->hotspotViewDidReplaceImage(slot);
    }

private:
    WeakRef<CanvasDocumentHost> m_canvas;
};

}

// Builds the record from whichever view innerView gives for the current mode. With isLocal set it
// also writes the content to the project's store and changes the slot's local address, so it is
// more than a read. Without an inner view the record is an empty object.
base::Json LMHotspotView::toDictionary(const std::string& projectId, bool isLocal)
{
    auto* inner = innerView();
    if (!inner)
        return base::Json::object();
    std::string maskData;
    // Percent-encoding applies to the SVG text alone, not to the prefix; restore undoes the two in
    // reverse order. A slot with no mask text writes an empty string.
    if (maskSVG)
        maskData = std::string(kSvgDataPrefix) + base::percentEncode(*maskSVG, base::UrlAllowed::Path);
    auto own = transform();
    auto frame = this->frame();
    auto slotBounds = bounds();
    auto slotCenter = center();
    // The same id goes into the mask and into the record's "maskId", so the two agree. A slot that
    // has no id gets a new one on each call, as it is not stored on the slot.
    std::string maskId = maskObjectId ? *maskObjectId : base::Uuid::generate().toString();

    base::Json mask = base::Json::object();
    mask["id"] = maskId;
    mask["type"] = "Sprite";
    // The mask keeps the unturned size and centre along with the angle, which is what restore
    // reads back. The outer record further down uses the frame, the upright box around the turned
    // slot.
    mask["width"] = slotBounds.width();
    mask["height"] = slotBounds.height();
    mask["x"] = slotCenter.x;
    mask["y"] = slotCenter.y;
    mask["alpha"] = 1;
    mask["anchor"] = { { "x", 0.5 }, { "y", 0.5 } };
    mask["blendMode"] = 0;
    mask["dataUrl"] = maskData;
    mask["rotation"] = std::atan2(own.b, own.a);
    mask["flipHorizontal"] = false;
    mask["flipVertical"] = false;
    mask["textureFrame"] = textureFrame(maskSVGSize);

    gfx::Size contentSize;
    if (m_isGIFMode && gifImage)
        contentSize = gifImage->size();
    else if (!m_isGIFMode && image())
        contentSize = image()->size();

    base::Json content = base::Json::object();
    content["type"] = m_isGIFMode ? "GIF" : "Sprite";
    // The mirror lives in the flags; the angle is that of the unmirrored content, so it is not applied twice.
    writeMirroredContent(content, *inner, isFlipHorizontal(), isFlipVertical());
    content["textureFrame"] = textureFrame(contentSize);
    auto [settings, effect] = exportImageSettings(isLocal);
    content["imageSettings"] = settings;
    if (effect)
        content["appliedEffect"] = *effect;
    if (!isLocal) {
        // An address that isMakersWebAddress does not accept is left out here and the local one is
        // written in its place.
        content["dataUrl"] = isMakersWebAddress(imageWebUrl()) ? imageWebUrl() : imageLocalUrl();
    } else {
        // Stays empty when the slot has no content or the PNG cannot be encoded, and that empty
        // path then becomes both the slot's local address and "dataUrl".
        std::string path;
        if (m_isGIFMode && gifImage) {
            // The GIF's own bytes are saved, not a new encoding, so its frames and timing are
            // kept.
            const auto& data = gifImage->data();
            path = LMProjectManager::shared().saveAssetData(projectId, std::span<const std::uint8_t>(data), "gif");
        } else if (!m_isGIFMode && image()) {
            auto png = gfx::encodePng(*image());
            if (png.hasValue())
                path = LMProjectManager::shared().saveAssetData(
                    projectId, std::span<const std::uint8_t>(png.value()), "png");
        }
        setImageLocalUrl(path);
        content["dataUrl"] = path;
        content["webUrl"] = imageWebUrl();
    }

    base::Json record = base::Json::object();
    record["type"] = "Hotspot";
    record["width"] = frame.width();
    record["height"] = frame.height();
    record["x"] = frame.minX();
    record["y"] = frame.minY();
    record["maskId"] = maskId;
    record["mask"] = mask;
    record["image"] = content;
    return record;
}

// Lengths and positions are multiplied by scale, angles and alpha are not: with scale 1.5 a mask
// 200 wide becomes a slot 300 wide, turned as before. A record without a "mask" object leaves the
// slot's place and mask as they are.
void LMHotspotView::restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale)
{
    setAddPhotoButtonHidden(true);
    if (auto* mask = base::member(record, "mask"); mask && mask->is_object()) {
        maskObjectId = optionalString(*mask, "id");
        setBounds({ 0, 0, number(*mask, "width") * scale, number(*mask, "height") * scale });
        setCenter({ number(*mask, "x") * scale, number(*mask, "y") * scale });
        // Starts from identity, so restoring a slot that is already turned does not add the two
        // angles.
        setTransform(gfx::AffineTransform::identity().rotated(number(*mask, "rotation")));
        auto dataUrl = optionalString(*mask, "dataUrl");
        // A mask in another form than inline SVG is skipped, and the slot keeps the mask it has.
        if (dataUrl && imagePathKind(*dataUrl) == LMImagePathKind::inlineSvg) {
            if (auto text = base::percentDecode(removingAll(*dataUrl, kSvgDataPrefix)))
                setMaskSVG(*text);
        }
    }
    auto* content = base::member(record, "image");
    if (!content || !content->is_object()) {
        // With no content to read, the slot is emptied and its settings and flip flags are not
        // touched.
        deleteImage();
        return;
    }
    // Read before the content: setting the photo builds its look from the effect and adjustments it finds.
    restoreImageSettings(*content, isLocal);
    bool gifMode = optionalString(*content, "type") == std::optional<std::string>("GIF");
    double width = number(*content, "width"), height = number(*content, "height");
    double x = number(*content, "x"), y = number(*content, "y");
    double alpha = number(*content, "alpha");
    auto turn = gfx::AffineTransform::identity().rotated(number(*content, "rotation"));
    setImageWebUrl(optionalString(*content, "webUrl").value_or(""));
    auto dataUrl = optionalString(*content, "dataUrl");
    // The flags come from the record below; content set in between must not take them as its own.
    setFlipHorizontal(false);
    setFlipVertical(false);

    switch (imagePathKind(dataUrl ? std::optional<std::string_view>(*dataUrl) : std::nullopt)) {
    case LMImagePathKind::web: {
        setImageWebUrl(*dataUrl);
        // For web content the ending of the address decides the mode and overrides the record's
        // "type". The mode must be set before the fetch, since applyDownloadedContent picks its
        // decoder by it and innerView below picks the view to place.
        gifMode = imageWebUrl().ends_with(".gif");
        m_isGIFMode = gifMode;
        // The address is copied into the callback, so the answer can be compared with what the
        // slot wants by then.
        fetchObjectContent(*this, *dataUrl, kMaximumContentBytes,
            [address = *dataUrl](LMObjectView& view, bool success, std::optional<std::string> data) {
                static_cast<LMHotspotView&>(view).applyDownloadedContent(success, data, address);
            });
        break;
    }
    case LMImagePathKind::dataFile: {
        // One file of the project's data folder; a reference that leads anywhere else names no content.
        bool inside = isProjectDataReference(*dataUrl);
        if (gifMode) {
            // Stays null if the reference leads outside the project, the file cannot be read
            // within the limit, or the bytes do not decode. setGIF takes null as an order to leave
            // GIF mode.
            Ref<kit::AnimatedImage> gif;
            if (auto url = inside ? LMProjectManager::shared().assetURL(projectId, *dataUrl) : std::nullopt;
                url && url->isFileUrl()) {
                if (auto bytes = base::readFile(url->path(), kMaximumContentBytes); bytes.hasValue()) {
                    if (auto decoded = kit::AnimatedImage::create(bytesOf(bytes.value())); decoded.hasValue())
                        gif = decoded.value();
                }
            }
            setGIF(gif, std::nullopt, false);
        } else {
            auto picture = inside ? LMProjectManager::shared().loadAssetImage(projectId, *dataUrl) : nullptr;
            // The flag is cleared directly because resetGIFMode would also empty the web address,
            // which is passed to setImage next.
            m_isGIFMode = false;
            if (picture)
                setImage(picture, imageWebUrl(), false);
            else
                deleteImage();
        }
        break;
    }
    default:
        deleteImage();
        break;
    }
    // Asked for only now, as the switch may have changed the mode and with it the view. The place
    // is set for web content too, before it has arrived; the later setGIF call passes false for
    // fit and so leaves it alone.
    if (auto* inner = innerView()) {
        inner->setBounds({ 0, 0, width * scale, height * scale });
        inner->setCenter({ x * scale, y * scale });
        inner->setTransform(turn);
        inner->setAlpha(alpha);
        inner->setClipsToBounds(true);
    }
    // The mirrors go on last, over the unmirrored turn. A setTransform after them would wipe them
    // out while the flags still said mirrored.
    if (flag(*content, "flipHorizontal"))
        flipHorizontal();
    if (flag(*content, "flipVertical"))
        flipVertical();
}

// Finishes a fetch begun in restore. The success flag is not used: missing data is what marks a
// failure. The loading indicator is hidden on each path, also when the data is missing, outdated
// or unreadable.
void LMHotspotView::applyDownloadedContent(bool, const std::optional<std::string>& data, const std::string& address)
{
    // A picture put into the slot while its own was on the way (a meme template's picked photo) stays.
    if (data && imageWebUrl() == address) {
        if (!m_isGIFMode) {
            // A picture that does not decode leaves the slot as it was, whereas an unreadable GIF
            // below takes the slot out of GIF mode.
            auto decoded = gfx::decodeImage(bytesOf(*data));
            if (decoded.hasValue()) {
                setImage(shell::AppUtils::limitImageSize(decoded.value()), imageWebUrl(), false);
                if (imageView())
                    imageView()->layoutIfNeeded();
            }
        } else {
            auto gif = kit::AnimatedImage::create(bytesOf(*data));
            if (gif.hasValue())
                setGIF(gif.value(), std::nullopt, false);
            else
                resetGIFMode();
        }
    }
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewShouldHideLoadingIndicator(*this); });
}

namespace {

// A slot cannot be duplicated.
class HotspotKind final : public ObjectRecordKindOf<LMHotspotView> {
public:
    HotspotKind()
        : ObjectRecordKindOf("Hotspot")
    {
    }
    Ref<LMObjectView> make(CanvasDocumentHost& canvas) const override
    {
        auto slot = makeObjectOn<LMHotspotView>(canvas);
        auto forwarder = std::make_shared<CanvasHotspotDelegate>(canvas.weakCanvas());
        // The forwarder is passed twice: once as the delegate, which the slot holds weakly, and
        // once as the object to keep alive. Without the second it would be destroyed when this
        // method returns.
        slot->setHotspotDelegate(forwarder, forwarder);
        return slot;
    }
    void read(LMObjectView& view, CanvasDocumentHost&, const std::string& projectId, const base::Json& record,
        bool isLocal, double scale) const override
    {
        // The cast relies on the view being one that make produced for this kind.
        static_cast<LMHotspotView&>(view).restore(projectId, record, isLocal, scale);
    }
};

// Template photo slots are hotspot views.
class HotspotSlots final : public LMStageRecordHooks::PhotoSlots {
public:
    bool isSlot(LMObjectView& view) const override { return dynamic_cast<LMHotspotView*>(&view) != nullptr; }
    bool isActiveSlot(LMObjectView& view) const override
    {
        auto* slot = dynamic_cast<LMHotspotView*>(&view);
        return slot && slot->isActiveState();
    }
    // The photo picked for a meme template goes into the template's first slot, framed afresh.
    bool placeMemePhoto(
        LMObjectView& view, const std::any& image, const std::optional<std::string>& webUrl) const override
    {
        auto* slot = dynamic_cast<LMHotspotView*>(&view);
        // The pointer form of any_cast gives null for another type instead of throwing, so a wrong
        // value or a null picture places nothing. The result is true in those cases too.
        const auto* picture = std::any_cast<Ref<gfx::Image>>(&image);
        if (slot && picture && *picture)
            slot->setImage(*picture, webUrl, true);
        return true;
    }
};

} // namespace

// The registry takes over the kind itself; the returned registrations cover the photo slot hook.
base::HookRegistrations installHotspotKind(LMDocumentRegistry& registry)
{
    registry.registerObjectKind(std::make_unique<HotspotKind>());
    base::HookRegistrations registrations;
    registrations.add(
        registry.stageRecords().install<LMStageRecordHooks::PhotoSlots>(std::make_shared<HotspotSlots>()));
    return registrations;
}
