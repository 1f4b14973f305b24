#pragma once

class LMEditMainVC;

// The paint panel and the border panels: registered under the tool-panel storyboard, and the tool grid's
// ways into them. Called once by registerEditorScreens.
void registerPaintBorderPanels();

// The tool grid's Paint and Border tools: push their first panel on the editing screen's tool navigation.
void openPaintPanel(LMEditMainVC&);
void openBorderPicker(LMEditMainVC&);
