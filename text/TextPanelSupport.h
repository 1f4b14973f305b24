#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Hook.h"
#include "platform/gfx/Color.h"
#include "platform/ui/window/DynamicColor.h"

class LMTextObjectView;
namespace controls {
class LMMainCustomColorPickerDelegate;
}
namespace kit {
class RangeSlider;
}
namespace ui {
class ViewController;
}

namespace text_panels {

// What the text panels reach on the editing screen that hosts them: marking its canvas as edited. The
// screen installs the handler and keeps the registration while it lives; without one nothing is marked.
using CanvasEditedHook = base::Hook<void()>;
CanvasEditedHook::Registration installCanvasEditedHandler(CanvasEditedHook::Function);
void markCanvasEdited();

// A text panel about to appear: the editing screen that hosts it makes the text its active object (delete
// button, undo menu). Installed and kept like the edited handler; without one nothing happens.
using PanelWillAppearHook = base::Hook<void(ui::ViewController& panel, LMTextObjectView*)>;
PanelWillAppearHook::Registration installPanelWillAppearHandler(PanelWillAppearHook::Function);
void panelWillAppear(ui::ViewController& panel, LMTextObjectView*);

// A value slider as the panels use the range-slider control: lower value pinned to the minimum, the upper
// value the one shown.
void configureValueSlider(kit::RangeSlider&, double minimum, double maximum, double value, bool stepped, double step);

// The text panels are drawn dark in either appearance, so their named colours take the dark variant.
ui::DynamicColor panelColor(std::string_view name, gfx::Color fallback);

// Pushes the fill picker (colours and pictures) onto the panel's navigation, set up from the text's fill.
void pushFillPicker(
    ui::ViewController& panel, LMTextObjectView&, std::shared_ptr<controls::LMMainCustomColorPickerDelegate>);

// Shows the text's fill image at its current angle and scale.
void applyFillImageTransform(LMTextObjectView&);

// Takes the text off the canvas and tells the canvas it was deleted.
void removeTextFromCanvas(LMTextObjectView&);

} // namespace text_panels
