#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "controls/LMToolBaseVC.h"
#include "controls/WheelPickerView.h"
#include "editor/LMBackupManager.h"
#include "editor/screens/LMObjectEditorPanel.h"
#include "text/PanelToolPicker.h"

class LMEditMainVC;
class LMEditorView;
class LMGIFObjectView;

// The GIF object panel's tools; the titles are those of the photo editing screen's tools.
enum class LMGIFObjectEditVCTool {
    _NUDGE,
    _DUPLICATE,
    _TRANSFORM,
    _LAYER,
};

// The bottom tool panel of a selected GIF object: a tool picker over four tool views (nudge, duplicate, flip
// and turn, stacking order), apply and delete. Made by the editing screen from "EditorTool" and pushed on its
// bottom tool stack; leaves by popping itself. Main thread.
class LMGIFObjectEditVC : public controls::LMToolBaseVC,
                          public LMObjectEditorPanel,
                          public text_panels::ToolPickerPanel<LMGIFObjectEditVCTool>,
                          public LMBackupManagerNotifyDelegate {
public:
    static constexpr const char* kClassName = "LMGIFObjectEditVC";

    using Tool = LMGIFObjectEditVCTool;
    static std::string_view title(Tool);

    ~LMGIFObjectEditVC() override;

    // The object the panel edits; set before the panel is shown.
    void setGifObject(Ref<LMGIFObjectView> object) { gifObject = std::move(object); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupToolPicker();
    void showToolView(Tool);
    void hideToolViews();

    void onApply();
    void onDelete();
    void onMoveLeft();
    void onMoveRight();
    void onMoveUp();
    void onMoveDown();
    void onDuplicate();
    void onFlipHorizontal();
    void onFlipVertical();
    void onRotationLeft();
    void onRotationRight();
    void onBringFront();
    void onSendBack();
    void onBringForwardOne();
    void onSendBackwardOne();

    // LMBackupManagerNotifyDelegate: nothing to refresh here.
    void didApplyBackupItem(LMBackupManager&, LMBackupItem&) override { }

private:
    Ref<LMGIFObjectView> gifObject;
    Ref<controls::WheelPickerView> toolPickerView;
    Ref<ui::View> viewTransform;
    Ref<ui::View> viewFlip;
    Ref<ui::View> viewRotation;
    Ref<ui::View> viewNudgeContainer;
    Ref<ui::View> viewDuplicateContainer;
    Ref<ui::View> viewLayerControls;
    const std::vector<Tool> mTools { Tool::_NUDGE, Tool::_DUPLICATE, Tool::_TRANSFORM, Tool::_LAYER };
    WeakRef<LMEditMainVC> mEditMainVC;
    WeakRef<LMEditorView> mEditorView;
    Ref<LMBackupManager> backupManager;

    // Tool strip.
    const std::vector<Tool>& pickerTools() const override { return mTools; }
    std::string_view toolTitle(Tool tool) const override { return title(tool); }
    void pickTool(Tool tool) override { showToolView(tool); }
    // Marks the editing screen's canvas edited.
    void markEdited();
    void nudgeObject(int direction);
    Ref<LMEditorView> canvas() const;
};
