#pragma once

// Marks a bottom panel that edits one object (the image, GIF, text and locked-object panels) or the canvas
// settings panel, so the editing screen can pop back to just before it.
class LMObjectEditorPanel {
public:
    virtual ~LMObjectEditorPanel() = default;
};

class LMCanvasSettingsPanel {
public:
    virtual ~LMCanvasSettingsPanel() = default;
};
