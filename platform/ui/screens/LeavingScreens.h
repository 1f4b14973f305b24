#pragma once

#include "platform/base/Ref.h"

namespace ui {

class ViewController;

// Keeps a screen taken off a stack, out of a presentation or out of a window alive until the main run loop's task that
// let it go has ended: that task is often the screen's own handler, which goes on after the pop or dismissal it asked
// for. Without a main loop running on this thread the screen is let go at once. Main thread.
void keepUntilTaskEnds(Ref<ViewController>);

} // namespace ui
