#pragma once

#include <optional>

#include "platform/base/Json.h"
#include "platform/gfx/Size.h"
#include "platform/ui/screens/ViewController.h"

class LMEditorView;

// The design preview the design chooser pushes when it resizes the open design: the current work on a
// second canvas already changed to the chosen size, from the reserved preview project. Done applies the
// size to the real canvas; back and cancel leave it as it is; every way out deletes the preview project.
// Scene "LMDesignPerviewVC" of "Design". Main thread.
class LMDesignPerviewVC : public ui::ViewController {
public:
    static constexpr const char* kClassName = "LMDesignPerviewVC";

    std::optional<gfx::Size> canvasSize;
    std::optional<base::Json> designItem;

    void loadView() override;
    void viewDidLoad() override;

    void onBack();
    void onCancel();
    void onDone();

private:
    Ref<ui::View> contentView;
    WeakRef<LMEditorView> mEditorView;

    void leavePreview();
    static void deletePreviewProject();
    // Keeps the preview canvas alive while it is on screen.
    Ref<LMEditorView> m_previewCanvas;
};
