#pragma once

// Registers the editing screen, the save screen and the editor's bottom panels under their storyboards and
// class names, and connects the canvas to the progress HUD and the popover of the reusable controls.
// Called once at launch (and by tests).
void registerEditorScreens();
