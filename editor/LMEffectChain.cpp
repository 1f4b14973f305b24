#include "editor/LMEffectView.h"

#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuFlipFilter.h"

void LMEffectView::resetAdjustList()
{
    // FIXME: the default adjust list comes with the photo-edit types.
    mAdjustList.clear();
}

void LMEffectView::clearEffectFilters()
{
    if (mStillImageSource) {
        mStillImageSource->removeAllConsumers();
        mStillImageSource = nullptr;
    }
    // FIXME: tear down the entries once the photo-edit types are in.
}

void LMEffectView::applyEffect(std::optional<base::Json> effect, bool recordUndo, double strength)
{
    if (recordUndo)
        backupAppliedEffect(effect, strength);
    bool valid = effect && effect->is_object() && !effect->empty() && effect->contains("Effect")
        && (*effect)["Effect"].is_array();
    if (valid) {
        for (auto& step : (*effect)["Effect"]) {
            if (!step.is_object())
                valid = false;
        }
    }
    if (valid) {
        mEffectStrength = strength;
        appliedEffect = effect;
        effectList.assign((*effect)["Effect"].begin(), (*effect)["Effect"].end());
    } else {
        appliedEffect.reset();
        effectList.clear();
        mEffectStrength = 1.0;
    }
    buildEffectFilters();
}

void LMEffectView::buildEffectFilters()
{
    mEffectFilters.clear();
    if (mStillImageSource)
        mStillImageSource->removeAllConsumers();
    mBlankFilter->removeAllConsumers();
    mBlankFilter->setRunSynchronously(true);
    if (mStillImageSource)
        mStillImageSource->addConsumer(mBlankFilter);
    if (imageView)
        mBlankFilter->addConsumer(imageView->gpuView());
    renderEffects(true);
}

void LMEffectView::renderEffects(bool synchronously)
{
    (void)synchronously;
    if (!mStillImageSource)
        return;
    mStillImageSource->transmitTexture();
}
