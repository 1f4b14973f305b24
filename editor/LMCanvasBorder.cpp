/*
 * Changes a canvas's border through its frame layers and carries it into and out of documents.
 * Lines and corner radius are plain values there, while a picture arrives from a download or a
 * project file and goes through setBorderImage, which limits its size. In a document the
 * "customBorder" section holds the lines and radius, and "BorderContainer" holds the picture as a
 * single sprite. Between reading and writing, the frame layers also remember the picture's web
 * address, stored file and object id, which decide what the next export writes.
 */
#include "editor/LMCanvasBorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/BundleAddresses.h"
#include "editor/CanvasDocumentHost.h"
#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace canvas_border {

namespace {

    // Null means either that there is no border layer or that the layer shows no picture; callers
    // treat both as no frame.
    Ref<gfx::Image> frameImage(const CanvasDocumentHost& canvas)
    {
        const auto& layer = canvas.frameLayers().imgBorderLayer();
        return layer ? layer->image() : nullptr;
    }

    base::Json emptyBorderContainer()
    {
        return base::Json {
            { "type", "Container" },
            { "knownObject", "BorderContainer" },
            { "width", 0 },
            { "height", 0 },
            { "x", 0 },
            { "y", 0 },
            { "children", base::Json::array() },
        };
    }

    // Only the catalogue's own places: a file of the bundle or the content host over https.
    bool isLoadableAddress(const std::string& url)
    {
        return url.starts_with("https://") || url.starts_with("file://");
    }

    // Returns a small enough picture as it is, the same object, and redraws a larger one: 8192 by
    // 4096 pixels at scale 1 gets the factor 0.5 and becomes 4096 by 2048. Rounding down keeps the
    // result within the limit, and the bitmap is not opaque so that a frame's transparent parts
    // stay transparent. Null if the bitmap cannot be made.
    Ref<gfx::Image> capped(Ref<gfx::Image> image)
    {
        if (!image)
            return image;
        int longer = std::max(image->pixelWidth(), image->pixelHeight());
        if (longer <= kMaximumFrameSide)
            return image;
        double factor = double(kMaximumFrameSide) / longer;
        auto size = image->size();
        auto bitmap = gfx::BitmapContext::create(
            { std::floor(size.width * factor), std::floor(size.height * factor) }, image->scale(), gfx::Opaque::No);
        if (!bitmap.hasValue())
            return nullptr;
        bitmap.value()->context().drawImage(*image, { { 0, 0 }, bitmap.value()->size() });
        return bitmap.value()->makeImage();
    }

    void loadFrame(CanvasDocumentHost& canvas, const std::string& url, bool withHud)
    {
        if (withHud)
            LMProgressHUD::show();
        // The download may outlast the canvas, so the callback holds it weakly and drops the
        // picture if the canvas is gone.
        auto weak = canvas.weakCanvas();
        kit::ImageDownloader::shared().loadImage(
            url, [weak, withHud](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
                // Comes before the checks, so that a failed load or a closed canvas also takes
                // down the HUD shown above.
                if (withHud)
                    LMProgressHUD::dismiss();
                auto canvas = weak.lock();
                if (canvas && image)
                    setBorderImage(*canvas, image);
            });
    }

} // namespace

// Changes only what the layer shows. The remembered web address and stored file are left to the
// callers, and without a border layer the picture is dropped.
void setBorderImage(CanvasDocumentHost& canvas, Ref<gfx::Image> image)
{
    if (const auto& layer = canvas.frameLayers().imgBorderLayer())
        layer->setImage(capped(std::move(image)));
}

void removeBorder(CanvasDocumentHost& canvas)
{
    auto& frame = canvas.frameLayers();
    if (frame.imgBorderLayer())
        frame.imgBorderLayer()->setImage(nullptr);
    frame.setBorderImageWebUrl({});
    frame.setOuterBorderColor(gfx::Color::black());
    frame.setOuterBorderWidth(0);
    frame.setInnerBorderColor(gfx::Color::white());
    frame.setInnerBorderWidth(0);
    frame.setBorderCornerRadius(0);
}

// Colours do not count: a line of width 0 is no border whatever its colour, which is why
// removeBorder makes this false.
bool hasBorder(const CanvasDocumentHost& canvas)
{
    const auto& frame = canvas.frameLayers();
    return frame.outerBorderWidth() > 0 || frame.innerBorderWidth() > 0 || frame.borderCornerRadius() > 0
        || frameImage(canvas) != nullptr;
}

void setBorderImageUrl(CanvasDocumentHost& canvas, const std::optional<std::string>& url)
{
    auto& frame = canvas.frameLayers();
    // Recorded before the address is checked, so an address that loads nothing is still
    // remembered; no address clears the remembered one.
    frame.setBorderImageWebUrl(url.value_or(""));
    if (frame.imgBorderLayer())
        frame.imgBorderLayer()->setImage(nullptr);
    if (!url || !isLoadableAddress(*url))
        return;
    loadFrame(canvas, *url, true);
}

// The web form carries only the outer line's colour and width, though "enabled" also counts the
// inner line and the radius: a radius of 10 alone gives width 0 and enabled true. The frame
// picture does not count here, as it has its own record.
base::Json customBorderInfo(const CanvasDocumentHost& canvas, bool isLocal)
{
    const auto& frame = canvas.frameLayers();
    base::Json record = base::Json::object();
    record["color"] = documentColorValue(frame.outerBorderColor(), isLocal);
    record["width"] = frame.outerBorderWidth();
    record["enabled"] = frame.outerBorderWidth() > 0 || frame.innerBorderWidth() > 0 || frame.borderCornerRadius() > 0;
    if (isLocal) {
        record["innerColor"] = documentColorValue(frame.innerBorderColor(), true);
        record["innerWidth"] = frame.innerBorderWidth();
        record["cornerRadius"] = frame.borderCornerRadius();
    }
    return record;
}

// A record that is disabled or lacks a boolean "enabled" leaves the canvas's present border
// untouched; it does not clear it.
void importCustomBorder(CanvasDocumentHost& canvas, const base::Json& record)
{
    auto* enabled = base::member(record, "enabled");
    if (!enabled || !enabled->is_boolean() || !enabled->get<bool>())
        return;
    auto& frame = canvas.frameLayers();
    frame.setOuterBorderColor(shell::colorFromJsonValue(base::member(record, "color")));
    frame.setOuterBorderWidth(document_fields::number(record, "width"));
    frame.setInnerBorderColor(shell::colorFromJsonValue(base::member(record, "innerColor")));
    frame.setInnerBorderWidth(document_fields::number(record, "innerWidth"));
    frame.setBorderCornerRadius(document_fields::number(record, "cornerRadius"));
}

// Writes the picture as the container's only sprite, or an empty container of the same kind when
// there is none. The local form may store a file in the project and remember it in the frame
// layers, so exporting can change the canvas's state.
base::Json exportBorderContainer(CanvasDocumentHost& canvas, const std::string& projectId, bool isLocal)
{
    auto& frame = canvas.frameLayers();
    auto image = frameImage(canvas);
    if (!image)
        return emptyBorderContainer();
    const auto& layer = *frame.imgBorderLayer();
    std::string dataUrl;
    if (isLocal) {
        // The file stored for this picture in this project serves as long as the frame is unchanged.
        bool stored = !frame.borderImageLocalUrl().empty() && frame.borderImageLocalImage() == image
            && frame.borderImageLocalProjectId() == projectId;
        // A different picture or another project needs a file of its own: a frame read from one
        // project and saved into a second is encoded again for the second.
        if (!stored) {
            auto png = gfx::encodePng(*image);
            auto localUrl = png.hasValue()
                ? LMProjectManager::shared().saveAssetData(projectId, std::span<const std::uint8_t>(png.value()), "png")
                : std::string();
            // Must be worked out before localUrl is moved from. If encoding or storing failed, an
            // empty address is remembered with no picture, so the next local export tries again.
            auto storedImage = localUrl.empty() ? nullptr : image;
            frame.setBorderImageLocal(std::move(localUrl), std::move(storedImage), projectId);
        }
        dataUrl = frame.borderImageLocalUrl();
    } else {
        // Falls back to the file a local export or import remembered. buildProjectDocument builds
        // the local form first, so that file is already known when the web form is made.
        dataUrl
            = isMakersWebAddress(frame.borderImageWebUrl()) ? frame.borderImageWebUrl() : frame.borderImageLocalUrl();
    }
    auto imageSize = image->size();
    auto bounds = layer.bounds();
    auto origin = layer.frame().origin;
    // An id read from a document is written back unchanged; without one the sprite gets a new
    // UUID.
    base::Json sprite {
        { "id", frame.borderImageObjectId().value_or(base::Uuid::generate().toString()) },
        { "type", "Sprite" },
        { "width", bounds.width() },
        { "height", bounds.height() },
        { "x", origin.x },
        { "y", origin.y },
        { "rotation", 0 },
        { "alpha", layer.alpha() },
        { "anchor", { { "x", 0.0 }, { "y", 0.0 } } },
        { "blendMode", 0 },
        { "flipHorizontal", false },
        { "flipVertical", false },
        { "effect", false },
        { "textureFrame",
            { { "x", 0.0 }, { "y", 0.0 }, { "width", imageSize.width }, { "height", imageSize.height },
                { "type", 1.0 } } },
        { "dataUrl", dataUrl },
    };
    // In the local form "dataUrl" names the project's file, so the web address travels separately,
    // and importBorderContainer passes it through currentBundleAddress.
    if (isLocal)
        sprite["webUrl"] = storedBundleAddress(frame.borderImageWebUrl());
    auto containerSize = canvas.viewMainImageContainer() ? canvas.viewMainImageContainer()->bounds().size : gfx::Size();
    auto children = base::Json::array();
    children.push_back(std::move(sprite));
    return base::Json {
        { "type", "Container" },
        { "knownObject", "BorderContainer" },
        { "width", containerSize.width },
        { "height", containerSize.height },
        { "x", 0 },
        { "y", 0 },
        { "children", std::move(children) },
    };
}

FrameSource frameSourceKind(std::string_view dataUrl)
{
    if (dataUrl.starts_with("https://") || dataUrl.starts_with("http://") || dataUrl.starts_with("data:image/svg+xml"))
        return FrameSource::web;
    if (isProjectDataReference(dataUrl))
        return FrameSource::projectFile;
    return FrameSource::refused;
}

// Reads only the first child, so an empty container, as written for a canvas without a frame,
// changes nothing. The id and web address are set before "dataUrl" is examined and stay set even
// if that is then refused.
void importBorderContainer(CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& container)
{
    auto* children = base::member(container, "children");
    if (!children || !children->is_array() || children->empty() || !(*children)[0].is_object())
        return;
    const auto& sprite = (*children)[0];
    auto& frame = canvas.frameLayers();
    auto* id = base::member(sprite, "id");
    frame.setBorderImageObjectId(id && id->is_string() ? std::optional(id->get<std::string>()) : std::nullopt);
    auto* webUrl = base::member(sprite, "webUrl");
    frame.setBorderImageWebUrl(
        webUrl && webUrl->is_string() ? currentBundleAddress(webUrl->get<std::string>()) : std::string());
    auto* dataUrlValue = base::member(sprite, "dataUrl");
    if (!dataUrlValue || !dataUrlValue->is_string())
        return;
    auto dataUrl = dataUrlValue->get<std::string>();
    switch (frameSourceKind(dataUrl)) {
    case FrameSource::refused:
        return;
    case FrameSource::projectFile: {
        auto image = LMProjectManager::shared().loadAssetImage(projectId, dataUrl);
        // Has to come before frameImage is read below: the layer may hold a reduced copy, and the
        // next export compares against the picture the layer holds, not the one loaded. A file
        // that cannot be read clears the frame.
        setBorderImage(canvas, image);
        // The file read is the one a later save may keep while the frame stays as it is.
        frame.setBorderImageLocal(image ? dataUrl : std::string(), image ? frameImage(canvas) : nullptr, projectId);
        return;
    }
    case FrameSource::web:
        // Replaces the address taken from "webUrl" above. An http or SVG data address is
        // remembered too, but isLoadableAddress keeps it from being loaded.
        frame.setBorderImageWebUrl(dataUrl);
        if (isLoadableAddress(dataUrl))
            loadFrame(canvas, dataUrl, false);
        return;
    }
}

namespace {

    // Connects the "customBorder" section to the functions above. Writing always gives a record,
    // even for a canvas without a border, whose "enabled" is then false.
    class CustomBorderSection final : public LMDocumentSection {
    public:
        CustomBorderSection()
            : LMDocumentSection("customBorder", InWebForm::Yes, ReadWithStageChildren::No)
        {
        }
        std::optional<base::Json> write(CanvasDocumentHost& canvas, const std::string&, bool isLocal) const override
        {
            return customBorderInfo(canvas, isLocal);
        }
        void read(
            CanvasDocumentHost& canvas, const std::string&, const base::Json& value, const base::Json&) const override
        {
            // A value that is not an object is ignored and the border stays as it is.
            if (value.is_object())
                importCustomBorder(canvas, value);
        }
    };

    // The "BorderContainer" of the stage.
    class BorderPart final : public LMStageRecordHooks::Border {
    public:
        std::optional<base::Json> write(
            CanvasDocumentHost& canvas, const std::string& projectId, bool isLocal) const override
        {
            return exportBorderContainer(canvas, projectId, isLocal);
        }
        void read(CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& container) const override
        {
            importBorderContainer(canvas, projectId, container);
        }
    };

} // namespace

// The lines go in as a document section and the picture as a stage record. Neither object keeps
// anything about a canvas, so one of each serves every canvas.
base::HookRegistrations installDocumentRecords(LMDocumentRegistry& registry)
{
    base::HookRegistrations registrations;
    registrations.add(registry.installSection(std::make_shared<CustomBorderSection>()));
    registrations.add(registry.stageRecords().install<LMStageRecordHooks::Border>(std::make_shared<BorderPart>()));
    return registrations;
}

} // namespace canvas_border
