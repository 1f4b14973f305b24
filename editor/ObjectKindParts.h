#pragma once

class LMObjectView;
namespace ui {
class View;
}

// What the kinds of canvas object share when they flip, turn and duplicate. Main thread.

// A flip of `mirrored` (the kind's content or picture): mirrors it across, toggles the object's flag and tells
// the canvas; nothing without a view.
void mirrorObjectView(LMObjectView&, ui::View* mirrored, bool horizontal);
// A quarter turn of `turned` (the object itself or its picture) to the left (-1) or to the right (1); nothing
// without a view.
void turnQuarter(ui::View* turned, int direction);

// What a duplicate of any kind takes over from its source as it is: the delegate, the mirror flags, the locks (a
// permanent lock also stops touches) and the move restriction.
void copyObjectState(const LMObjectView& source, LMObjectView& copy);
// The content view's opacity and transform. The mirror lives in that transform: the flags alone would show the
// copy unmirrored while it claims to be mirrored.
void copyContentLook(const LMObjectView& source, LMObjectView& copy);
