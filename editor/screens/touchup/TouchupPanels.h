#pragma once

#include "platform/base/Ref.h"

class LMEditMainVC;
class LMTouchupItem;
class LMTouchupToolView;
namespace ui {
class NavigationController;
class ViewController;
}

// The touch-up menu, the automatic-fix panel and the brush panel on the tool panels' storyboard.
void registerTouchupPanels();
// The touch-up menu pushed onto the editing screen's bottom navigation (touch-up editing mode).
void openTouchupMenu(LMEditMainVC&);
// The panel of an item pushed onto a navigation: the automatic-fix panel for "Auto Fix", the brush panel with
// the item for every other item (and for none).
void openTouchupPanel(ui::NavigationController&, const Ref<LMTouchupItem>&);
// The editing screen the canvas of the current editor belongs to (null when none).
Ref<LMEditMainVC> currentEditMainVC();
// Leaving an automatic-fix or brush panel: cancel drops the tool's unapplied filters, done applies the result to
// the current canvas; both pop the panel.
void cancelTouchupPanel(ui::ViewController& panel, const WeakRef<LMTouchupToolView>&);
void finishTouchupPanel(ui::ViewController& panel, bool animated);
