#pragma once

#include <string_view>

#include "platform/base/Hook.h"

namespace ui {

class ViewController;

// Told of each screen a storyboard makes, with the identifier it was made by, once it is marked as coming from
// its storyboard: a test follows which screens a road opens. Main thread.
base::Hook<void(ViewController&, std::string_view identifier)>& storyboardInstantiations();

} // namespace ui
