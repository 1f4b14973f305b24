// The painting tools, the sliders, undo and redo, and making the cut-out.
#include <cmath>

#include "cutout/CutoutTrim.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/screens/CutoutScreenParts.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "photoedit/UIImageMasking.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"

// Both buttons are set from the same comparison, so exactly one of them is selected. Picking a
// tool also leaves pan mode, as otherwise the board would not take the touch.
void LMCutoutMainVC::selectTool(kit::DrawingTool tool)
{
    btnEraser->setSelected(tool == kit::DrawingTool::Eraser);
    btnBrush->setSelected(tool != kit::DrawingTool::Eraser);
    setPanMode(false);
    if (imgDrawingBoard)
        imgDrawingBoard->setTool(tool);
}

// Changes the button, the scrolling and the board's touches together: a one-finger drag either
// moves the photo or paints. Setting one of them alone would leave the two competing for the
// finger, or neither taking it.
void LMCutoutMainVC::setPanMode(bool on)
{
    btnPanHandle->setSelected(on);
    containerScrollView->setScrollEnabled(on);
    if (imgDrawingBoard)
        imgDrawingBoard->setUserInteractionEnabled(!on);
}

void LMCutoutMainVC::clickOnBrush()
{
    selectTool(kit::DrawingTool::Pen);
}

void LMCutoutMainVC::clickOnEraser()
{
    selectTool(kit::DrawingTool::Eraser);
}

void LMCutoutMainVC::onPan()
{
    // A second tap on Move leaves pan mode with the brush, even if the eraser was selected before.
    if (btnPanHandle->isSelected()) {
        clickOnBrush();
        return;
    }
    // The tool buttons keep their state; one finger now moves the zoomed photo.
    setPanMode(true);
}

void LMCutoutMainVC::onUndo()
{
    if (imgDrawingBoard)
        imgDrawingBoard->undo();
    refreshUndoRedoButtons();
}

void LMCutoutMainVC::onRedo()
{
    if (imgDrawingBoard)
        imgDrawingBoard->redo();
    refreshUndoRedoButtons();
}

void LMCutoutMainVC::refreshUndoRedoButtons()
{
    // Without a board there is nothing to undo, so the buttons are hidden; with one they are
    // shown, and dimmed when they have nothing to do.
    if (!imgDrawingBoard) {
        btnUndo->setHidden(true);
        btnRedo->setHidden(true);
        return;
    }
    auto show = [](ui::Button& button, bool enabled) {
        button.setHidden(false);
        button.setEnabled(enabled);
        button.setAlpha(enabled ? 1.0 : 0.5);
    };
    show(*btnUndo, imgDrawingBoard->canUndo());
    show(*btnRedo, imgDrawingBoard->canRedo());
}

void LMCutoutMainVC::drawingViewDidEndStroke(kit::DrawingView&)
{
    refreshUndoRedoButtons();
}

// The board is zoomed with the photo, so the width is divided by the zoom to keep the stroke as
// wide on screen as the slider says. Size 20 at zoom 4 gives a line of 5 on the board, seen as 20.
void LMCutoutMainVC::updateLineWidth()
{
    if (imgDrawingBoard)
        imgDrawingBoard->setLineWidth(sizeSlider->selectedMaximum() / containerScrollView->zoomScale());
}

// The dot gets its frame in viewDidLayoutSubviews from layoutBrushSizeViewWidth, hence the forced
// layout pass. The corner radius of half the size keeps it round. With `hide` the size is still
// stored and laid out before the preview goes.
void LMCutoutMainVC::updateBrushPreview(double size, bool hide)
{
    viewBrushPreview->setHidden(false);
    viewBrushSize->setCornerRadius(size / 2);
    layoutBrushSizeViewWidth = size;
    view().setNeedsLayout();
    view().layoutIfNeeded();
    if (hide)
        viewBrushPreview->setHidden(true);
}

// The ignored argument is the selected minimum, whose handle is hidden. The preview takes the
// undivided value because it lies outside the zoomed content.
void LMCutoutMainVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    if (&slider == sizeSlider.get()) {
        updateLineWidth();
        updateBrushPreview(value, false);
    } else if (&slider == zoomSlider.get()) {
        // The line width is not touched here; scrollViewDidZoom adjusts it.
        containerScrollView->setZoomScale(value, false);
    }
}

void LMCutoutMainVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    // Touching the size slider ends pan mode but keeps the selected tool, so the next drag paints
    // or erases.
    if (&slider == sizeSlider.get())
        setPanMode(false);
    else if (&slider == zoomSlider.get())
        mIsZoomSliderMode = true;
}

void LMCutoutMainVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (&slider == sizeSlider.get())
        updateBrushPreview(slider.selectedMaximum(), true);
    else if (&slider == zoomSlider.get())
        mIsZoomSliderMode = false;
}

ui::View* LMCutoutMainVC::viewForZooming(ui::ScrollView&)
{
    return containerView.get();
}

void LMCutoutMainVC::scrollViewDidZoom(ui::ScrollView& scrollView)
{
    // Keeps the slider in step with a zoom made by pinching, then refits the line width to the new
    // scale.
    zoomSlider->setSelectedMaximum(scrollView.zoomScale());
    zoomSlider->setNeedsLayout();
    updateLineWidth();
}

bool LMCutoutMainVC::gestureRecognizerShouldBegin(ui::GestureRecognizer&)
{
    // The first finger of a pinch began a stroke on the board; only that unfinished stroke goes, never one
    // the user already finished.
    if (imgDrawingBoard && imgDrawingBoard->isUserInteractionEnabled())
        imgDrawingBoard->cancelStroke();
    return true;
}

Ref<gfx::Image> LMCutoutMainVC::maskedImage() const
{
    if (!image || !imgDrawingBoard || imgDrawingBoard->strokes().empty())
        return nullptr;
    // The strokes' coverage at the photo's own pixels, not the board's colours (each stroke laid over the last
    // left a faint seam where two met).
    gfx::Size shown = image->size() * image->scale();
    auto coverage
        = imgDrawingBoard->coverage({ int(std::ceil(shown.width - 1e-9)), int(std::ceil(shown.height - 1e-9)) });
    if (!coverage)
        return nullptr;
    return photoedit::clipToMask(*image, coverage.get());
}

void LMCutoutMainVC::finishCutout()
{
    Ref<gfx::Image> result;
    if (!imgDrawingBoard || imgDrawingBoard->strokes().empty()) {
        // Nothing painted: the whole photo, as it came.
        result = image;
    } else if (auto masked = maskedImage()) {
        result = cutout::trimmedToContent(masked).image;
    } else {
        // Strokes exist but no mask could be made. The user is told and the screen stays open with
        // the strokes in place.
        base::log("LMCutoutMainVC: the painted area could not be cut out; nothing was saved");
        shell::AlertRequest alert;
        alert.title = "Sorry!";
        alert.message = "The cut-out could not be made from this photo.";
        alert.actions.push_back({ "OK", shell::AlertRequest::Action::Style::Default, {} });
        shell::presentAlertController(this, std::move(alert));
        return;
    }
    // Reached without a result when, for example, there is no photo and nothing was painted; the
    // screen then stays as it is.
    if (!result)
        return;
    if (keepFinishedCutout(result, isFromHome, delegate, navigationController()))
        return;
    // The receiver may have closed the flow already.
    if (auto* navigation = navigationController(); navigation && !navigation->isBeingDismissed())
        navigation->dismiss(true);
}

void LMCutoutMainVC::clickBackBtn()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}
