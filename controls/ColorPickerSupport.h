#pragma once

#include <functional>

#include "platform/gfx/Color.h"

namespace kit {
class RangeSlider;
class RangeSliderDelegate;
}
namespace ui {
class View;
class ViewController;
}

// What the colour panels do alike. Main thread.
namespace controls {

// An opacity slider from 0 to 1, reporting to `delegate`.
void setUpOpacitySlider(kit::RangeSlider&, kit::RangeSliderDelegate* delegate);
// Moves the slider's knob to `alpha` and lays it out at once under the panel's own appearance, so its
// colours resolve for light or dark.
void showOpacity(kit::RangeSlider&, double alpha);

// Starts the current canvas's eye dropper at `startingColor`, reporting to `picker` (which must be an
// eye-dropper delegate); nothing without a canvas.
void startCanvasEyeDropper(ui::ViewController& picker, gfx::Color startingColor);

// Stops the eye dropper and presents the system colour dialog (with alpha) from `picker`, anchored at
// `sender`. Each colour chosen is handed to `onColor` with the picker, while the picker lives.
void presentSystemColorDialog(ui::ViewController& picker, ui::View& sender, gfx::Color startingColor,
    std::function<void(ui::ViewController& picker, gfx::Color)> onColor);

} // namespace controls
