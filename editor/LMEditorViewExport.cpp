#include "editor/LMEditorView.h"

#include <algorithm>
#include <cmath>

#include "editor/LMAnimatedContent.h"
#include "editor/LMEditorResult.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/window/Screen.h"

namespace {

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
    if (goOn)
        exportContent();
    else
        showExportError(message);
    resumeAnimations();
}

bool LMEditorView::hasAnimatedExportContent() const
{
    return std::any_of(arrayObjects.begin(), arrayObjects.end(), [](const Ref<ui::View>& view) {
        auto* content = animatedContentOf(view);
        return content && content->isAnimatedForExport();
    });
}

void LMEditorView::exportContent()
{
    deselectAll();
    if (hasAnimatedExportContent()) {
        exportAnimatedCanvas();
        return;
    }
    if (mIsEditableVideo) {
        exportVideoCanvas();
        return;
    }
    double width
        = mEditMode == shell::LM_MODE::_COLLAGE ? kMaximumExportWidth : std::min(widthReal, kMaximumExportWidth);
    if (widthReal == 0) {
        showExportError(kExportImageError);
        return;
    }
    sortObjectsByZOrder();
    renderExportImage(width);
}

void LMEditorView::renderExportImage(double width)
{
    auto* screen = host();
    if (screen)
        screen->showExportCover();
    if (mIsEditableVideo && giphyView)
        giphyView->setHidden(true);
    double scale = ui::Screen::main().scale();
    auto savedTransform = viewMainImageContainer->transform();
    viewMainImageContainer->setTransform(gfx::AffineTransform {});
    auto size = viewMainImageContainer->frame().size;

    // Designs of a custom size are drawn enlarged to the export width; everything else at the screen's
    // scale. The enlargement draws the same views at more pixels per point, so nothing on the canvas moves.
    double bitmapScale = scale;
    bool allowsCustom = false;
    if (designItem) {
        if (auto* item = base::member(*designItem, "item"); item && base::isObject(*item))
            allowsCustom = base::boolOr(*item, "AllowCustom");
    }
    if (allowsCustom && size.width > 0) {
        double factor = (width / scale) / size.width;
        if (factor > 1 && mEditMode != shell::LM_MODE::_MEME)
            bitmapScale = width / size.width;
    }

    Ref<gfx::Image> image;
    if (size.width > 0 && size.height > 0) {
        layoutIfNeeded();
        auto bitmap = gfx::BitmapContext::create(size, bitmapScale, gfx::Opaque::No);
        if (bitmap.hasValue()) {
            auto& context = bitmap.value()->context();
            context.setInterpolationQuality(gfx::InterpolationQuality::High);
            viewMainImageContainer->layer().renderInContext(context);
            image = bitmap.value()->makeImage();
        }
    }
    viewMainImageContainer->setTransform(savedTransform);
    if (mIsEditableVideo && giphyView)
        giphyView->setHidden(false);
    if (screen)
        screen->removeExportCover();
    makeImageResult(image);
}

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
    LMProgressHUD::dismiss();
    auto* screen = host();
    if (screen && message && !message->empty())
        screen->presentExportErrorAlert(*message);
}
