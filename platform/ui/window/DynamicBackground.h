#pragma once

#include "platform/ui/window/DynamicColor.h"

namespace ui {

class View;

// Gives a view a background colour with light and dark variants (a named colour, say). The layer keeps one
// resolved colour, so the view's window resolves it again whenever its effective style changes, unless the
// background was set to something else since. Main thread only.
class DynamicBackground {
public:
    static void set(View&, const DynamicColor&);
    // Forgets the view's dynamic background (its current colour stays).
    static void clear(View&);
    // Called by the window for every view in its tree after its style changed.
    static void refresh(View&, InterfaceStyle previous);
};

} // namespace ui
