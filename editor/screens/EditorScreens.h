#pragma once

#include "platform/base/Hook.h"

// Registers the editing screen, the save screen and the editor's bottom panels under their storyboards and
// class names, and connects the canvas to the progress HUD and the popover of the reusable controls, the
// border's records to the document, and the collage list to the editing screen. Called once at launch (and by
// tests); the connections hold while the returned registrations live.
base::HookRegistrations registerEditorScreens();
