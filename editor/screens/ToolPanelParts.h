#pragma once

#include "controls/ToolPanelParts.h"
#include "platform/base/Ref.h"

class LMEditMainVC;
class LMObjectView;
namespace ui {
class ViewController;
}

// The actions of the panels that edit one object; their views come from controls/ToolPanelParts.h.
namespace tool_panels {

// The Apply of a panel that edits one object: the object's handles go and the panel pops.
void applyObjectPanel(ui::ViewController& panel, Ref<LMObjectView> object);
// Its Delete: the object leaves the canvas, which closes the object editors (the panel among them), and the
// editing screen's canvas is marked edited.
void deleteObjectFromPanel(ui::ViewController& panel, Ref<LMObjectView> object, const WeakRef<LMEditMainVC>& main);

} // namespace tool_panels
