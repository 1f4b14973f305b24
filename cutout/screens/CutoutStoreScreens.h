#pragma once

#include "platform/base/Hook.h"

// Registers the cut-out method chooser and the saved cut-out grid and row.
base::HookRegistrations registerCutoutStoreScreens();
