#pragma once

#include <optional>

#include "controls/LMToolBaseVC.h"
#include "editor/screens/LMObjectEditorPanel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Color.h"

class LMEditMainVC;
class LMEditorView;

namespace controls {
class LMColorButton;
}
namespace ui {
class Button;
class Switch;
} // namespace ui

// The canvas settings panel: adds or deletes the background image, opens the size list, sets the
// background colour and switches the background to transparent. A bottom tool panel. Main thread.
class LMEditCanvasVC : public controls::LMToolBaseVC, public LMCanvasSettingsPanel {
public:
    static constexpr const char* kClassName = "LMEditCanvasVC";

    ~LMEditCanvasVC() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The panel's controls.
    void clickOnBackButton() { closePanel(); }
    void clickOnOKButton() { finishCanvasSettings(); }
    void onAddBackground();
    void onDeleteBackground() { deleteBackground(); }
    void onChangeSize() { openCanvasSizeList(); }
    void onBackgroundColor() { pickBackgroundColor(); }
    void onTransparent() { toggleTransparent(); }
    // The canvas took a picked background image: the delete button replaces the add button.
    void enableDeleteButton();

private:
    void setupPanel();
    void updateBackgroundButtons(bool hasBackgroundImage);
    void closePanel();
    void finishCanvasSettings();
    void deleteBackground();
    void pickBackgroundColor();
    void applyBackgroundColor(gfx::Color);
    void toggleTransparent();
    // The design size list, pushed by the editing screen; nothing without a canvas.
    void openCanvasSizeList();

    Ref<ui::Button> btnAddBg;
    Ref<ui::Button> btnDeleteBg;
    Ref<ui::Button> btnChangeSize;
    Ref<controls::LMColorButton> btnBgColor;
    Ref<ui::View> viewBgColorContainer;
    Ref<ui::Switch> transparentSwitch;
    WeakRef<LMEditorView> mEditorView;
    WeakRef<LMEditMainVC> mainVC;

    std::optional<base::ObserverId> m_backgroundObserver;
    // The background when the colour panel opened: Cancel brings it back, a see-through one included (the
    // colour panel reports its starting colour again, as it reports a pick of that colour).
    struct ColourPick {
        gfx::Color start;
        bool transparent;
        // Set by the colour panel's Cancel for the report that follows it.
        bool cancelling { false };
    };
    std::optional<ColourPick> m_colourPick;
};
