/*
 * Plays the canvas's animated objects and exports the canvas. exportContent chooses between an
 * animated, a video and a still export. A still is drawn either at the canvas's own size or, for
 * designs that allow a custom size, enlarged: enlargeForExport saves and grows the views,
 * renderPhoto filters the photo again, and renderImage draws and puts everything back. Both still
 * routes end in finishExportRender, which undoes the temporary changes, and then in
 * makeImageResult, which hands the picture to the host or reports an error.
 */
#include "editor/LMEditorView.h"

#include <algorithm>
#include <cmath>

#include "editor/LMAnimatedContent.h"
#include "editor/LMEditorResult.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/hotspot/LMHotspotView.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/Screen.h"

namespace {

// Gives null for a view without animated content, which lets the loops below skip still objects.
LMAnimatedContent* animatedContentOf(const Ref<ui::View>& view)
{
    return dynamic_cast<LMAnimatedContent*>(view.get());
}

// Widest still image an export makes, in pixels.
constexpr double kMaximumExportWidth = 2000;

} // namespace

// Playback.

bool LMEditorView::hasAnimatedObjects() const
{
    return std::any_of(arrayObjects.begin(), arrayObjects.end(), [](const Ref<ui::View>& view) {
        auto* content = animatedContentOf(view);
        return content && content->showsPlayButton();
    });
}

// The longest object sets the length: objects of 2 and 3.5 seconds beside one without a length
// give 3.5. With no animated object the result is 0.
double LMEditorView::animationDuration() const
{
    double duration = 0;
    for (const auto& view : arrayObjects) {
        if (auto* content = animatedContentOf(view)) {
            if (auto length = content->exportAnimationLength())
                duration = std::max(duration, *length);
        }
    }
    return duration;
}

void LMEditorView::playAnimations()
{
    deselectAll();
    // The loop runs over a copy of the list, so a playback call that adds or removes objects can't
    // invalidate the iteration. The two functions below do the same.
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->playAnimating();
    }
}

void LMEditorView::stopAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->stopAnimating();
    }
}

void LMEditorView::resumeAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->resumeAnimating();
    }
}

// Export entry and still export.

void LMEditorView::completeSaveForExport(bool, bool goOn, const std::optional<std::string>& message)
{
    // Without permission to go on, the message is shown and nothing is exported; the animations
    // resume either way.
    if (goOn)
        exportContent();
    else
        showExportError(message);
    resumeAnimations();
}

// Asks a different question from hasAnimatedObjects: whether an object makes the export itself
// animated, not whether it shows a play button.
bool LMEditorView::hasAnimatedExportContent() const
{
    return std::any_of(arrayObjects.begin(), arrayObjects.end(), [](const Ref<ui::View>& view) {
        auto* content = animatedContentOf(view);
        return content && content->isAnimatedForExport();
    });
}

void LMEditorView::exportContent()
{
    // The selection is cleared before any of the three exports starts.
    deselectAll();
    // Animated objects are tested before the video, so a video canvas that also has animated
    // objects takes the animated route.
    if (hasAnimatedExportContent()) {
        exportAnimatedCanvas();
        return;
    }
    if (mIsEditableVideo) {
        exportVideoCanvas();
        return;
    }
    // A collage is exported at the full 2000 pixels whatever its source width. Other modes keep
    // their real width up to that limit: 800 stays 800 and 3000 becomes 2000.
    double width = m_inputs.mEditMode == shell::LM_MODE::_COLLAGE ? kMaximumExportWidth
                                                                  : std::min(widthReal, kMaximumExportWidth);
    // Stops before the cover is shown or any view is changed, so there's nothing to put back. A
    // collage without a real width ends here too.
    if (widthReal == 0) {
        showExportError(kExportImageError);
        return;
    }
    sortObjectsByZOrder();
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
    double topMemeHeight { 0 };
    double bottomMemeHeight { 0 };
    // The optional values stay empty when their label or view doesn't exist, and the restoring
    // code then leaves it out.
    std::optional<text::Font> topMemeFont;
    std::optional<text::Font> bottomMemeFont;
    std::optional<text::Font> keepCalmFont;
    std::optional<gfx::Rect> keepCalmBounds;
    gfx::Rect keepCalmImageFrame;
    gfx::Rect keepCalmLabelFrame;
    // An object is kept by bounds and centre, since the frame of a turned view is only the box
    // around it and couldn't restore the view.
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
    switch (object.objectViewType) {
    case LMObjectViewType::image:
    case LMObjectViewType::text:
    case LMObjectViewType::gif:
        return 15;
    default:
        return 0;
    }
}

// Undoes what renderExportImage did before drawing: the cleared transform, the hidden video holder
// and the cover. It must run after the drawing, or the cover would lift while the canvas is still
// altered.
void finishExportRender(LMEditorView& canvas, const gfx::AffineTransform& containerTransform, LMEditorHost* screen)
{
    canvas.viewMainImageContainer->setTransform(containerTransform);
    if (canvas.mIsEditableVideo && canvas.giphyView)
        canvas.giphyView->setHidden(false);
    if (screen)
        screen->removeExportCover();
}

// Returns null for an empty size or a failed bitmap; makeImageResult turns that into the export
// error.
Ref<gfx::Image> drawContainer(LMEditorView& canvas, gfx::Size size, double scale)
{
    if (!(size.width > 0 && size.height > 0))
        return nullptr;
    // Pending layout is carried out first, so views that were just resized are drawn at their new
    // places.
    canvas.layoutIfNeeded();
    // The size is in points and the bitmap has size times scale pixels. It isn't opaque, so
    // see-through parts of the canvas stay see-through.
    auto bitmap = gfx::BitmapContext::create(size, scale, gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.setInterpolationQuality(gfx::InterpolationQuality::High);
    canvas.viewMainImageContainer->layer().renderInContext(context);
    return bitmap.value()->makeImage();
}

} // namespace

void LMEditorView::renderExportImage(double width)
{
    auto* screen = host();
    if (screen)
        screen->showExportCover();
    if (mIsEditableVideo && giphyView)
        giphyView->setHidden(true);
    double scale = ui::Screen::main().scale();
    // The transform is set aside, and without it the frame's size is the container's true size
    // instead of its zoomed one.
    auto savedTransform = viewMainImageContainer->transform();
    viewMainImageContainer->setTransform(gfx::AffineTransform {});
    auto size = viewMainImageContainer->frame().size;

    // Designs of a custom size are drawn enlarged to the export width: the canvas is resized to it and
    // every object grown with it, so the picture gains detail rather than pixels.
    bool allowsCustom = false;
    if (m_inputs.designItem) {
        if (auto* item = base::member(*m_inputs.designItem, "item"); item && base::isObject(*item))
            allowsCustom = base::boolOr(*item, "AllowCustom");
    }
    if (allowsCustom && size.width > 0 && size.height > 0) {
        // The width is in pixels and views are measured in points. A width of 2000 at screen scale
        // 2 gives 1000 points; a canvas 400 points wide then has a factor of 2.5, and a height of
        // 300 grows to 750.
        double newW = width / scale;
        double factor = newW / size.width;
        // The canvas is only ever enlarged here. At a factor of 1 or less, or in the meme mode,
        // it's drawn at its own size below.
        if (factor > 1 && m_inputs.mEditMode != shell::LM_MODE::_MEME) {
            LMEnlargedExportState state;
            state.factor = factor;
            state.enlarged = { newW, size.height * factor };
            state.containerTransform = savedTransform;
            enlargeForExport(state);
            renderPhoto(state);
            return;
        }
    }

    auto image = drawContainer(*this, size, scale);
    finishExportRender(*this, savedTransform, screen);
    makeImageResult(image);
}

// Records the geometry of the views and then grows them by the factor. Whatever it changes must
// also be recorded in the state, because renderImage restores from there.
void LMEditorView::enlargeForExport(LMEnlargedExportState& state)
{
    double f = state.factor;
    double newW = state.enlarged.width;
    double newH = state.enlarged.height;
    gfx::Rect enlargedBounds { 0, 0, newW, newH };

    // Everything is taken before the first resize: the container's layout moves views that resize with it.
    state.containerFrame = viewMainImageContainer->frame();
    state.imgViewFrame = imgView->frame();
    // Object views are left out here, as they're recorded below by bounds and centre.
    for (const auto& view : imgView->subviews()) {
        if (!dynamic_cast<LMObjectView*>(view.get()))
            state.layerFrames.emplace_back(view, view->frame());
    }
    // Collage views directly inside imgView were taken by the loop above; the test keeps them from
    // being recorded twice.
    for (const auto& view : { collageView, Ref<ui::View>(collageOverlayImageView) }) {
        if (view && view->superview() != imgView.get())
            state.layerFrames.emplace_back(view, view->frame());
    }
    for (const auto& view : arrayObjects) {
        LMEnlargedExportState::Place place { view, view->bounds(), view->center(), nullptr, {}, {} };
        // A hotspot scales its content view itself, so that inner view's geometry is recorded
        // along with the hotspot's.
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(view.get())) {
            if (auto* inner = hotspot->innerView()) {
                place.inner = inner->shared_from_this();
                place.innerBounds = inner->bounds();
                place.innerCenter = inner->center();
            }
        }
        state.objects.push_back(std::move(place));
    }
    state.outerBorder = _outerBorderWidth;
    state.innerBorder = _innerBorderWidth;
    state.cornerRadius = _borderCornerRadius;
    state.topMemeHeight = layoutTopMemeTextHeight;
    state.bottomMemeHeight = layoutBottomMemeTextHeight;
    if (lblTopMeme)
        state.topMemeFont = lblTopMeme->font();
    if (lblBottomMeme)
        state.bottomMemeFont = lblBottomMeme->font();
    if (lblKeepCalm) {
        state.keepCalmFont = lblKeepCalm->font();
        state.keepCalmLabelFrame = lblKeepCalm->frame();
    }
    if (keepCalmImgView)
        state.keepCalmImageFrame = keepCalmImgView->frame();
    if (keepCalmView)
        state.keepCalmBounds = keepCalmView->bounds();

    // The container at the enlarged size.
    viewMainImageContainer->setFrame({ state.containerFrame.origin, state.enlarged });
    imgView->setFrame(enlargedBounds);
    // The layout runs before the frames are set one by one, so that the explicit frames have the
    // last word over automatic resizing.
    viewMainImageContainer->layoutIfNeeded();
    for (const auto& view : { collageView, Ref<ui::View>(collageOverlayImageView) }) {
        if (view)
            view->setFrame(imgView->bounds());
    }
    // The cells are laid out at once, because the photo step that follows filters them at their
    // new size.
    if (collageView) {
        collageView->setNeedsLayout();
        collageView->layoutIfNeeded();
    }
    if (imgPaintBoard)
        imgPaintBoard->setFrame(enlargedBounds);
    if (imgBorderLayer)
        imgBorderLayer->setFrame(enlargedBounds);
    // A canvas with no borders and no rounded corners is left alone, so the setters don't run for
    // nothing.
    if (_outerBorderWidth > 0 || _innerBorderWidth > 0 || _borderCornerRadius > 0) {
        setOuterBorderWidth(state.outerBorder * f);
        setInnerBorderWidth(state.innerBorder * f);
        setBorderCornerRadius(state.cornerRadius * f);
    }
    if (imgEffectBorderLayer)
        imgEffectBorderLayer->setFrame(enlargedBounds);

    // Meme views.
    double t = newH / 7;
    layoutTopMemeTextHeight = 3 * t;
    layoutBottomMemeTextHeight = 3 * t;
    if (lblTopMeme && state.topMemeFont)
        lblTopMeme->setFont(text::Font(state.topMemeFont->faceRef(), state.topMemeFont->pointSize() * f));
    if (lblBottomMeme && state.bottomMemeFont)
        lblBottomMeme->setFont(text::Font(state.bottomMemeFont->faceRef(), state.bottomMemeFont->pointSize() * f));
    if (keepCalmView)
        keepCalmView->setBounds(viewMainImageContainer->bounds());
    double rest = newH - 2 * t;
    if (keepCalmImgView)
        keepCalmImgView->setFrame({ 0, t, newW, 0.63 * rest });
    if (lblKeepCalm) {
        lblKeepCalm->setFrame({ 0, t + 0.63 * rest, newW, 0.37 * rest });
        // A third of the label's height less 5 points: a label 185 high gets a size of about 56.7.
        // The lower limit of 1 keeps the size positive on a very low canvas.
        double size = std::max(1.0, 0.37 * rest / 3 - 5);
        lblKeepCalm->setFont(text::Font::named("Arial-BoldMT", size).value_or(text::Font::boldSystemFont(size)));
    }

    // Objects: the content grows by the factor, the handle margin stays.
    for (const auto& place : state.objects) {
        // scaleContent does the whole enlargement of a hotspot, so the margin arithmetic below is
        // skipped.
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(place.view.get())) {
            hotspot->scaleContent(f);
            continue;
        }
        auto* object = dynamic_cast<LMObjectView*>(place.view.get());
        double m = object ? exportHandleMargin(*object) : 0;
        // Scaling the bounds would scale the margin on both sides too, and this takes the excess
        // off again. An object 80 high with a margin of 15 holds 50 of content; at factor 2, dh is
        // 30 and the new height 160 - 30 = 130, which is 100 of content and the same 30 of margin.
        double dh = (f - 1) * 2 * m;
        double dw = dh * (object ? object->exportMarginWidthFactor() : 1);
        place.view->setBounds({ 0, 0, f * place.bounds.width() - dw, f * place.bounds.height() - dh });
        // The centre is a point on the canvas, so it grows by the plain factor.
        place.view->setCenter({ f * place.center.x, f * place.center.y });
        if (object)
            object->didResizeForExport();
    }
}

void LMEditorView::renderPhoto(LMEnlargedExportState& state)
{
    // The photo (or every collage cell) is filtered again at the new size, then the canvas is drawn.
    mPhotoEffectChain->renderPhoto([this, &state] { renderImage(state); });
}

// Draws the enlarged canvas first and only then restores the views from the state. A drawing that
// fails returns null, and the views are still put back.
void LMEditorView::renderImage(LMEnlargedExportState& state)
{
    auto image = drawContainer(*this, state.enlarged, ui::Screen::main().scale());

    // Back to the former geometry; the saved values are put back rather than divided again, so nothing drifts.
    viewMainImageContainer->setFrame(state.containerFrame);
    imgView->setFrame(state.imgViewFrame);
    // As when enlarging, the layout comes first and the recorded frames follow, so they override
    // whatever automatic resizing has done.
    viewMainImageContainer->layoutIfNeeded();
    for (const auto& [view, frame] : state.layerFrames)
        view->setFrame(frame);
    if (collageView) {
        collageView->setNeedsLayout();
        collageView->layoutIfNeeded();
    }
    // Runs after the frames are back, so the photo on screen is filtered for its former size
    // again.
    refreshPhotoFilters();
    // The present widths are tested beside the saved ones, so a border that appeared in the
    // meantime is reset too.
    if (state.outerBorder > 0 || state.innerBorder > 0 || state.cornerRadius > 0 || _outerBorderWidth > 0
        || _innerBorderWidth > 0 || _borderCornerRadius > 0) {
        setOuterBorderWidth(state.outerBorder);
        setInnerBorderWidth(state.innerBorder);
        setBorderCornerRadius(state.cornerRadius);
    }
    layoutTopMemeTextHeight = state.topMemeHeight;
    layoutBottomMemeTextHeight = state.bottomMemeHeight;
    if (lblTopMeme && state.topMemeFont)
        lblTopMeme->setFont(*state.topMemeFont);
    if (lblBottomMeme && state.bottomMemeFont)
        lblBottomMeme->setFont(*state.bottomMemeFont);
    if (keepCalmView && state.keepCalmBounds)
        keepCalmView->setBounds(*state.keepCalmBounds);
    if (keepCalmImgView)
        keepCalmImgView->setFrame(state.keepCalmImageFrame);
    if (lblKeepCalm) {
        lblKeepCalm->setFrame(state.keepCalmLabelFrame);
        if (state.keepCalmFont)
            lblKeepCalm->setFont(*state.keepCalmFont);
    }
    for (const auto& place : state.objects) {
        // Dividing the factor back out reverses the hotspot's own scaling; the recorded bounds and
        // centres set afterwards remove any rounding left in the geometry.
        if (auto* hotspot = dynamic_cast<LMHotspotView*>(place.view.get()))
            hotspot->scaleContent(1 / state.factor);
        place.view->setBounds(place.bounds);
        place.view->setCenter(place.center);
        if (place.inner) {
            place.inner->setBounds(place.innerBounds);
            place.inner->setCenter(place.innerCenter);
        }
        // The object is told last, when its bounds and centre are final.
        if (auto* object = dynamic_cast<LMObjectView*>(place.view.get()))
            object->didRestoreAfterExport();
    }

    finishExportRender(*this, state.containerTransform, host());
    makeImageResult(image);
}

// The picture is encoded as PNG and decoded again, and the decoded copy becomes the result. A null
// picture and a failure in either step all end in the same export error.
void LMEditorView::makeImageResult(const Ref<gfx::Image>& image)
{
    Ref<gfx::Image> decoded;
    if (image) {
        auto png = gfx::encodePng(*image);
        if (png.hasValue()) {
            auto again = gfx::decodeImage(png.value());
            if (again.hasValue())
                decoded = again.value();
        }
    }
    if (!decoded) {
        showExportError(kExportImageError);
        return;
    }
    auto result = std::make_shared<LMEditorResult>(LMEditorResultType::image, std::nullopt, std::nullopt);
    result->image = decoded;
    finishExport(result);
}

// The HUD goes first, then the host receives the result. The event counter rises with each
// finished export, even without a host; showExportError leaves it alone.
void LMEditorView::finishExport(const std::shared_ptr<LMEditorResult>& result)
{
    LMProgressHUD::dismiss();
    if (auto* screen = host())
        screen->didFinishExport(result);
    auto defaults = base::UserDefaults::standard();
    defaults->set("keyLMRaterSignificantEventCount", defaults->integer("keyLMRaterSignificantEventCount") + 1);
    (void)defaults->synchronize();
}

void LMEditorView::showExportError(const std::optional<std::string>& message)
{
    // The HUD is dismissed even when there's nothing to tell; the alert needs both a host and a
    // message that isn't empty.
    LMProgressHUD::dismiss();
    auto* screen = host();
    if (screen && message && !message->empty())
        screen->presentExportErrorAlert(*message);
}
