/*
 * Controls the drawing view of the touch-up tool with a pen or eraser switch and two sliders. The
 * touchupItem field has to be set before the view loads, because viewDidLoad derives the label and
 * starting values from its kind. While the panel shows, it is the main screen's undo delegate:
 * undo and redo act on the drawing view, then post the status notification, which returns to
 * didUpdateTouchupToolStatus and refreshes the buttons. The main screen and the tool are held
 * weakly and locked at each use.
 */
#include "editor/screens/touchup/LMEditTouchupBrushVC.h"

#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/screens/ToolPanelParts.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "text/TextPanelSupport.h"

namespace {

// A missing item and an item without a type both give no kind, which viewDidLoad treats as an
// ordinary brush: size 10, the label "Strength" and strength 0.
std::optional<LM_TOUCHUP_TYPE> kindOf(const Ref<LMTouchupItem>& item)
{
    return item ? item->type : std::nullopt;
}

} // namespace

LMEditTouchupBrushVC::~LMEditTouchupBrushVC()
{
    // The id is empty if viewDidLoad never ran, and then there is nothing to remove.
    if (m_statusObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_statusObserver);
}

void LMEditTouchupBrushVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    segmentBrush = tool_panels::addBrushHeader(
        *root, "btnCancel", "Cancel", [this] { onCancel(); }, [this] { onDone(); }, [this] { onChangeBrush(); });
    root->addSubview(tool_panels::makeLabel("Size", { 16, 50, 110, 30 }));
    sizeSlider = text_panels::addSlider(*root, "sizeSlider", { 130, 50, width - 146, 30 });
    lblStrength = tool_panels::makeLabel("Strength", { 16, 86, 110, 30 });
    lblStrength->setAccessibilityIdentifier("lblStrength");
    root->addSubview(lblStrength);
    strengthSlider = text_panels::addSlider(*root, "strengthSlider", { 130, 86, width - 146, 30 });
}

void LMEditTouchupBrushVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    // The observer captures a weak reference. A strong one would let the notification center keep
    // the panel alive, and the destructor that removes the observer would never run.
    auto weak = base::weakSelf(this);
    m_statusObserver = base::NotificationCenter::defaultCenter().addObserver(
        updateTouchupToolStatusNotification, [weak](const base::Notification&) {
            if (auto panel = weak.lock())
                panel->didUpdateTouchupToolStatus();
        });
    auto main = currentEditMainVC();
    mainVC = main;
    if (main) {
        main->btnEditBack()->setHidden(true);
        main->btnEditDelete()->setHidden(true);
        main->setActiveEdit(LM_ImageEdit_Mode::_NONE, nullptr);
    }
    auto canvas = LMEditorView::current();
    auto tool = canvas ? canvas->touchupToolView() : nullptr;
    touchupView = tool;

    auto kind = kindOf(touchupItem);
    double size = kind == LM_TOUCHUP_TYPE::_AIRBRUSH ? 50 : 10;
    // For teeth and eyes the second slider starts from the tool's opacity and not from the
    // overlay's strength, hence the other label.
    bool fades = kind == LM_TOUCHUP_TYPE::_TEETH || kind == LM_TOUCHUP_TYPE::_EYE;
    lblStrength->setText(fades ? "Fade Out Effect" : "Strength");
    tool_panels::configureValueSlider(*sizeSlider, 0, 100, 1, size);
    // With no tool the slider falls back to the range 0 to 1 and stays at 0.
    auto range = tool ? tool->strengthRange() : std::pair { 0.0, 1.0 };
    double strength = 0;
    if (tool
        && (kind == LM_TOUCHUP_TYPE::_BLEMISH || kind == LM_TOUCHUP_TYPE::_WRINKLE
            || kind == LM_TOUCHUP_TYPE::_AIRBRUSH))
        strength = tool->mOverlayView->strength();
    else if (tool && fades)
        strength = tool->mOpacity;
    tool_panels::configureValueSlider(*strengthSlider, range.first, range.second, 0, strength);
    sizeSlider->setDelegate(this);
    strengthSlider->setDelegate(this);
    // The sliders had no delegate while they were configured, so the starting size has not reached
    // the tool and is handed over here. The pen matches segment 0, selected below.
    if (tool) {
        tool->mOverlayView->mDrawingView->setTool(kit::DrawingTool::Pen);
        tool->mBrushSize = size;
        tool->updateBrushWidth();
    }
    segmentBrush->setSelectedSegmentIndex(0);
}

void LMEditTouchupBrushVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
    if (auto main = mainVC.lock()) {
        // The delegate is set before the refresh, so the buttons are updated from this panel's
        // canUndo and canRedo.
        main->setUndoRedoDelegate(std::dynamic_pointer_cast<LMUndoRedoDelegate>(shared_from_this()));
        main->refreshUndoRedoMenu();
    }
}

void LMEditTouchupBrushVC::viewWillDisappear(bool animated)
{
    controls::LMToolBaseVC::viewWillDisappear(animated);
    if (auto main = mainVC.lock()) {
        // Cleared on leaving, so the main screen's buttons stop acting on this panel's strokes.
        main->setUndoRedoDelegate({});
        main->refreshUndoRedoMenu();
    }
}

void LMEditTouchupBrushVC::didUpdateTouchupToolStatus()
{
    if (auto main = mainVC.lock())
        main->refreshUndoRedoMenu();
}

void LMEditTouchupBrushVC::onChangeBrush()
{
    if (auto tool = touchupView.lock()) {
        tool->mOverlayView->mDrawingView->setTool(
            segmentBrush->selectedSegmentIndex() == 0 ? kit::DrawingTool::Pen : kit::DrawingTool::Eraser);
    }
}

void LMEditTouchupBrushVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    auto tool = touchupView.lock();
    if (&slider == sizeSlider.get()) {
        if (tool) {
            tool->mBrushSize = value;
            tool->updateBrushWidth();
        }
        // The size preview needs only the canvas, so it is updated even when the tool is gone. The
        // first argument is false during the drag and true once the touch ends.
        if (auto canvas = LMEditorView::current())
            canvas->showBrushSizePreview(false, value);
    } else if (&slider == strengthSlider.get() && tool) {
        tool->setStrength(value);
    }
}

void LMEditTouchupBrushVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (&slider != sizeSlider.get())
        return;
    if (auto canvas = LMEditorView::current())
        canvas->showBrushSizePreview(true, slider.selectedMaximum());
}

bool LMEditTouchupBrushVC::canUndo() const
{
    auto tool = touchupView.lock();
    return tool && tool->mOverlayView->mDrawingView && tool->mOverlayView->mDrawingView->canUndo();
}

bool LMEditTouchupBrushVC::canRedo() const
{
    auto tool = touchupView.lock();
    return tool && tool->mOverlayView->mDrawingView && tool->mOverlayView->mDrawingView->canRedo();
}

// The tool is locked before canUndo is asked. If canUndo then finds a live tool, the earlier lock
// held it too, so the pointer needs no check of its own and stays valid through the post.
void LMEditTouchupBrushVC::undo()
{
    auto tool = touchupView.lock();
    if (!canUndo())
        return;
    tool->mOverlayView->mDrawingView->undo();
    // Posted after the undo, so the refreshed buttons reflect the drawing view's new state.
    base::NotificationCenter::defaultCenter().post(updateTouchupToolStatusNotification, tool.get());
}

void LMEditTouchupBrushVC::redo()
{
    auto tool = touchupView.lock();
    if (!canRedo())
        return;
    tool->mOverlayView->mDrawingView->redo();
    base::NotificationCenter::defaultCenter().post(updateTouchupToolStatusNotification, tool.get());
}

void LMEditTouchupBrushVC::onCancel()
{
    cancelTouchupPanel(*this, touchupView);
}

// Passes false where the automatic panel passes true to the same helper.
void LMEditTouchupBrushVC::onDone()
{
    finishTouchupPanel(*this, false);
}
