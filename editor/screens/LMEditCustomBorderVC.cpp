/*
 * Builds a panel of three sliders and two colour swatches and writes their values straight to the
 * frame layers of the current canvas. viewDidLoad fills the controls from the canvas, then slider
 * moves arrive in rangeSliderDidChange and picked colours in pickedColor. As the canvas is already
 * up to date, OK just leaves, while Cancel has to take the border off.
 */
#include "editor/screens/LMEditCustomBorderVC.h"

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMEditorView.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

void LMEditCustomBorderVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    tool_panels::addHeaderButtons(*root, 2, { "btnCancel", "Cancel", 80, [this] { clickOnCancelButton(); } },
        { "btnOK", "OK", 70, [this] { clickOnOKButton(); } });

    // Adds one row and stores its slider, and its swatch if asked for, in the members passed by
    // reference. The slider ends 16 short of the right edge: at a width of 390 it is 262 wide
    // after a swatch (from 112) and 302 without one (from 72), ending at 374 both ways.
    auto row = [&](const char* identifier, const char* title, double y, Ref<kit::RangeSlider>& slider,
                   Ref<controls::LMColorButton>* swatch, const char* swatchIdentifier) {
        root->addSubview(tool_panels::makeLabel(title, { 12, y, 60, 34 }));
        double sliderX = 72;
        if (swatch) {
            *swatch = controls::LMColorButton::create({ 72, y + 2, 30, 30 });
            (*swatch)->setAccessibilityIdentifier(swatchIdentifier);
            root->addSubview(*swatch);
            sliderX = 112;
        }
        slider = text_panels::addSlider(*root, identifier, { sliderX, y, width - sliderX - 16, 34 });
    };
    row("sliderOuter", "Outer", 44, sliderOuter, &viewColorOuter, "viewColorOuter");
    row("sliderInner", "Inner", 90, sliderInner, &viewColorInner, "viewColorInner");
    row("sliderCorner", "Corner", 136, sliderCorner, nullptr, nullptr);
    // The swatches exist only once the rows above have been made, so their actions are added last.
    viewColorOuter->addAction([this](ui::Control&) { onColorOuter(); }, ui::ControlEvent::TouchUpInside);
    viewColorInner->addAction([this](ui::Control&) { onColorInner(); }, ui::ControlEvent::TouchUpInside);
}

void LMEditCustomBorderVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    auto canvas = LMEditorView::current();
    mEditorView = canvas;
    // Points into the canvas, which the local reference keeps alive to the end of this method.
    // When it is null the sliders start at 0 and the swatches at black and white.
    auto* frame = canvas ? &canvas->frameLayers() : nullptr;
    // Opening the panel shows a line at once.
    if (frame && frame->outerBorderWidth() == 0)
        frame->setOuterBorderWidth(kStartingOuterWidth);
    for (auto* slider : { sliderOuter.get(), sliderInner.get(), sliderCorner.get() })
        slider->setDelegate(this);
    // Read after the starting width is set, so the slider agrees with the canvas: a width of 0
    // shows as 4, while an existing 10 stays 10.
    tool_panels::configureValueSlider(*sliderOuter, 0, 40, 1, frame ? frame->outerBorderWidth() : 0);
    text_panels::showColor(
        *viewColorOuter, frame ? frame->outerBorderColor().value_or(gfx::Color::black()) : gfx::Color::black());
    tool_panels::configureValueSlider(*sliderInner, 0, 40, 1, frame ? frame->innerBorderWidth() : 0);
    text_panels::showColor(
        *viewColorInner, frame ? frame->innerBorderColor().value_or(gfx::Color::white()) : gfx::Color::white());
    tool_panels::configureValueSlider(*sliderCorner, 0, 150, 1, frame ? frame->borderCornerRadius() : 0);
}

void LMEditCustomBorderVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMEditCustomBorderVC");
}

// One delegate serves all three sliders, told apart by address. Just the last value is used; the
// one before it is ignored.
void LMEditCustomBorderVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    auto canvas = mEditorView.lock();
    if (!canvas)
        return;
    auto& frame = canvas->frameLayers();
    if (&slider == sliderOuter.get())
        frame.setOuterBorderWidth(value);
    else if (&slider == sliderInner.get())
        frame.setInnerBorderWidth(value);
    else if (&slider == sliderCorner.get())
        frame.setBorderCornerRadius(value);
    markCanvasEdited();
}

void LMEditCustomBorderVC::onColorOuter()
{
    // The callback captures nothing and gets the panel as an argument. The cast relies on that
    // being the panel passed in here.
    text_panels::pushColorPicker(*this, viewColorOuter->color(), [](ui::ViewController& panel, gfx::Color color) {
        static_cast<LMEditCustomBorderVC&>(panel).pickedColor(true, color);
    });
}

void LMEditCustomBorderVC::onColorInner()
{
    text_panels::pushColorPicker(*this, viewColorInner->color(), [](ui::ViewController& panel, gfx::Color color) {
        static_cast<LMEditCustomBorderVC&>(panel).pickedColor(false, color);
    });
}

// Both pickers end here, and the flag selects the swatch and the border line together, so the two
// cannot get mixed up.
void LMEditCustomBorderVC::pickedColor(bool outer, gfx::Color color)
{
    auto& swatch = outer ? viewColorOuter : viewColorInner;
    text_panels::showColor(*swatch, color);
    if (auto canvas = mEditorView.lock()) {
        if (outer)
            canvas->frameLayers().setOuterBorderColor(color);
        else
            canvas->frameLayers().setInnerBorderColor(color);
    }
    markCanvasEdited();
}

void LMEditCustomBorderVC::clickOnCancelButton()
{
    if (auto canvas = mEditorView.lock())
        canvas_border::removeBorder(*canvas);
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMEditCustomBorderVC::clickOnOKButton()
{
    // Goes back to the root of the tool area, where Cancel goes back a single panel.
    if (auto* navigation = navigationController())
        navigation->popToRootViewController(true);
}
