#include "editor/LMEditorView.h"

#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"

void LMEditorView::resetAdjustments()
{
}

void LMEditorView::configureAlignmentGuides()
{
}

void LMEditorView::setupPhotoSource()
{
    if (!mBlankFilter)
        mBlankFilter = base::makeRef<LMGpuBrightnessFilter>(0.0f);
    mBlankFilter->setRunSynchronously(true);
    Ref<LMGpuView> target = photoImageView ? photoImageView->gpuView() : nullptr;
    if (!image) {
        clearEffectFilters();
        if (!target)
            return;
        return;
    }
    double scale = ui::Screen::main().scale();
    auto container = imgView ? imgView->bounds().size : gfx::Size {};
    gfx::Size display = image->size();
    if (image->size().width >= scale * container.width)
        display = { scale * container.width, scale * container.height };
    if (display.width <= 0 || display.height <= 0)
        return;
    auto bitmap = gfx::BitmapContext::create(display, 1);
    if (!bitmap.hasValue())
        return;
    bitmap.value()->context().drawImage(*image, { 0, 0, display.width, display.height });
    auto copy = bitmap.value()->makeImage();
    if (!copy)
        return;
    clearEffectFilters();
    mStillImageSource = LMGpuStaticImageSource::create(copy);
    mStillImageSource->addConsumer(mBlankFilter);
    if (target)
        mBlankFilter->addConsumer(target);
    refreshPhotoFilters();
}

void LMEditorView::refreshPhotoFilters()
{
    if (imgEffectBorderLayer)
        imgEffectBorderLayer->setAlpha(mEffectStrength);
    if (mStillImageSource)
        mStillImageSource->transmitTexture();
}

void LMEditorView::clearEffectFilters()
{
    if (mStillImageSource)
        mStillImageSource->removeAllConsumers();
    mStillImageSource = nullptr;
    if (mBlankFilter)
        mBlankFilter->removeAllConsumers();
}

base::Json LMEditorView::imageSettingsToDictionary(bool)
{
    return base::Json::object();
}

std::optional<base::Json> LMEditorView::appliedEffectToDictionary()
{
    return std::nullopt;
}

void LMEditorView::restoreImageSettings(const base::Json&)
{
}
