/*
 * Runs the panel for one object's drop shadow and keeps no link to the object itself. Values come
 * in as copies through setInputs, are put into the controls by viewDidLoad, and go out through the
 * delegate as they change. A drag is reported in three steps: the start value is stored at touch
 * down, changes are sent live, and the start value is sent at the end, so that the owner can
 * record the whole drag as one step. Changes made by the owner come in through showShadowColor and
 * showShadowValue, which need the views to be loaded.
 */
#include "text/LMEditShadowVC.h"

#include <cmath>

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasEdits.h"
#include "editor/StoryboardScenes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

void LMEditShadowVC::registerScene()
{
    scenes::registerScene<LMEditShadowVC>(kStoryboardName);
}

// Registers the scene before asking for it, so callers need no set-up of their own. The result can
// be null, which pushFor checks.
Ref<LMEditShadowVC> LMEditShadowVC::make()
{
    registerScene();
    return instantiate<LMEditShadowVC>(kClassName);
}

void LMEditShadowVC::setInputs(Ref<LMEditShadowVCDelegate> owner, const Shadow& shadow)
{
    delegate = std::move(owner);
    shadowColor = shadow.color;
    shadowDistance = shadow.distance;
    shadowAngle = shadow.angle;
    shadowOpacity = shadow.opacity;
    shadowRadius = shadow.radius;
}

void LMEditShadowVC::showShadowColor(gfx::Color color)
{
    text_panels::showColor(*btnShadowColor, color);
}

void LMEditShadowVC::showShadowValue(LMShadowValue which, double value)
{
    // The array must keep the order distance, angle, opacity, radius, which pairs each slider with
    // its value.
    auto& slider = *shadowEntry(which,
        std::array<kit::RangeSlider*, 4> {
            distanceSlider.get(), angleSlider.get(), opacitySlider.get(), radiusSlider.get() });
    slider.setSelectedMaximum(value);
    // An undo can take the distance from 0 back to 4, and the other controls must then come alive
    // again; a step to 0 dims them.
    if (which == LMShadowValue::distance)
        updateControlsEnabled();
}

void LMEditShadowVC::pushOn(ui::ViewController& host)
{
    // A host without navigation shows nothing, yet pushFor still returns the panel.
    // shared_from_this needs the panel to be held by a shared pointer already.
    if (auto* navigation = host.navigationController())
        navigation->pushViewController(shared_from_this(), false);
}

void LMEditShadowVC::loadView()
{
    auto root = text_panels::makePanelRoot(*this);
    double width = root->bounds().width();

    btnShadowColor = controls::LMColorButton::create({ 12, 8, 36, 36 });
    btnShadowColor->setAccessibilityIdentifier("btnShadowColor");
    btnShadowColor->addAction([this](ui::Control&) { onShadowColor(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnShadowColor);
    auto done = ui::Button::create(ui::ButtonType::System, { width - 80, 8, 70, 36 });
    done->setTitle(std::string("Done"));
    done->setAccessibilityIdentifier("btnDone");
    done->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    done->addAction([this](ui::Control&) { onDone(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(done);

    // Stores the slider in the member passed by reference and returns the row. Rows are 34 high
    // and start 34 apart, from 50 to 152, so they touch without overlapping.
    auto row = [&](const char* identifier, const char* title, double y, Ref<kit::RangeSlider>& slider) {
        auto container = ui::View::create({ 0, y, width, 34 });
        container->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        auto label = ui::Label::create({ 12, 0, 80, 34 });
        label->setText(title);
        label->setTextColor(text_panels::panelColor("textWhite", gfx::Color::white()));
        label->setFont(text::Font::systemFont(13));
        container->addSubview(label);
        slider = text_panels::addSlider(*container, identifier, { 90, 0, width - 105, 34 });
        root->addSubview(container);
        return container;
    };
    // The returned row is not kept, because this one is never dimmed: its slider is the way to
    // turn the shadow on again.
    row("distanceSlider", "Distance", 50, distanceSlider);
    viewAngleSliderContainer = row("angleSlider", "Angle", 84, angleSlider);
    viewOpacitySliderContainer = row("opacitySlider", "Opacity", 118, opacitySlider);
    viewRadiusSliderContainer = row("radiusSlider", "Blur", 152, radiusSlider);
    viewAngleSliderContainer->setAccessibilityIdentifier("viewAngleSliderContainer");
    viewOpacitySliderContainer->setAccessibilityIdentifier("viewOpacitySliderContainer");
    viewRadiusSliderContainer->setAccessibilityIdentifier("viewRadiusSliderContainer");
}

void LMEditShadowVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    text_panels::showColor(*btnShadowColor, shadowColor);
    // A distance of 0 must be reachable: it is how the shadow is switched off.
    text_panels::configureValueSlider(*distanceSlider, 0, 30, shadowDistance, true, 0.1);
    // Radians, one full turn.
    text_panels::configureValueSlider(*angleSlider, 0, 2 * M_PI, shadowAngle, true, 0.1);
    text_panels::configureValueSlider(*opacitySlider, 0, 1, shadowOpacity, true, 0.01);
    text_panels::configureValueSlider(*radiusSlider, 0, 30, shadowRadius, true, 0.1);
    // Attached after the values are set, so filling the sliders in cannot be reported as an edit.
    for (auto* slider : { distanceSlider.get(), angleSlider.get(), opacitySlider.get(), radiusSlider.get() })
        slider->setDelegate(this);
}

void LMEditShadowVC::onDone()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

void LMEditShadowVC::onShadowColor()
{
    text_panels::pushColorPicker(*this, btnShadowColor->color(),
        [](ui::ViewController& panel, gfx::Color color) { static_cast<LMEditShadowVC&>(panel).pickedColor(color); });
}

void LMEditShadowVC::pickedColor(gfx::Color color)
{
    text_panels::showColor(*btnShadowColor, color);
    if (delegate)
        delegate->shadowColorDidChange(color);
    markCanvasEdited();
}

// Uses the colour button's enabled state as the flag for all four views, so they must be switched
// together and nowhere else. It acts only when the distance crosses 0: going from 0 to 0.1 enables
// them, 0.1 to 0 disables them, and 3 to 5 changes nothing. The test is for exactly 0, the lower
// bound of the slider.
void LMEditShadowVC::updateControlsEnabled()
{
    double distance = distanceSlider->selectedMaximum();
    bool on = btnShadowColor->isUserInteractionEnabled();
    auto set = [&](bool enabled) {
        for (ui::View* view : { static_cast<ui::View*>(btnShadowColor.get()), viewRadiusSliderContainer.get(),
                 viewAngleSliderContainer.get(), viewOpacitySliderContainer.get() }) {
            // Acting on the whole row covers its label as well as its slider.
            view->setUserInteractionEnabled(enabled);
            view->setAlpha(enabled ? 1.0 : 0.5);
        }
    };
    if (distance != 0 && !on)
        set(true);
    else if (distance == 0 && on)
        set(false);
}

// Compares addresses, so the sliders must stay the ones loadView made.
std::optional<LMShadowValue> LMEditShadowVC::valueOf(const kit::RangeSlider& slider) const
{
    if (&slider == distanceSlider.get())
        return LMShadowValue::distance;
    if (&slider == angleSlider.get())
        return LMShadowValue::angle;
    if (&slider == opacitySlider.get())
        return LMShadowValue::opacity;
    if (&slider == radiusSlider.get())
        return LMShadowValue::radius;
    return std::nullopt;
}

// The delegate hears of the change before the panel adjusts its own controls.
// updateControlsEnabled reads the distance from the slider, not from the value passed here.
void LMEditShadowVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double value)
{
    if (auto which = valueOf(slider)) {
        if (delegate)
            delegate->shadowValueDidChange(*which, value);
        if (*which == LMShadowValue::distance)
            updateControlsEnabled();
    }
    markCanvasEdited();
}

void LMEditShadowVC::rangeSliderDidStartTouches(kit::RangeSlider& slider)
{
    // One field serves all four sliders, so it holds the start of the latest drag only.
    beginValue = slider.selectedMaximum();
}

// Sends the start value, since the owner already has the final one from the live changes. Dragging
// the distance from 4 to 9 ends with a call for distance and 4.
void LMEditShadowVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (auto which = valueOf(slider); which && delegate)
        delegate->shadowValueDidEnd(*which, beginValue);
}
