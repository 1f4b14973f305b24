#pragma once

// Registers the graphic list, the sticker web search ("PhotoEdit") and the SVG recolouring panel
// ("EditorTool").
void registerGraphicListScreens();
