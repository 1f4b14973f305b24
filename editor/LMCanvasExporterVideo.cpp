#include "editor/LMCanvasExporter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "editor/LMAnimatedContent.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorResult.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/LMVideoDisplayInfo.h"
#include "editor/ViewGeometry.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/av/Asset.h"
#include "platform/av/Composition.h"
#include "platform/av/ExportSession.h"
#include "platform/av/VideoComposition.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/ProcessFiles.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/kit/VideoToGif.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/window/Screen.h"

namespace {

// Every export writes a file of its own, so no export ever replaces a file another one (or the canvas's
// own clip) still uses. The name carries the process, so that a start removes what an ended one left.
constexpr std::string_view kExportFilePrefix = "export_video-";

// What the export captured of the container, drawn under and over the canvas in every frame.
struct CapturedContainer {
    Ref<gfx::Image> background;
    Ref<gfx::Image> overlay;
};

// The container drawn at the screen's scale; with `hideCanvas` the canvas view is left out as well as the
// video view.
CapturedContainer captureContainer(LMEditorView& canvas, bool hideCanvas)
{
    auto& container = *canvas.viewMainImageContainer();
    LMTransparencyPatternLeftOut leftOut(canvas.igvTransparentBackground());
    canvas.giphyView()->setHidden(true);
    if (hideCanvas)
        canvas.imgView()->setHidden(true);
    auto savedTransform = container.transform();
    container.setTransform(gfx::AffineTransform {});
    auto size = container.bounds().size;
    auto colour = container.backgroundColor();
    double scale = ui::Screen::main().scale();

    CapturedContainer captured;
    if (auto bitmap = gfx::BitmapContext::create(size, scale, gfx::Opaque::No); bitmap.hasValue()) {
        if (colour) {
            bitmap.value()->context().setFillColor(*colour);
            bitmap.value()->context().fillRect({ 0, 0, size.width, size.height });
        }
        captured.background = bitmap.value()->makeImage();
    }
    container.setBackgroundColor(std::nullopt);
    if (auto bitmap = gfx::BitmapContext::create(size, scale, gfx::Opaque::No); bitmap.hasValue()) {
        bitmap.value()->context().setInterpolationQuality(gfx::InterpolationQuality::High);
        container.layoutIfNeeded();
        renderKeptPicture(container.layer(), bitmap.value()->context());
        captured.overlay = bitmap.value()->makeImage();
    }
    container.setBackgroundColor(colour);
    container.setTransform(savedTransform);
    canvas.giphyView()->setHidden(false);
    canvas.imgView()->setHidden(false);
    return captured;
}

// The view's bounds without an object's handle margin, when it has one: what its picture covers.
gfx::Rect pictureBounds(ui::View& view)
{
    auto* object = dynamic_cast<LMObjectView*>(&view);
    if (object && object->hasContentInset())
        return view.bounds().insetBy(object->globalInset, object->globalInset);
    return view.bounds();
}

// The object's picture without its handle margin (or the part `inset` names), at the screen's scale unless
// another is given.
Ref<gfx::Image> stillPicture(ui::View& view, gfx::Rect inset, double scale = ui::Screen::main().scale())
{
    view.layoutIfNeeded();
    auto bitmap = gfx::BitmapContext::create(inset.size, scale, gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.translate(-inset.origin.x, -inset.origin.y);
    drawWholeHierarchy(view, context);
    return bitmap.value()->makeImage();
}

// One subview of the canvas as a layer of the exported video: its place and turn scaled to the video's
// pixels, its picture (or its moving content) inside.
Ref<ui::Layer> exportLayerFor(ui::View& view, double s)
{
    auto layer = ui::Layer::create();
    auto inset = pictureBounds(view);
    auto center = view.center();
    double w = inset.size.width;
    double h = inset.size.height;
    layer->setFrame({ s * center.x - s * w / 2, s * center.y - s * h / 2, s * w, s * h });
    auto t = view.transform();
    double sx = std::sqrt(t.a * t.a + t.c * t.c);
    double sy = std::sqrt(t.b * t.b + t.d * t.d);
    double angle = std::atan2(t.b, t.a);
    layer->setAffineTransform(
        gfx::AffineTransform::makeScale(sx, sy).concatenating(gfx::AffineTransform::makeRotation(angle)));

    if (auto* content = dynamic_cast<LMAnimatedContent*>(&view); content && content->isAnimatedForExport()) {
        content->fillExportLayer(*layer, s);
        return layer;
    }
    layer->setContents(dynamic_cast<LMObjectView*>(&view) ? stillPicture(view, inset) : snapshotImage(view));
    return layer;
}

// A still subview drawn straight into a picture of the canvas at the video's pixels, where its layer would
// put it: the same place, turn and margin as exportLayerFor, without a picture at the screen's scale first.
void drawStillView(gfx::GraphicsContext& context, ui::View& view, double s)
{
    view.layoutIfNeeded();
    auto inset = pictureBounds(view);
    auto center = view.center();
    double w = inset.size.width;
    double h = inset.size.height;
    auto t = view.transform();
    double sx = std::sqrt(t.a * t.a + t.c * t.c);
    double sy = std::sqrt(t.b * t.b + t.d * t.d);
    double angle = std::atan2(t.b, t.a);
    gfx::GraphicsStateSaver saver(context);
    context.translate(s * center.x, s * center.y);
    context.concatCTM(gfx::AffineTransform::makeScale(sx, sy).concatenating(gfx::AffineTransform::makeRotation(angle)));
    context.scale(s, s);
    context.translate(-w / 2, -h / 2);
    context.clipToRect({ 0, 0, w, h });
    context.translate(-inset.origin.x, -inset.origin.y);
    drawWholeHierarchy(view, context);
}

// Draws one exported frame: the container's background, the video in the canvas area, the canvas's layers
// as they are at that time, and the rest of the container over them. Runs on the export's thread; the
// layers belong to this export alone and are only read.
struct FrameCompositor {
    Ref<gfx::Image> background;
    Ref<gfx::Image> overlay;
    gfx::Rect canvasRect;
    gfx::Rect renderRect;
    Ref<ui::Layer> canvasLayer;

    void operator()(gfx::GraphicsContext& context, const gfx::Image& videoFrame, av::Time time) const
    {
        if (background)
            context.drawImage(*background, renderRect);
        context.drawImage(videoFrame, canvasRect);
        if (canvasLayer) {
            context.save();
            context.translate(canvasRect.origin.x, canvasRect.origin.y);
            ui::LayerRenderer(time.seconds(), ui::RenderTarget::Picture).render(*canvasLayer, context);
            context.restore();
        }
        if (overlay)
            context.drawImage(*overlay, renderRect);
    }
};

Ref<gfx::Image> flattenedImage(const Ref<gfx::Image>& image, gfx::Size size)
{
    if (!image)
        return nullptr;
    gfx::Size pixels { std::ceil(size.width), std::ceil(size.height) };
    // A picture that shows nothing is left out of the frames; one of a single opaque colour is filled in
    // rather than resampled.
    if (auto pixel = image->uniformPixel(); pixel && (pixel->a == 0 || pixel->a == 255)) {
        if (pixel->a == 0)
            return nullptr;
        auto bitmap = gfx::BitmapContext::create(pixels, 1);
        if (!bitmap.hasValue())
            return image;
        bitmap.value()->context().setFillColor(gfx::Color::fromRGBA8(pixel->r, pixel->g, pixel->b));
        bitmap.value()->context().fillRect({ 0, 0, size.width, size.height });
        return bitmap.value()->makeImage();
    }
    auto flattened = gfx::drawImageIntoNewBitmap(
        *image, pixels, { 0, 0, size.width, size.height }, gfx::InterpolationQuality::High);
    if (!flattened.hasValue())
        return image;
    return flattened.value();
}

} // namespace

void setExportStillContents(ui::Layer& layer, LMObjectView& object, double s)
{
    auto inset = pictureBounds(object);
    double w = inset.width(), h = inset.height();
    if (!(w > 0 && h > 0))
        return;
    double screenScale = ui::Screen::main().scale();
    if (std::max(w, h) * screenScale <= gfx::kMaxImageDimension) {
        layer.setContents(stillPicture(object, inset));
        return;
    }
    // Tiles at the pixels the video shows the object at (never finer than the screen's), within a budget
    // that keeps a text of the longest length to a few hundred megabytes at most.
    constexpr double kTileSide = 4096;
    constexpr double kMostPixels = 64e6;
    auto t = object.transform();
    double objectScale = std::max(std::hypot(t.a, t.c), std::hypot(t.b, t.d));
    double scale = std::min({ screenScale, s * objectScale, std::sqrt(kMostPixels / (w * h)) });
    if (!(scale > 0))
        return;
    double step = kTileSide / scale;
    for (double y = 0; y < h; y += step) {
        for (double x = 0; x < w; x += step) {
            gfx::Rect part { inset.origin.x + x, inset.origin.y + y, std::min(step, w - x), std::min(step, h - y) };
            auto tile = ui::Layer::create();
            tile->setFrame({ s * x, s * y, s * part.width(), s * part.height() });
            tile->setContents(stillPicture(object, part, scale));
            layer.addSublayer(tile);
        }
    }
}

void LMCanvasExporter::exportAnimatedCanvas()
{
    // The container's pictures and the still layers are made once for this export.
    gfx::BitmapPool::MadeOnce madeOnce;
    auto* screen = m_canvas.host();
    if (screen)
        screen->showExportCover();
    auto captured = captureContainer(m_canvas, true);
    if (screen)
        screen->removeExportCover();
    // Frames are composed from the captured pictures alone.
    m_canvas.photoEffectChain()->releasePhotoPixels();
    composeExport(captured.background, captured.overlay, true);
}

void LMCanvasExporter::exportVideoCanvas()
{
    // The container's pictures and the still layers are made once for this export.
    gfx::BitmapPool::MadeOnce madeOnce;
    auto* screen = m_canvas.host();
    if (screen)
        screen->showExportCover();
    auto captured = captureContainer(m_canvas, false);
    if (screen)
        screen->removeExportCover();
    m_canvas.photoEffectChain()->releasePhotoPixels();
    if (!m_canvas.inputs().editVideoURL) {
        showExportError(kExportSetupError);
        return;
    }
    composeExport(captured.background, captured.overlay, false);
}

void LMCanvasExporter::composeExport(
    const Ref<gfx::Image>& background, const Ref<gfx::Image>& overlay, bool withObjectLayers)
{
    if (!background) {
        showExportError(kExportSetupError);
        return;
    }
    auto composition = av::Composition::create();
    auto track = composition->addMutableTrack(av::MediaType::Video);
    if (!track) {
        showExportError(kExportSetupError);
        return;
    }
    av::VideoCompositionLayerInstruction layerInstruction(track->trackId());
    av::Time frameDuration { 1, 30 };
    auto containerBounds = m_canvas.viewMainImageContainer()->bounds();
    auto canvasFrame = m_canvas.imgView()->frame();
    double s = 1;
    av::Time length;
    // A canvas made from a GIF plays the GIF's frames at their own delays; a fixed rate would even them out.
    bool keepsClipFrameTimes = false;

    if (m_canvas.inputs().editVideoURL) {
        auto opened = av::Asset::open(*m_canvas.inputs().editVideoURL);
        if (!opened.hasValue() || opened.value()->tracksWithMediaType(av::MediaType::Video).empty()) {
            showExportError(kExportSetupError);
            return;
        }
        auto asset = opened.value();
        auto videoTrack = asset->tracksWithMediaType(av::MediaType::Video).front();
        length = asset->duration();
        auto inserted = track->insertTimeRange({ av::Time::zero(), length }, asset, videoTrack, av::Time::zero());
        if (!inserted.hasValue())
            base::log("video export: the clip could not be inserted: " + inserted.error().message);
        auto audioTracks = asset->tracksWithMediaType(av::MediaType::Audio);
        if (!audioTracks.empty()) {
            auto audio = composition->addMutableTrack(av::MediaType::Audio);
            if (audio)
                (void)audio->insertTimeRange(
                    { av::Time::zero(), length }, asset, audioTracks.front(), av::Time::zero());
        }
        auto info = videoDisplayInfo(*asset);
        s = canvasFrame.size.width > 0 ? std::max(info.width / canvasFrame.size.width, 1.0) : 1.0;
        double rw = s * containerBounds.size.width;
        double rh = s * containerBounds.size.height;
        auto transform = videoTrack.preferredTransform.concatenating(
            gfx::AffineTransform::makeScale(rw / info.width, rh / info.height));
        if (info.isPortrait && (info.orientation == 6 || info.orientation == 7))
            transform
                = gfx::AffineTransform::makeTranslation(-videoTrack.preferredTransform.ty, 0).concatenating(transform);
        layerInstruction.setTransform(transform, av::Time::zero());
        layerInstruction.setOpacity(0, length);
        if (videoTrack.minFrameDuration.isValid())
            frameDuration = videoTrack.minFrameDuration;
        keepsClipFrameTimes = m_canvas.inputs().editSourceType == shell::LM_EDIT_SOURCE_TYPE::_GIF;
    } else {
        // No clip: blank frames at the render size for the animation's length, never under a second.
        length = av::Time::fromSeconds(std::max(m_canvas.objects().animationDuration(), 1.0), 600);
        track->insertEmptyTimeRange({ av::Time::zero(), length });
    }

    gfx::Size renderSize { s * containerBounds.size.width, s * containerBounds.size.height };
    FrameCompositor compositor;
    compositor.background = background->withScaleAndOrientation(background->scale(), gfx::ImageOrientation::Up);
    compositor.overlay
        = overlay ? overlay->withScaleAndOrientation(overlay->scale(), gfx::ImageOrientation::Up) : nullptr;
    compositor.renderRect = { 0, 0, renderSize.width, renderSize.height };
    compositor.canvasRect = { s * canvasFrame.origin.x, s * canvasFrame.origin.y, s * canvasFrame.size.width,
        s * canvasFrame.size.height };
    if (withObjectLayers) {
        // Layers are drawn in the canvas layer's own space, placed at the canvas's place by the compositor.
        gfx::Rect canvasBounds { 0, 0, compositor.canvasRect.size.width, compositor.canvasRect.size.height };
        auto canvasLayer = ui::Layer::create();
        canvasLayer->setFrame(canvasBounds);
        canvasLayer->setBackgroundColor(m_canvas.imgView()->backgroundColor());
        // Still subviews between moving ones are drawn once into pictures of the video's pixels, so each
        // frame redraws only the moving layers and a few copies.
        std::vector<ui::View*> stillGroup;
        auto flushStillGroup = [&] {
            if (stillGroup.empty())
                return;
            gfx::IntSize pixels { int(std::ceil(canvasBounds.size.width)), int(std::ceil(canvasBounds.size.height)) };
            if (auto bitmap = gfx::BitmapContext::createWithPixels(pixels, gfx::Opaque::No); bitmap.hasValue()) {
                bitmap.value()->context().setInterpolationQuality(gfx::InterpolationQuality::High);
                for (auto* view : stillGroup)
                    drawStillView(bitmap.value()->context(), *view, s);
                auto layer = ui::Layer::create();
                layer->setFrame(canvasBounds);
                layer->setContents(bitmap.value()->makeImage());
                canvasLayer->addSublayer(layer);
            }
            stillGroup.clear();
        };
        for (const auto& subview : m_canvas.imgView()->subviews()) {
            if (subview->isHidden())
                continue;
            auto* content = dynamic_cast<LMAnimatedContent*>(subview.get());
            if (content && content->isAnimatedForExport()) {
                flushStillGroup();
                canvasLayer->addSublayer(exportLayerFor(*subview, s));
                continue;
            }
            stillGroup.push_back(subview.get());
        }
        flushStillGroup();
        compositor.canvasLayer = canvasLayer;
    }
    // The container's pictures at the video's pixels, drawn once rather than scaled every frame.
    compositor.background = flattenedImage(compositor.background, renderSize);
    compositor.overlay = flattenedImage(compositor.overlay, renderSize);

    av::VideoComposition videoComposition;
    videoComposition.renderSize = renderSize;
    videoComposition.frameDuration = frameDuration;
    if (keepsClipFrameTimes)
        videoComposition.sourceTrackIDForFrameTiming = track->trackId();
    av::VideoCompositionInstruction instruction;
    instruction.timeRange = { av::Time::zero(), length };
    instruction.layerInstructions = { layerInstruction };
    videoComposition.instructions = { instruction };
    videoComposition.compositingHook = compositor;

    auto session = av::ExportSession::create(composition, av::ExportSession::Preset::MediumQuality);
    if (!session) {
        showExportError(kExportSetupError);
        return;
    }
    session->setOutputUrl(newExportFile());
    session->setShouldOptimizeForNetworkUse(true);
    session->setVideoComposition(std::move(videoComposition));
    m_exportSession = session;
    // The export keeps the canvas (and so its exporter) until its completion has run.
    auto self = std::static_pointer_cast<LMEditorView>(m_canvas.shared_from_this());
    session->exportAsynchronously([self, session, keepsClipFrameTimes] {
        base::DispatchQueue::main().async([self, session, keepsClipFrameTimes] {
            self->exporter().onVideoExportFinished(session, keepsClipFrameTimes);
        });
    });
}

void LMCanvasExporter::removeEndedProcessesExports()
{
    base::process_files::removeLeftovers(base::Paths::tmp(), kExportFilePrefix);
}

std::filesystem::path LMCanvasExporter::newExportFile()
{
    static std::atomic<uint64_t> counter { 0 };
    auto file = base::Paths::tmp()
        / base::process_files::name(kExportFilePrefix, std::to_string(counter.fetch_add(1)) + ".mp4");
    m_exportFiles.push_back(file);
    return file;
}

void LMCanvasExporter::removeExportFiles()
{
    for (const auto& file : std::exchange(m_exportFiles, {})) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

void LMCanvasExporter::onVideoExportFinished(
    const std::shared_ptr<av::ExportSession>& session, bool keepsClipFrameTimes)
{
    if (m_exportSession == session)
        m_exportSession = nullptr;
    if (!session || session->status() != av::ExportSession::Status::Completed || session->outputUrl().empty()) {
        if (session && session->error())
            base::log("video export failed: " + session->error()->message);
        showExportError(kExportFailedError);
        return;
    }
    auto output = session->outputUrl();
    if (m_canvas.inputs().editSourceType == shell::LM_EDIT_SOURCE_TYPE::_GIF) {
        kit::VideoToGif::Request request;
        request.sourceUrl = output;
        request.scalePreset = kit::VideoToGif::ScalePreset::Original;
        request.loopCount = 0;
        request.keepsFrameTimes = keepsClipFrameTimes;
        auto self = std::static_pointer_cast<LMEditorView>(m_canvas.shared_from_this());
        kit::VideoToGif::createGif(request, [self, output](base::Expected<std::filesystem::path> gif) {
            // The video was only the way to the GIF.
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
            self->exporter().onGIFCreated(gif.toOptional());
        });
        return;
    }
    std::optional<std::vector<std::uint8_t>> data;
    if (auto bytes = base::readFile(output); bytes.hasValue())
        data = std::vector<std::uint8_t>(bytes.value().begin(), bytes.value().end());
    finishExport(std::make_shared<LMEditorResult>(LMEditorResultType::video, std::move(data), output));
}

void LMCanvasExporter::onGIFCreated(const std::optional<std::filesystem::path>& gifUrl)
{
    if (!gifUrl) {
        showExportError(kExportGifError);
        return;
    }
    auto bytes = base::readFile(*gifUrl);
    if (!bytes.hasValue()) {
        showExportError(kExportGifError);
        return;
    }
    std::vector<std::uint8_t> data(bytes.value().begin(), bytes.value().end());
    finishExport(std::make_shared<LMEditorResult>(LMEditorResultType::gif, std::move(data), *gifUrl));
}
