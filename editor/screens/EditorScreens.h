#pragma once

#include "platform/base/Hook.h"

// Registers the editing screen, the save screen and the editor's bottom panels under their storyboards and
// class names, and connects the canvas to the progress HUD and the popover of the reusable controls.
// Called once at launch (and by tests); the hooks it installs stay while the returned registrations live.
[[nodiscard]] base::HookRegistrations registerEditorScreens();
