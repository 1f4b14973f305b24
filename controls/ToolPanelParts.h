#pragma once

#include <functional>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"

namespace kit {
class RangeSlider;
}
namespace ui {
class Button;
class Label;
class SegmentedControl;
class View;
} // namespace ui

// Pieces the tool panels (paint, border, object, sticker, collage, meme) build their code-made layouts from.
namespace tool_panels {

// The panel's root: the tool area's size and background.
Ref<ui::View> makePanelRoot();
// A text button in the panel's text colour, found by its identifier.
Ref<ui::Button> makeTextButton(const char* identifier, const char* title, gfx::Rect frame);
Ref<ui::Label> makeLabel(const char* title, gfx::Rect frame);
// A one-value range slider (the lower handle hidden) from minimum to maximum in steps (none for 0), at a value.
void configureValueSlider(kit::RangeSlider&, double minimum, double maximum, double step, double value);
// The top line of the brush panels, added to the root: a text button at the left ("Clear", "Cancel"), "Done"
// at the right and Brush / Eraser between them, each calling its action.
Ref<ui::SegmentedControl> addBrushHeader(ui::View& root, const char* leftIdentifier, const char* leftTitle,
    std::function<void()> leftAction, std::function<void()> doneAction, std::function<void()> brushChanged);

} // namespace tool_panels
