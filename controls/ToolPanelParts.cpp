/*
 * Builds the views that tool panels are put together from, so that they share one text colour,
 * background and header layout. The functions keep no state: each makes or configures views and
 * leaves further wiring to the caller. Buttons and labels take their colour from one helper, and
 * the brush header is built from the same text buttons.
 */
#include "controls/ToolPanelParts.h"

#include "controls/LMToolBaseVC.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/NamedColors.h"

namespace tool_panels {

namespace {

    ui::DynamicColor textColor()
    {
        return shell::NamedColors::textWhite().value_or(ui::DynamicColor::label());
    }

} // namespace

Ref<ui::View> makePanelRoot()
{
    auto root = ui::View::create({ 0, 0, 390, controls::LMToolBaseVC::kPanelHeight });
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    // The 390-point width is only a starting size; the root stretches with whatever view it is
    // placed in.
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    return root;
}

Ref<ui::Button> makeTextButton(const char* identifier, const char* title, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setAccessibilityIdentifier(identifier);
    // The title is copied into a string, so it must not be null.
    button->setTitle(std::string(title));
    button->setTitleColor(textColor());
    return button;
}

Ref<ui::Label> makeLabel(const char* title, gfx::Rect frame)
{
    auto label = ui::Label::create(frame);
    label->setText(title);
    label->setTextColor(textColor());
    label->setFont(text::Font::systemFont(13));
    return label;
}

void configureValueSlider(kit::RangeSlider& slider, double minimum, double maximum, double step, double value)
{
    slider.setLeftHandleHidden(true);
    slider.setMinValue(minimum);
    // The hidden lower handle is pinned to the minimum, so the selected range runs from there to
    // the value.
    slider.setSelectedMinimum(minimum);
    slider.setMaxValue(maximum);
    slider.setEnableStep(step > 0);
    if (step > 0)
        slider.setStep(step);
    slider.setSelectedMaximum(value);
    slider.refresh();
}

Ref<ui::SegmentedControl> addBrushHeader(ui::View& root, const char* leftIdentifier, const char* leftTitle,
    std::function<void()> leftAction, std::function<void()> doneAction, std::function<void()> brushChanged)
{
    // Positions come from the root's width at this moment. At 390 points, "Done" spans 314 to 384
    // and the segments 115 to 275; the flexible margins then keep them at the right edge and in
    // the centre as the root resizes.
    double width = root.bounds().width();
    auto left = makeTextButton(leftIdentifier, leftTitle, { 6, 6, 70, 36 });
    left->addAction([leftAction](ui::Control&) { leftAction(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(left);
    auto done = makeTextButton("btnDone", "Done", { width - 76, 6, 70, 36 });
    done->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    done->addAction([doneAction](ui::Control&) { doneAction(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(done);
    auto segment = ui::SegmentedControl::create({ "Brush", "Eraser" }, { width / 2 - 80, 8, 160, 32 });
    segment->setAccessibilityIdentifier("segmentBrush");
    segment->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    // The action gets no selection, so the caller reads it from the returned control.
    segment->addAction([brushChanged](ui::Control&) { brushChanged(); }, ui::ControlEvent::ValueChanged);
    root.addSubview(segment);
    return segment;
}

} // namespace tool_panels
