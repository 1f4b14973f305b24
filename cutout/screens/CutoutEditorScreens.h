#pragma once

#include "platform/base/Hook.h"

// Registers the cut-out intro, start, painted and shape screens on "Cutout", and its initial navigation.
base::HookRegistrations registerCutoutEditorScreens();
