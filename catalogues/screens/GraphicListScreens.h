#pragma once

#include "platform/base/Hook.h"

// Registers the graphic list, the sticker web search ("PhotoEdit") and the SVG recolouring panel
// ("EditorTool").
base::HookRegistrations registerGraphicListScreens();
