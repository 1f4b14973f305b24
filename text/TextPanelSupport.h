#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/window/DynamicColor.h"

class LMBackupManagerNotifyDelegate;
class LMTextObjectView;
namespace controls {
class LMColorButton;
class LMMainCustomColorPickerDelegate;
}
namespace kit {
class RangeSlider;
}
namespace ui {
class Button;
class Label;
class View;
class ViewController;
}

// What the text tool panels share: the editing screen's handlers, making their controls, and the pickers
// they push.
namespace text_panels {

// A text panel about to appear: the editing screen that hosts it makes the text its active object (delete
// button, undo menu). The screen installs the handler and keeps the registration while it lives; without one nothing
// happens.
using PanelWillAppearHook = base::Hook<void(ui::ViewController& panel, LMTextObjectView*)>;
PanelWillAppearHook::Registration installPanelWillAppearHandler(PanelWillAppearHook::Function);
void panelWillAppear(ui::ViewController& panel, LMTextObjectView*);

// The panel's root view, made its view: the panel bar's height, in the panels' background of the appearance
// in force, stretching with the navigation.
Ref<ui::View> makePanelRoot(ui::ViewController& panel);

// Controls added to `parent`; buttons call `action` when tapped.
Ref<ui::Button> addButton(
    ui::View& parent, const char* identifier, const std::string& title, gfx::Rect, std::function<void()> action);
Ref<controls::LMColorButton> addColorButton(
    ui::View& parent, const char* identifier, gfx::Rect, std::function<void()> action);
// A caption in the panels' small type and text colour.
Ref<ui::Label> addCaption(ui::View& parent, const std::string& text, gfx::Rect);
// A caption showing a slider's value at the right edge of `parent`, which it follows when the panel widens.
Ref<ui::Label> addValueCaption(ui::View& parent, gfx::Rect);

// A slider that widens with `parent`, found by its identifier.
Ref<kit::RangeSlider> addSlider(ui::View& parent, const char* identifier, gfx::Rect);

// A value slider as the panels use the range-slider control: lower value pinned to the minimum, the upper
// value the one shown.
void configureValueSlider(kit::RangeSlider&, double minimum, double maximum, double value, bool stepped, double step);

// A named colour of the panels, both variants, resolved for the appearance where it is drawn.
ui::DynamicColor panelColor(std::string_view name, gfx::Color fallback);
// The panels' background: the app's main background colour.
ui::DynamicColor panelBackgroundColor();

// Pushes the fill picker (colours and pictures) onto the panel's navigation, set up from the text's fill.
void pushFillPicker(
    ui::ViewController& panel, LMTextObjectView&, std::shared_ptr<controls::LMMainCustomColorPickerDelegate>);

// The font picker announces the name it chose; `chosen` gets it with the panel, for as long as the panel
// lives. The panel removes the observer when it goes.
base::ObserverId observeChosenFontName(
    ui::ViewController& panel, std::function<void(ui::ViewController& panel, const std::string& name)> chosen);

// The panel that edits `text` hears the undo and redo on it (when there is a text) and the font picker's choice,
// which goes to `fontChosen`. Returns the font observer, for the panel to remove when it goes.
void listenToUndo(LMTextObjectView&, const std::shared_ptr<LMBackupManagerNotifyDelegate>&);
template<typename Panel>
base::ObserverId followText(Panel& panel, LMTextObjectView* text, void (Panel::*fontChosen)(const std::string&))
{
    if (text)
        listenToUndo(*text, std::static_pointer_cast<Panel>(panel.shared_from_this()));
    return observeChosenFontName(panel, [fontChosen](ui::ViewController& owner, const std::string& name) {
        (static_cast<Panel&>(owner).*fontChosen)(name);
    });
}

// Pushes the plain colour picker onto the panel's navigation, starting from `color`; `picked` gets each
// picked colour with the panel, for as long as the panel lives.
void pushColorPicker(ui::ViewController& panel, std::optional<gfx::Color>,
    std::function<void(ui::ViewController& panel, gfx::Color)> picked);

// Takes the text off the canvas and tells the canvas it was deleted.
void removeTextFromCanvas(LMTextObjectView&);

} // namespace text_panels
