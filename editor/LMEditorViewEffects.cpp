/*
 * Connects the canvas to its photo effect chain and to the views that show the result.
 * setupPhotoSource picks the output for the current edit mode and restarts the chain; small
 * setters pass border pictures and alpha on to whichever view exists. A counter shared by all
 * loads decides when the progress HUD appears and goes. Applied effects are recorded for undo as a
 * pair of states.
 */
#include "editor/LMEditorView.h"
#include "editor/LMTransparencyPattern.h"

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMProgressHUD.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuView.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "shell/HexColor.h"

void LMEditorView::resetAdjustments()
{
    photoEffectChain()->mAdjustList = LMAdjustItem::defaultList();
}

// The guide manager is shared, so these colours and widths apply to whatever else uses it too.
void LMEditorView::configureAlignmentGuides()
{
    auto& guides = AlignmentIndicatorManager::shared();
    auto blue = shell::colorFromHexString("#007AFF");
    guides.lineColor = blue;
    guides.dotLineColor = blue;
    guides.lineWidth = 2;
    guides.dotLineWidth = 2;
}

// The chain ends in the design view in the design mode and in the photo view otherwise; the display copy
// is made for the view the photo fills.
void LMEditorView::setupPhotoSource()
{
    auto& chain = *photoEffectChain();
    chain.setImage(m_inputs.image);
    Ref<LMGpuImageConsumer> output;
    // The size of imgView serves as the container unless a design view is found below; without
    // either view it's empty.
    gfx::Size container = imgView() ? imgView()->bounds().size : gfx::Size {};
    if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN) {
        if (auto* design = dynamic_cast<LMGpuScreenView*>(designBackground().designImgView().get())) {
            output = design->gpuView();
            container = design->bounds().size;
        }
    } else if (photoImageView()) {
        output = photoImageView()->gpuView();
    }
    // Output, container and border setting are handed over before the chain's own
    // setupPhotoSource, so it starts with the values for this mode.
    chain.setOutputView(output);
    chain.setDisplayContainer(container, ui::Screen::main().scale());
    chain.setShowsEffectBorder(m_inputs.mEditMode != shell::LM_MODE::_COLLAGE);
    chain.setupPhotoSource();
    // An empty photo canvas shows the transparency background instead of a blank area.
    if (!m_inputs.image && m_inputs.mEditMode == shell::LM_MODE::_PHOTO && igvTransparentBackground()) {
        igvTransparentBackground()->setHidden(false);
        igvTransparentBackground()->setSeeThrough(true);
    }
}

void LMEditorView::clearEffectFilters()
{
    photoEffectChain()->clearEffectFilters();
}

void LMEditorView::setEffectBorderImage(Ref<gfx::Image> picture)
{
    if (imgEffectBorderLayer())
        imgEffectBorderLayer()->setImage(std::move(picture));
}

void LMEditorView::setEffectBorderAlpha(double alpha)
{
    if (imgEffectBorderLayer())
        imgEffectBorderLayer()->setAlpha(alpha);
}

// Effect pictures that load share the canvas's load counter, so one HUD covers them and the downloads.
void LMEditorView::showLoadingIndicator()
{
    // Only the first of several overlapping loads shows the HUD, and only the last to finish
    // dismisses it: two loads take the counter from 0 to 2 and back.
    if (progressCounter() == 0)
        LMProgressHUD::show();
    m_progressCounter += 1;
}

void LMEditorView::hideLoadingIndicator()
{
    // Stopping at zero matters: after one hide too many the counter would be -1, and the next load
    // wouldn't find 0 and would show no HUD.
    m_progressCounter = std::max<std::int64_t>(0, progressCounter() - 1);
    if (progressCounter() == 0)
        LMProgressHUD::dismiss();
}

// Fades the view the photo fills. If the design mode has no design view yet, the photo view takes
// the value instead.
void LMEditorView::setPhotoViewAlpha(double alpha)
{
    if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN && designBackground().designImgView())
        designBackground().designImgView()->setAlpha(alpha);
    else if (photoImageView())
        photoImageView()->setAlpha(alpha);
}

// Stores the states before and after the effect in one step, so undo and redo each have theirs.
// Without a backup manager nothing is recorded.
void LMEditorView::backupAppliedEffect(const base::Json& before, const base::Json& after)
{
    if (const auto& manager = designBackground().designBackupManager())
        manager->addBackup(LMBackupItem::create(LMBackupType::filters, before, after));
}
