/*
 * Builds the controls of the text panels, connects the panels to undo, font and colour choices,
 * and takes a text off the canvas. The add functions put a control into the given parent and
 * return it for further setup. Font and colour callbacks hold the panel weakly and pass it back as
 * an argument, so the caller's function need not capture it. The one static kept here is the hook
 * that panelWillAppear calls.
 */
#include "text/TextPanelSupport.h"

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMMainCustomColorPicker.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMObjectViewDelegate.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/NotificationNames.h"
#include "text/LMTextObjectView.h"
#include "text/TextPanelLayout.h"

namespace text_panels {

ui::DynamicColor panelColor(std::string_view name, gfx::Color fallback)
{
    return ui::ColorCatalog::shared().color(name, ui::DynamicColor(fallback));
}

ui::DynamicColor panelBackgroundColor()
{
    return ui::ColorCatalog::shared().color("mainBackground", ui::DynamicColor(layout::kPanelBackground));
}

namespace {

    PanelWillAppearHook& panelAppearing()
    {
        static PanelWillAppearHook hook;
        return hook;
    }

} // namespace

PanelWillAppearHook::Registration installPanelWillAppearHandler(PanelWillAppearHook::Function appearing)
{
    return panelAppearing().install(std::move(appearing));
}

void panelWillAppear(ui::ViewController& panel, LMTextObjectView* object)
{
    if (panelAppearing())
        panelAppearing()(panel, object);
}

Ref<ui::View> makePanelRoot(ui::ViewController& panel)
{
    auto root = ui::View::create({ 0, 0, layout::kPanelWidth, controls::LMToolBaseVC::kPanelHeight });
    ui::DynamicBackground::set(*root, panelBackgroundColor());
    // The built width of 390 is only a start: the root takes up changes of its container in both
    // directions.
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    panel.setView(root);
    return root;
}

Ref<ui::Button> addButton(
    ui::View& parent, const char* identifier, const std::string& title, gfx::Rect frame, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setAccessibilityIdentifier(identifier);
    // The control argument is dropped, so callers pass an action that takes none. The button holds
    // the closure: an action with a strong reference to the panel that owns the button would keep
    // both alive.
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    parent.addSubview(button);
    return button;
}

Ref<controls::LMColorButton> addColorButton(
    ui::View& parent, const char* identifier, gfx::Rect frame, std::function<void()> action)
{
    auto button = controls::LMColorButton::create(frame);
    button->setAccessibilityIdentifier(identifier);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    parent.addSubview(button);
    return button;
}

Ref<ui::Label> addCaption(ui::View& parent, const std::string& text, gfx::Rect frame)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(text::Font::systemFont(layout::kCaptionFontSize));
    label->setTextColor(panelColor("textWhite", gfx::Color::white()));
    parent.addSubview(label);
    return label;
}

Ref<ui::Label> addValueCaption(ui::View& parent, gfx::Rect frame)
{
    auto label = addCaption(parent, "", frame);
    // Only the left margin gives, so the distance to the right edge stays: a caption framed by
    // layout::valueFrame starts at x 345 in a view 390 wide, and at 385 once the view is 430 wide,
    // still 5 short of the edge.
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    return label;
}

Ref<kit::RangeSlider> addSlider(ui::View& parent, const char* identifier, gfx::Rect frame)
{
    auto slider = kit::RangeSlider::create(frame);
    slider->setAccessibilityIdentifier(identifier);
    slider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    parent.addSubview(slider);
    return slider;
}

// With minimum 8, maximum 120 and value 40 the selection runs from 8 to 40, and one handle is left
// to drag. Each limit is set before the selection that belongs to it; step is ignored unless
// stepped is true.
void configureValueSlider(
    kit::RangeSlider& slider, double minimum, double maximum, double value, bool stepped, double step)
{
    slider.setMinValue(minimum);
    slider.setSelectedMinimum(minimum);
    slider.setMaxValue(maximum);
    slider.setSelectedMaximum(value);
    slider.setEnableStep(stepped);
    if (stepped)
        slider.setStep(step);
    slider.setLeftHandleHidden(true);
}

// The panel must already be owned by a shared pointer, since shared_from_this is called on it.
void pushFillPicker(ui::ViewController& panel, LMTextObjectView& text,
    std::shared_ptr<controls::LMMainCustomColorPickerDelegate> delegate)
{
    auto picker = controls::LMToolBaseVC::instantiate<controls::LMMainCustomColorPicker>(
        controls::LMMainCustomColorPicker::kIdentifier);
    if (!picker)
        return;
    // It starts from the text's fill, which is also what Apply gives back when nothing was chosen.
    picker->setInputs({ .orgColor = text.fillColor().value_or(gfx::Color::white()),
        .orgImage = text.fillImage(),
        .orgImageUrl = text.fillImageUrl(),
        .orgImageAngle = text.fillImageAngle(),
        .orgImageScale = text.fillImageScale(),
        .mViewController = std::static_pointer_cast<ui::ViewController>(panel.shared_from_this()),
        .delegate = std::move(delegate) });
    // Without a navigation controller the configured picker is dropped and nothing is shown.
    if (auto* navigation = panel.navigationController())
        navigation->pushViewController(picker, false);
}

base::ObserverId observeChosenFontName(
    ui::ViewController& panel, std::function<void(ui::ViewController&, const std::string&)> chosen)
{
    // Taken before a shared pointer owns the panel, this would be empty and chosen would never
    // run, so a panel's constructor is too early for this call.
    WeakRef<ui::ViewController> weak = panel.weak_from_this();
    return base::NotificationCenter::defaultCenter().addObserver(
        shell::updateTextFontNameNotification, [weak, chosen = std::move(chosen)](const base::Notification& note) {
            auto alive = weak.lock();
            // The pointer form of any_cast gives null for another type instead of throwing, so a
            // notification without a std::string is ignored.
            auto* name = std::any_cast<std::string>(&note.object);
            if (alive && name)
                chosen(*alive, *name);
        });
}

void pushColorPicker(ui::ViewController& panel, std::optional<gfx::Color> color,
    std::function<void(ui::ViewController&, gfx::Color)> picked)
{
    auto picker
        = controls::LMToolBaseVC::instantiate<controls::LMMainColorPicker>(controls::LMMainColorPicker::kIdentifier);
    if (!picker)
        return;
    WeakRef<ui::ViewController> weak = panel.weak_from_this();
    picker->configure(color, std::static_pointer_cast<ui::ViewController>(panel.shared_from_this()),
        [weak, picked = std::move(picked)](gfx::Color chosen) {
            // A colour picked after the panel is gone is ignored.
            if (auto alive = weak.lock())
                picked(*alive, chosen);
        });
    if (auto* navigation = panel.navigationController())
        navigation->pushViewController(picker, false);
}

void listenToUndo(LMTextObjectView& text, const std::shared_ptr<LMBackupManagerNotifyDelegate>& listener)
{
    // The backup manager's delegate is a single slot: a later call replaces the earlier listener.
    text.backupManager()->notifyDelegate = listener;
}

void removeTextFromCanvas(LMTextObjectView& text)
{
    // The text is still used after it leaves its superview, so the caller must hold a reference
    // that lasts through this call. The canvas is told last, when the view is already out of the
    // hierarchy.
    text.hideEditingHandles(true);
    text.removeFromSuperview();
    if (auto canvas = text.delegate().lock())
        canvas->objectViewDidDelete(text);
}

} // namespace text_panels
