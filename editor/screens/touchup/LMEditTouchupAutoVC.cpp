/*
 * Builds three sliders and passes each change straight to the touch-up overlay, so the preview
 * follows the finger. The touch-up tool must already be running on the current canvas when the
 * view loads, since viewDidLoad looks it up once and keeps it weakly. Without a tool the sliders
 * stand at 0 and their changes are dropped. Both buttons leave through helpers shared with the
 * brush panel.
 */
#include "editor/screens/touchup/LMEditTouchupAutoVC.h"

#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/ToolPanelParts.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "gpu/filters/LMGpuBeautyFilter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "text/TextPanelSupport.h"

void LMEditTouchupAutoVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    tool_panels::addHeaderButtons(
        *root, 6, { "btnBack", "Back", 70, [this] { clickOnBack(); } }, { "btnOk", "OK", 70, [this] { clickOnOk(); } });
    double y = 46;
    // Rows start at y 46, 80 and 114. At a width of 390 a slider runs from 84 to 374, leaving 16
    // at the right edge.
    for (auto [slider, title, identifier] :
        { std::tuple { &sizeSlider, "Size", "sizeSlider" }, std::tuple { &edgeSlider, "Edge", "edgeSlider" },
            std::tuple { &smoothSlider, "Smooth", "smoothSlider" } }) {
        root->addSubview(tool_panels::makeLabel(title, { 16, y, 64, 30 }));
        *slider = text_panels::addSlider(*root, identifier, { 84, y, width - 100, 30 });
        y += 34;
    }
}

void LMEditTouchupAutoVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    if (auto main = currentEditMainVC()) {
        main->btnEditBack()->setHidden(true);
        main->btnEditDelete()->setHidden(true);
        main->viewMenuUndoRedo()->setHidden(true);
        main->setActiveEdit(LM_ImageEdit_Mode::_NONE, nullptr);
    }
    auto canvas = LMEditorView::current();
    auto tool = canvas ? canvas->touchupToolView() : nullptr;
    mTouchupToolView = tool;
    auto filter = tool ? tool->mOverlayView->mAutoFixFilter : nullptr;
    // The starting values are read from the filter itself, so the panel opens on the settings in
    // effect.
    tool_panels::configureValueSlider(*sizeSlider, 0, 20, 0, filter ? filter->distanceNormalizationFactor() : 0);
    tool_panels::configureValueSlider(*edgeSlider, 0, 10, 0, filter ? filter->edgeStrength() : 0);
    tool_panels::configureValueSlider(*smoothSlider, 0, 2, 0, filter ? filter->smoothDegree() : 0);
    // The delegate is set only after the values, so setting them up cannot reach
    // rangeSliderDidChange and write back to the overlay.
    for (auto* slider : { sizeSlider.get(), edgeSlider.get(), smoothSlider.get() })
        slider->setDelegate(this);
}

void LMEditTouchupAutoVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

// The sliders share this callback and are told apart by address.
void LMEditTouchupAutoVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    auto tool = mTouchupToolView.lock();
    if (!tool)
        return;
    auto& overlay = *tool->mOverlayView;
    if (&slider == sizeSlider.get())
        overlay.setAutoFixSize(value);
    else if (&slider == edgeSlider.get())
        overlay.setAutoFixEdge(value);
    else if (&slider == smoothSlider.get())
        overlay.setAutoFixSmooth(value);
}

void LMEditTouchupAutoVC::clickOnBack()
{
    cancelTouchupPanel(*this, mTouchupToolView);
}

void LMEditTouchupAutoVC::clickOnOk()
{
    finishTouchupPanel(*this, true);
}
