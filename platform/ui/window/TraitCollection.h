#pragma once

#include <functional>

#include "platform/ui/window/InterfaceStyle.h"

namespace ui {

// The appearance that dynamic colours resolve against right now (the platform's current trait collection).
// The key window sets it to its effective style; performAsCurrent switches it for the duration of a block,
// so code can resolve colours or lay out "as if" in a style. Main thread only.
class TraitCollection {
public:
    // Never Unspecified: light when nothing was set.
    static InterfaceStyle currentStyle();
    static void setCurrentStyle(InterfaceStyle);
    static void performAsCurrent(InterfaceStyle, const std::function<void()>&);
};

// Implemented by views that keep appearance-dependent state outside draw() (a layer colour, say); the
// window calls it on every such view in its tree when its effective style changes.
class InterfaceStyleObserver {
public:
    virtual ~InterfaceStyleObserver() = default;
    virtual void interfaceStyleDidChange(InterfaceStyle previous) = 0;
};

} // namespace ui
