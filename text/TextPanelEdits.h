#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"

class LMTextObjectView;
namespace controls {
class LMColorButton;
}
namespace gfx {
class Image;
}
namespace ui {
class Label;
class View;
}

// What the plain text panel and the bubble panel both do to the text they edit, and how they show it on their
// controls. A panel without a text only updates its control.
namespace text_panels {

void showColor(controls::LMColorButton&, std::optional<gfx::Color>);
// A fill is a colour or a picture.
void showFill(controls::LMColorButton&, std::optional<gfx::Color>, Ref<gfx::Image>);
// A control that does nothing at the moment (an outline colour without an outline) is dimmed and ignores
// touches.
void setUsable(ui::View&, bool usable);

// Each records one undo step on the text. A new font name keeps the size and marks the canvas edited; for
// the others the panel marks it.
void applyFontName(ui::Label& fontLabel, LMTextObjectView*, const std::string& name);
void applyFill(controls::LMColorButton&, LMTextObjectView*, std::optional<gfx::Color>, Ref<gfx::Image>,
    std::optional<std::string> url);
void applyOutlineColor(controls::LMColorButton&, LMTextObjectView*, gfx::Color);
void applyShadowColor(controls::LMColorButton&, LMTextObjectView*, gfx::Color);

// Live changes under a dragging finger; the panel records the undo step when the drag ends.
void setOutlineWidth(LMTextObjectView&, double);
void setShadowDistance(LMTextObjectView&, double);
void setFillImageAngle(LMTextObjectView&, double);
void setFillImageScale(LMTextObjectView&, double);

// Asks whoever owns the text to open the text entry for it.
void askToEditText(LMTextObjectView&);

} // namespace text_panels
