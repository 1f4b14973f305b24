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

void LMEditCustomBorderVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    auto cancel = tool_panels::makeTextButton("btnCancel", "Cancel", { 6, 2, 80, 36 });
    cancel->addAction([this](ui::Control&) { clickOnCancelButton(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(cancel);
    auto ok = tool_panels::makeTextButton("btnOK", "OK", { width - 76, 2, 70, 36 });
    ok->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    ok->addAction([this](ui::Control&) { clickOnOKButton(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(ok);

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
        slider = kit::RangeSlider::create({ sliderX, y, width - sliderX - 16, 34 });
        slider->setAccessibilityIdentifier(identifier);
        slider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        root->addSubview(slider);
    };
    row("sliderOuter", "Outer", 44, sliderOuter, &viewColorOuter, "viewColorOuter");
    row("sliderInner", "Inner", 90, sliderInner, &viewColorInner, "viewColorInner");
    row("sliderCorner", "Corner", 136, sliderCorner, nullptr, nullptr);
    viewColorOuter->addAction([this](ui::Control&) { onColorOuter(); }, ui::ControlEvent::TouchUpInside);
    viewColorInner->addAction([this](ui::Control&) { onColorInner(); }, ui::ControlEvent::TouchUpInside);
}

void LMEditCustomBorderVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    auto canvas = LMEditorView::current();
    mEditorView = canvas;
    auto* frame = canvas ? &canvas->frameLayers() : nullptr;
    // Opening the panel shows a line at once.
    if (frame && frame->outerBorderWidth() == 0)
        frame->setOuterBorderWidth(kStartingOuterWidth);
    for (auto* slider : { sliderOuter.get(), sliderInner.get(), sliderCorner.get() })
        slider->setDelegate(this);
    tool_panels::configureValueSlider(*sliderOuter, 0, 40, 1, frame ? frame->outerBorderWidth() : 0);
    viewColorOuter->setColor(frame ? frame->outerBorderColor().value_or(gfx::Color::black()) : gfx::Color::black());
    viewColorOuter->updateColorLayer();
    tool_panels::configureValueSlider(*sliderInner, 0, 40, 1, frame ? frame->innerBorderWidth() : 0);
    viewColorInner->setColor(frame ? frame->innerBorderColor().value_or(gfx::Color::white()) : gfx::Color::white());
    viewColorInner->updateColorLayer();
    tool_panels::configureValueSlider(*sliderCorner, 0, 150, 1, frame ? frame->borderCornerRadius() : 0);
}

void LMEditCustomBorderVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMEditCustomBorderVC");
}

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
    auto picker = instantiate<controls::LMMainColorPicker>(controls::LMMainColorPicker::kIdentifier);
    auto* navigation = navigationController();
    if (!picker || !navigation)
        return;
    auto weak = base::weakSelf(this);
    picker->configure(viewColorOuter->color(), std::static_pointer_cast<ui::ViewController>(shared_from_this()),
        [weak](gfx::Color color) {
            if (auto panel = weak.lock())
                panel->pickedColor(true, color);
        });
    navigation->pushViewController(picker, false);
}

void LMEditCustomBorderVC::onColorInner()
{
    auto picker = instantiate<controls::LMMainColorPicker>(controls::LMMainColorPicker::kIdentifier);
    auto* navigation = navigationController();
    if (!picker || !navigation)
        return;
    auto weak = base::weakSelf(this);
    picker->configure(viewColorInner->color(), std::static_pointer_cast<ui::ViewController>(shared_from_this()),
        [weak](gfx::Color color) {
            if (auto panel = weak.lock())
                panel->pickedColor(false, color);
        });
    navigation->pushViewController(picker, false);
}

void LMEditCustomBorderVC::pickedColor(bool outer, gfx::Color color)
{
    auto& swatch = outer ? viewColorOuter : viewColorInner;
    swatch->setColor(color);
    swatch->updateColorLayer();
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
    if (auto* navigation = navigationController())
        navigation->popToRootViewController(true);
}
