#pragma once

#include "platform/base/Hook.h"

// Registers the cut-out screens on "Cutout" (the method chooser, the saved cut-out grid and the editor
// screens, with the saved cut-out row of the home) and the AI creation screens on "MagicAI", and lets the screens
// before the chooser begin the subject model's load (shell::prepareCutoutLifting) while the registrations live.
// Once at launch.
base::HookRegistrations registerCutoutScreens();
// Registers the cut-out intro, start, painted and shape screens on "Cutout", and its initial navigation.
void registerCutoutEditorScreens();
