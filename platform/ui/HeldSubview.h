#pragma once

#include <cstddef>

#include "platform/base/Ref.h"

namespace ui {

class View;

// Puts `view` in the place of the subview a field holds (either may be null): the old one leaves its
// superview and the new one is added to `parent` on top.
void replaceHeldSubview(View& parent, Ref<View>& held, Ref<View> view);
// The same for a view behind the content: the new one fills the parent's bounds and goes in at `index`.
void replaceHeldBackdrop(View& parent, Ref<View>& held, Ref<View> view, size_t index);

} // namespace ui
