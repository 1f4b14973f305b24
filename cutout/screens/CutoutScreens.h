#pragma once

// Registers the cut-out screens on "Cutout" (the method chooser, the saved cut-out grid and the editor
// screens, with the saved cut-out row of the home) and the AI creation screens on "MagicAI". Once at launch.
void registerCutoutScreens();
// Registers the cut-out intro, start, painted and shape screens on "Cutout", and its initial navigation.
void registerCutoutEditorScreens();
