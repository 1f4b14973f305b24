#include "editor/LMCanvasExporter.h"

#include <algorithm>
#include <cmath>

#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorResult.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMMemeExportGeometry.h"
#include "editor/LMObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/LMVideoBackground.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/hotspot/LMHotspotView.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MemoryArenas.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FinishedBitmap.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/Screen.h"
#include "shell/LMRater.h"

namespace {

// Widest still image an export makes, in pixels.
constexpr double kMaximumExportWidth = 2000;

} // namespace

LMCanvasExporter::LMCanvasExporter(LMEditorView& canvas)
    : m_canvas(canvas)
    , m_videoExportURL(base::Paths::documents() / "export_video.mp4")
{
    removeEndedProcessesExports();
}

LMCanvasExporter::~LMCanvasExporter()
{
    removeExportFiles();
}

void LMCanvasExporter::completeSaveForExport(bool, bool goOn, const std::optional<std::string>& message)
{
    if (goOn) {
        exportContent();
    } else {
        m_renderedAhead.reset();
        showExportError(message);
    }
    m_canvas.objects().resumeAnimations();
}

std::optional<double> LMCanvasExporter::stillExportWidth() const
{
    if (m_canvas.objects().hasAnimatedExportContent() || m_canvas.videoBackground().isEditableVideo())
        return std::nullopt;
    return m_canvas.inputs().mEditMode == shell::LM_MODE::_COLLAGE
        ? kMaximumExportWidth
        : std::min(m_canvas.widthReal(), kMaximumExportWidth);
}

void LMCanvasExporter::renderAhead()
{
    m_renderedAhead.reset();
    m_canvas.deselectAll();
    auto width = stillExportWidth();
    if (!width || m_canvas.widthReal() == 0)
        return;
    m_canvas.objects().sortObjectsByZOrder();
    if (drawsEnlarged(*width))
        return;
    m_renderedAhead = imageResult(drawAtCanvasSize());
}

void LMCanvasExporter::exportContent()
{
    if (m_renderedAhead) {
        auto result = std::move(*m_renderedAhead);
        m_renderedAhead.reset();
        if (result)
            finishExport(result);
        else
            showExportError(kExportImageError);
        return;
    }
    m_canvas.deselectAll();
    if (m_canvas.objects().hasAnimatedExportContent()) {
        exportAnimatedCanvas();
        return;
    }
    if (m_canvas.videoBackground().isEditableVideo()) {
        exportVideoCanvas();
        return;
    }
    double width = *stillExportWidth();
    if (m_canvas.widthReal() == 0) {
        showExportError(kExportImageError);
        return;
    }
    m_canvas.objects().sortObjectsByZOrder();
    renderExportImage(width);
}

// What the enlarged render changed, kept to put every view back exactly as it was.
struct LMEnlargedExportState {
    double factor { 1 };
    gfx::Size enlarged;
    gfx::AffineTransform containerTransform;
    gfx::Rect containerFrame;
    gfx::Rect imgViewFrame;
    // imgView's own layers (photo, design background, paint, borders) and the collage views.
    std::vector<std::pair<Ref<ui::View>, gfx::Rect>> layerFrames;
    double outerBorder { 0 };
    double innerBorder { 0 };
    double cornerRadius { 0 };
    LMMemeExportGeometry meme;
    struct Place {
        Ref<ui::View> view;
        gfx::Rect bounds;
        gfx::Point center;
        // A hotspot's content view.
        Ref<ui::View> inner;
        gfx::Rect innerBounds;
        gfx::Point innerCenter;
    };
    std::vector<Place> objects;
};

namespace {

// The handle margin of a kind: the content grows by the factor while the margin stays.
double exportHandleMargin(const LMObjectView& object)
{
    switch (object.objectViewType()) {
    case LMObjectViewType::image:
    case LMObjectViewType::text:
    case LMObjectViewType::gif:
        return 15;
    default:
        return 0;
    }
}

void finishExportRender(LMEditorView& canvas, const gfx::AffineTransform& containerTransform, LMEditorHost* screen)
{
    // Set only when it changed: a layer set at all is repainted by the next frame, the whole canvas here.
    if (canvas.viewMainImageContainer()->transform() != containerTransform)
        canvas.viewMainImageContainer()->setTransform(containerTransform);
    if (canvas.videoBackground().isEditableVideo() && canvas.giphyView())
        canvas.giphyView()->setHidden(false);
    if (screen)
        screen->removeExportCover();
    canvas.photoEffectChain()->releasePhotoPixels();
}

Ref<gfx::Image> drawContainer(LMEditorView& canvas, gfx::Size size, double scale)
{
    if (!(size.width > 0 && size.height > 0))
        return nullptr;
    LMTransparencyPatternLeftOut leftOut(canvas.igvTransparentBackground());
    canvas.layoutIfNeeded();
    auto bitmap = gfx::BitmapContext::create(size, scale, gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.setInterpolationQuality(gfx::InterpolationQuality::High);
    // A canvas of a fractional size in points takes whole pixels rounded up: drawn at the plain scale, the last row
    // or column would be covered only in part and save see-through. The canvas is stretched over them instead.
    auto pixels = bitmap.value()->pixelSize();
    double across = pixels.width / (size.width * scale), down = pixels.height / (size.height * scale);
    if (across != 1 || down != 1)
        context.scale(across, down);
    renderKeptPicture(canvas.viewMainImageContainer()->layer(), context);
    return gfx::finishBitmap(std::move(bitmap.value()));
}

} // namespace

bool LMCanvasExporter::drawsEnlarged(double width) const
{
    // Designs of a custom size are drawn enlarged to the export width: the canvas is resized to it and
    // every object grown with it, so the picture gains detail rather than pixels.
    bool allowsCustom = false;
    if (m_canvas.inputs().designItem) {
        if (auto* item = base::member(*m_canvas.inputs().designItem, "item"); item && base::isObject(*item))
            allowsCustom = base::boolOr(*item, "AllowCustom");
    }
    // The size the container has untransformed.
    auto size = m_canvas.viewMainImageContainer()->bounds().size;
    return allowsCustom && size.width > 0 && size.height > 0 && width / ui::Screen::main().scale() > size.width
        && m_canvas.inputs().mEditMode != shell::LM_MODE::_MEME;
}

gfx::AffineTransform LMCanvasExporter::beginExportRender()
{
    if (auto* screen = m_canvas.host())
        screen->showExportCover();
    if (m_canvas.videoBackground().isEditableVideo() && m_canvas.giphyView())
        m_canvas.giphyView()->setHidden(true);
    auto savedTransform = m_canvas.viewMainImageContainer()->transform();
    if (savedTransform != gfx::AffineTransform {})
        m_canvas.viewMainImageContainer()->setTransform(gfx::AffineTransform {});
    return savedTransform;
}

Ref<gfx::Image> LMCanvasExporter::drawAtCanvasSize()
{
    auto savedTransform = beginExportRender();
    auto image = drawContainer(m_canvas, m_canvas.viewMainImageContainer()->frame().size, ui::Screen::main().scale());
    finishExportRender(m_canvas, savedTransform, m_canvas.host());
    return image;
}

void LMCanvasExporter::renderExportImage(double width)
{
    if (!drawsEnlarged(width)) {
        makeImageResult(drawAtCanvasSize());
        return;
    }
    auto savedTransform = beginExportRender();
    auto size = m_canvas.viewMainImageContainer()->frame().size;
    double newW = width / ui::Screen::main().scale();
    double factor = newW / size.width;
    LMEnlargedExportState state;
    state.factor = factor;
    state.enlarged = { newW, size.height * factor };
    state.containerTransform = savedTransform;
    enlargeForExport(state);
    renderPhoto(state);
}

void LMCanvasExporter::enlargeForExport(LMEnlargedExportState& state)
{
    double f = state.factor;
    double newW = state.enlarged.width;
    double newH = state.enlarged.height;
    gfx::Rect enlargedBounds { 0, 0, newW, newH };

    // Everything is taken before the first resize: the container's layout moves views that resize with it.
    state.containerFrame = m_canvas.viewMainImageContainer()->frame();
    state.imgViewFrame = m_canvas.imgView()->frame();
    for (const auto& view : m_canvas.imgView()->subviews()) {
        if (!dynamic_cast<LMObjectView*>(view.get()))
            state.layerFrames.emplace_back(view, view->frame());
    }
    for (const auto& view :
        { m_canvas.collage().collageView(), Ref<ui::View>(m_canvas.collage().collageOverlayImageView()) }) {
        if (view && view->superview() != m_canvas.imgView().get())
            state.layerFrames.emplace_back(view, view->frame());
    }
    for (const auto& view : m_canvas.objects().arrayObjects()) {
        LMEnlargedExportState::Place place { view, view->bounds(), view->center(), nullptr, {}, {} };
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(view.get())) {
            if (auto* inner = hotspot->innerView()) {
                place.inner = inner->shared_from_this();
                place.innerBounds = inner->bounds();
                place.innerCenter = inner->center();
            }
        }
        state.objects.push_back(std::move(place));
    }
    state.outerBorder = m_canvas.frameLayers().outerBorderWidth();
    state.innerBorder = m_canvas.frameLayers().innerBorderWidth();
    state.cornerRadius = m_canvas.frameLayers().borderCornerRadius();
    state.meme = m_canvas.meme().exportGeometry();

    // The container at the enlarged size.
    m_canvas.viewMainImageContainer()->setFrame({ state.containerFrame.origin, state.enlarged });
    m_canvas.imgView()->setFrame(enlargedBounds);
    m_canvas.viewMainImageContainer()->layoutIfNeeded();
    for (const auto& view :
        { m_canvas.collage().collageView(), Ref<ui::View>(m_canvas.collage().collageOverlayImageView()) }) {
        if (view)
            view->setFrame(m_canvas.imgView()->bounds());
    }
    if (m_canvas.collage().collageView()) {
        m_canvas.collage().collageView()->setNeedsLayout();
        m_canvas.collage().collageView()->layoutIfNeeded();
    }
    if (const auto& board = m_canvas.paintLayer().imgPaintBoard())
        board->setFrame(enlargedBounds);
    if (m_canvas.frameLayers().imgBorderLayer())
        m_canvas.frameLayers().imgBorderLayer()->setFrame(enlargedBounds);
    if (m_canvas.frameLayers().outerBorderWidth() > 0 || m_canvas.frameLayers().innerBorderWidth() > 0
        || m_canvas.frameLayers().borderCornerRadius() > 0) {
        m_canvas.frameLayers().setOuterBorderWidth(state.outerBorder * f);
        m_canvas.frameLayers().setInnerBorderWidth(state.innerBorder * f);
        m_canvas.frameLayers().setBorderCornerRadius(state.cornerRadius * f);
    }
    if (m_canvas.imgEffectBorderLayer())
        m_canvas.imgEffectBorderLayer()->setFrame(enlargedBounds);

    m_canvas.meme().enlargeForExport(state.meme, f, state.enlarged);

    // Objects: the content grows by the factor, the handle margin stays.
    for (const auto& place : state.objects) {
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(place.view.get())) {
            hotspot->scaleContent(f);
            continue;
        }
        auto* object = dynamic_cast<LMObjectView*>(place.view.get());
        double m = object ? exportHandleMargin(*object) : 0;
        double dh = (f - 1) * 2 * m;
        double dw = dh * (object ? object->exportMarginWidthFactor() : 1);
        place.view->setBounds({ 0, 0, f * place.bounds.width() - dw, f * place.bounds.height() - dh });
        place.view->setCenter({ f * place.center.x, f * place.center.y });
        if (object)
            object->didResizeForExport();
    }
}

void LMCanvasExporter::renderPhoto(LMEnlargedExportState& state)
{
    // The photo (or every collage cell) is filtered again at the new size, then the canvas is drawn.
    m_canvas.photoEffectChain()->renderPhoto([this, &state] { renderImage(state); });
}

void LMCanvasExporter::renderImage(LMEnlargedExportState& state)
{
    auto image = drawContainer(m_canvas, state.enlarged, ui::Screen::main().scale());

    // Back to the former geometry; the saved values are put back rather than divided again, so nothing drifts.
    m_canvas.viewMainImageContainer()->setFrame(state.containerFrame);
    m_canvas.imgView()->setFrame(state.imgViewFrame);
    m_canvas.viewMainImageContainer()->layoutIfNeeded();
    for (const auto& [view, frame] : state.layerFrames)
        view->setFrame(frame);
    if (m_canvas.collage().collageView()) {
        m_canvas.collage().collageView()->setNeedsLayout();
        m_canvas.collage().collageView()->layoutIfNeeded();
    }
    m_canvas.photoEffectChain()->refreshPhotoFilters();
    if (state.outerBorder > 0 || state.innerBorder > 0 || state.cornerRadius > 0
        || m_canvas.frameLayers().outerBorderWidth() > 0 || m_canvas.frameLayers().innerBorderWidth() > 0
        || m_canvas.frameLayers().borderCornerRadius() > 0) {
        m_canvas.frameLayers().setOuterBorderWidth(state.outerBorder);
        m_canvas.frameLayers().setInnerBorderWidth(state.innerBorder);
        m_canvas.frameLayers().setBorderCornerRadius(state.cornerRadius);
    }
    m_canvas.meme().restoreAfterExport(state.meme);
    for (const auto& place : state.objects) {
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(place.view.get()))
            hotspot->scaleContent(1 / state.factor);
        place.view->setBounds(place.bounds);
        place.view->setCenter(place.center);
        if (place.inner) {
            place.inner->setBounds(place.innerBounds);
            place.inner->setCenter(place.innerCenter);
        }
        if (auto* object = dynamic_cast<LMObjectView*>(place.view.get()))
            object->didRestoreAfterExport();
    }

    finishExportRender(m_canvas, state.containerTransform, m_canvas.host());
    makeImageResult(image);
}

std::shared_ptr<LMEditorResult> LMCanvasExporter::imageResult(const Ref<gfx::Image>& image) const
{
    // The result is the picture as its PNG shows it; the PNG itself is made only where it is saved.
    Ref<gfx::Image> decoded;
    if (image) {
        if (auto again = gfx::decodedAsPng(*image); again.hasValue())
            decoded = again.value();
    }
    if (!decoded)
        return nullptr;
    auto result = std::make_shared<LMEditorResult>(LMEditorResultType::image, std::nullopt, std::nullopt);
    result->image = decoded;
    return result;
}

void LMCanvasExporter::makeImageResult(const Ref<gfx::Image>& image)
{
    if (auto result = imageResult(image))
        finishExport(result);
    else
        showExportError(kExportImageError);
}

void LMCanvasExporter::finishExport(const std::shared_ptr<LMEditorResult>& result)
{
    LMProgressHUD::dismiss();
    // The export's working memory, let go on its threads, goes back before the Share screen is built over
    // the editor.
    base::returnFreedMemory();
    if (auto* screen = m_canvas.host())
        screen->didFinishExport(result);
    // Counting the export rewrites the settings file and waits for the disk: done on a queue of its own, one count
    // after another, while the main thread goes on to the Share screen's frames.
    static Ref<base::DispatchQueue> counting = base::DispatchQueue::makeSerial("export count");
    counting->async([defaults = base::UserDefaults::standard()] {
        defaults->set("keyLMRaterSignificantEventCount", defaults->integer("keyLMRaterSignificantEventCount") + 1);
        (void)defaults->synchronize();
        // The rating prompt, when this export made it due, over the Share screen.
        base::DispatchQueue::main().async([] { shell::LMRater::checkOnFrontScreen(); });
    });
}

void LMCanvasExporter::showExportError(const std::optional<std::string>& message)
{
    LMProgressHUD::dismiss();
    auto* screen = m_canvas.host();
    if (screen && message && !message->empty())
        screen->presentExportErrorAlert(*message);
}
