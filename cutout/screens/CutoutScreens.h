#pragma once

#include "platform/base/Hook.h"

// Registers the cut-out screens ("Cutout") and the AI creation screens ("MagicAI").
base::HookRegistrations registerCutoutScreens();
