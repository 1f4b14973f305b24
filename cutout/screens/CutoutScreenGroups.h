#pragma once

#include "platform/base/Hook.h"

// Registers the cut-out flow on "Cutout".
base::HookRegistrations registerCutoutFlowScreens();
// Registers the AI creation screens on "MagicAI".
base::HookRegistrations registerMagicAIScreens();
