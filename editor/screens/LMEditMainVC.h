#pragma once

#include <any>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "controls/LMToolPanelHost.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorResult.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Size.h"
#include "shell/AppEnumerations.h"
#include "shell/EditorInputs.h"
#include "text/LMTextObjectViewDelegate.h"

class LMBackupManager;
class LMCanvasHistory;
class LMDrawingToolPicker;
class LMEditorView;
class LMObjectView;

namespace photos {
class PhotoPickerResult;
}

namespace ui {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class NavigationController;
class Switch;
class View;
} // namespace ui

// An undo source other than an LMBackupManager (the paint and touch-up brush panels); the header's undo /
// redo menu prefers it while one is installed.
class LMUndoRedoDelegate {
public:
    virtual ~LMUndoRedoDelegate() = default;
    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};

// The editing screen: the canvas with its header (back, settings, share, play, object back and delete,
// undo / redo), the settings drop-down and the bottom tool area, a navigation controller whose root is the
// tool grid and onto which every tool panel is pushed. Made by LMPhotoEditBaseVC::instantiate; the caller
// fills the inputs and pushes it. Implements what the canvas (LMEditorHost), the tool panels
// (LMToolPanelHost) and the colour controls (LMCurrentCanvas) ask of it. Main thread.
class LMEditMainVC : public LMPhotoEditBaseVC,
                     public controls::LMToolPanelHost,
                     public controls::LMCurrentCanvas,
                     public LMEditorHost,
                     public LMEditorViewDelegate,
                     public LMCollageLayoutReceiver,
                     public LMTextObjectViewDelegate,
                     public shell::LMEditorInputReceiver {
public:
    static constexpr std::string_view kClassName = "LMEditMainVC";
    static constexpr int kExportCoverTag = 808080;
    static constexpr double kHeaderHeight = 50;
    // The settings drop-down: its inner margin, the room between a row's label and what follows it, its least width.
    static constexpr double kDropDownPadding = 14;
    static constexpr double kDropDownGap = 16;
    static constexpr double kDropDownMinimumWidth = 266;
    static constexpr double kDefaultToolAreaHeight = 188;
    static constexpr double kTallToolAreaHeight = 300;
    static constexpr const char* kConfirmBackMessage
        = "Do you want to go back to the start? You will lose any unsaved changes.";
    static constexpr const char* kLeaveWithoutSavingTitle = "Leave without saving";
    static constexpr const char* kQuitAnywayTitle = "Quit anyway";
    // The failed-save alert on the app's end: its title, and its action that saves the kept copy elsewhere.
    static constexpr const char* kNotSavedTitle = "Your work was not saved";
    static constexpr const char* kSaveElsewhereTitle = "Save Elsewhere…";
    static constexpr const char* kTryAgainTitle = "Try Again";
    static constexpr const char* kFillAllSlotsMessage = "Please fill all of the photo slots.";

    LMEditMainVC();
    ~LMEditMainVC() override;

    // Inputs, set by the caller before the view loads: what the canvas starts from, handed to it as they are
    // with this screen as its host and the room the screen leaves it (its emoji mode is read back after the
    // set-up), and the web address of the canvas background.
    LMCanvasInputs canvasInputs;
    std::string canvasBackgroundImageUrl;
    // What the app's openers hand over (unset inputs keep the values above).
    void applyEditorInputs(const shell::LMEditorInputs&) override;

    // State. The panels that edit one object say which (and whose undo stack the header serves) while they
    // show; the brush panels install their own undo source.
    const Ref<ui::NavigationController>& navBottomTool() const { return m_navBottomTool; }
    Ref<LMEditorView> editorView() const { return m_editorView.lock(); }
    const Ref<LMBackupManager>& activeBackupManager() const { return m_activeBackupManager; }
    void setActiveBackupManager(Ref<LMBackupManager>);
    const Ref<LMObjectView>& activeEditObject() const { return m_activeEditObject; }
    void setActiveEdit(LM_ImageEdit_Mode, Ref<LMObjectView>);
    Ref<LMUndoRedoDelegate> undoRedoDelegate() const { return m_undoRedoDelegate.lock(); }
    void setUndoRedoDelegate(WeakRef<LMUndoRedoDelegate>);
    // Whether the canvas is fitted above a panel (see fitEditorAbovePanel) and the tool area's height.
    bool isUpdatedBottomHeight() const { return m_isUpdatedBottomHeight; }
    double bottomMainHeight() const { return m_bottomMainHeight; }
    double layoutMainEditBottom() const { return m_layoutMainEditBottom; }

    // The header's object controls, which the panels that edit one object show and hide. Tests and UI
    // scripts find every outlet by its accessibility identifier, which carries its name.
    const Ref<ui::View>& viewTopBar() const { return m_viewTopBar; }
    const Ref<ui::Button>& btnEditBack() const { return m_btnEditBack; }
    const Ref<ui::Button>& btnEditDelete() const { return m_btnEditDelete; }
    const Ref<ui::View>& viewMenuUndoRedo() const { return m_viewMenuUndoRedo; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Settings drop-down.
    void setupSettingsMenu();
    void onSettings();
    void onHideDropDown();
    // The drop-down and what catches taps outside it show and hide together.
    void setDropDownHidden(bool);
    void storeHintSwitch(bool alignment);
    void onAppearance(shell::LM_INTERFACE_STYLE);
    void refreshAppearanceRadios();

    // Undo / redo menu.
    void refreshUndoRedoMenu();
    void undo();
    void redo();
    // Ctrl+Z and Ctrl+Shift+Z press the undo and redo on screen (the header's, or the draw menu's while
    // drawing), unless a text is being edited: the keys are the text's then.
    bool handleKeyCommand(const ui::KeyEvent&) override;
    // Escape closes the drop-down while it is open, as a tap outside it does; else a panel among the tools that
    // closes on Escape itself (a colour panel's Cancel) takes it before the header in front of it, whose Escape
    // closes the object's panel and keeps what the tool only tried; else the draw menu's Cancel or Back.
    bool accessibilityPerformEscape() override;

    // Back, close and share.
    void goBack(bool closeWhenUnedited);
    // Stops reading the design being opened and leaves as Back does.
    void cancelOpening();
    void confirmGoBack();
    void closeEditor(bool animated);
    // The app ends (its window closed): the canvas is stored as Back stores it and the screen closes, and
    // `closed` is told how that went. A canvas that cannot be stored is kept aside for the next start to offer
    // back; the screen stays with an alert saying so (cancel, or quit anyway), and `closed` hears why.
    void closeAsTheAppEnds(std::function<void(base::Expected<void>)> closed);
    void exportAndShare();
    void didFinishExport(const LMEditorResult&) override;
    void onPlayAnimations();
    // The play button shows while the canvas has an animated text; any change of moving content asks again.
    void refreshPlayButton();

    // Instruction popup.
    void layoutInstructionPopup();

    // Free drawing: a drawing surface over the canvas, the drawing palette docked below and the draw menu
    // in place of the header. The surface keeps the stroke history; done makes the strokes an image object.
    void startDrawing();
    void endDrawing();
    void onDrawDone();
    void onDrawCancel();
    // A drawing under way when the screen closes (the window's close, another program's hand-off) is kept as its
    // Done keeps it: what shows, and what the thumbnail shows, is what is stored.
    void keepDrawingUnderWay();
    void onDrawUndo();
    void onDrawRedo();
    void clearDrawing();
    void fitAboveToolPicker(LMDrawingToolPicker&);
    void refreshDrawMenu();

    // Tool area and panels.
    void setToolAreaHeight(double);
    void setDefaultToolAreaHeight() override;
    void setTallToolAreaHeight() override;
    void restoreToolAreaHeight();
    void fitEditorAbovePanel(bool animated, double panelHeight);
    void resetEditorPosition(bool animated);
    void updateObjectEditButtons();
    void finishObjectEditing();
    void deleteActiveObject();
    void closeObjectEditors();
    void closeCanvasPanel();
    // A tool whose screen is not registered: opens nothing and says which screen is missing.
    static void panelNotAvailable(std::string_view panel);
    // The panels that edit one object (closed when the selection ends).
    static bool isObjectEditorPanel(ui::ViewController&);

    // Text tools: the add-text menu and its flows, the text and bubble panels, the meme captions' dialog
    // and panel. Wired while this screen is the latest loaded.
    void installTextTools();
    void removeTextTools();
    void openAddTextMenu();
    void showBubbleChooser();
    void popBottomToolsToRoot();
    void pushTextPanel(LMObjectView*);
    // LMTextObjectViewDelegate: a text asks to be edited in the entry screen.
    void textObjectViewDidSelectEdit(LMTextObjectView&) override;

    // controls::LMToolPanelHost.
    void fitEditorAbovePanel(double panelHeight, bool animated) override { fitEditorAbovePanel(animated, panelHeight); }
    void restoreEditorPosition(bool animated) override { resetEditorPosition(animated); }
    ui::ViewController* presentingScreen() override { return this; }
    // controls::LMCurrentCanvas.
    controls::LMToolPanelHost* editMainVC() override { return this; }
    void startEyeDropper(gfx::Color, WeakRef<controls::LMEyeDropperViewDelegate>) override;
    void stopEyeDropper() override;
    // LMEditorHost.
    void resetObjectEditState() override;
    void hideInstructionPopup() override;
    void showInstructionPopup(const std::any& baseView) override;
    bool isAlignmentHintsOn() const override;
    bool isRotationHintsOn() const override;
    void pushToolPanel(const LMToolPanelRequest&) override;
    void presentPhotoPicker(bool isEnableCropCutout) override;
    // Presents the library picker; the picked picture goes to the request's receiver.
    void presentPhotoPickerFor(LMPhotoPickRequest) override;
    void presentCutoutFlow() override;
    // A video dropped on the window: the trim screen over whatever this screen presents, its clip then a GIF
    // object on the canvas as a library clip's is. False when the trim screen cannot be shown.
    bool presentTrimForVideo(const std::filesystem::path&);
    static void deliverPickedPhoto(const photos::PhotoPickerResult&, const LMPhotoPickRequest&);
    static void deliverPickedPhotos(const std::vector<photos::PhotoPickerResult>&, const LMPhotoPickRequest&);
    void showOpenFailedAlert(const std::string& message) override;
    void showObjectRefusedAlert(const std::string& message) override;
    void showExportCover() override;
    void removeExportCover() override;
    // The canvas's own exports: the save screen is presented with the result.
    void didFinishExport(const std::shared_ptr<LMEditorResult>&) override;
    void presentExportErrorAlert(const std::string& message) override;
    // A collage list opened from this screen hands back the layout it chose: the canvas takes it and keeps
    // the photos placed so far.
    void changeCollageLayout(const base::Json& collageInfo) override;
    // The screen a collage list opens for a new collage.
    static Ref<LMEditMainVC> makeCollageEditor(const base::Json& collageInfo);
    // The design chooser ("Design" LMDesignTemplateListVC, told it comes from the editor) pushed onto this
    // screen's navigation; the sticker browser ("LMGraphicNavigationVC" of this storyboard) presented, made
    // on first use and kept while this screen lives.
    void openCanvasSizeChooser() override;
    void openGraphicBrowser();

private:
    void buildHeader(ui::View& root);
    void buildDropDown(ui::View& root);
    void layoutScreen();
    void showSaveFailedAlert(const std::string& message);
    // Keeps the canvas that could not be saved as the app ends, shows why, and answers the failure for the host.
    base::Error keepUnsavedCanvas(LMEditorView&, const std::string& message);
    // Asks for a folder (offering the one typed before, else the home folder) and copies the kept project there,
    // saying how that went.
    void askWhereToSaveCopy(const std::filesystem::path& copy, const std::optional<std::string>& typed = {});
    void saveCopyInto(const std::filesystem::path& copy, const std::string& folder);
    // How saving the kept copy into the typed folder went, with Try Again (offering that folder) when it was not saved.
    void tellCopyOutcome(
        const std::filesystem::path& copy, const std::string& typed, const std::string& text, bool saved);
    // The Images tool's pick for this screen's canvas.
    LMPhotoPickRequest canvasPickRequest(bool isEnableCropCutout) const;
    void updateUndoRedoMenu(const base::Notification&);
    // While the header serves the canvas's own stack: the canvas's history over it and its objects' stacks.
    std::optional<LMCanvasHistory> canvasHistory() const;

    // State.
    Ref<ui::NavigationController> m_navBottomTool;
    Ref<LMBackupManager> m_activeBackupManager;
    WeakRef<LMUndoRedoDelegate> m_undoRedoDelegate;
    WeakRef<LMEditorView> m_editorView;
    // The edge swipe of the stack the screen lies on, off while it shows (a swipe would pop it without storing
    // the canvas), and whether it was on.
    WeakRef<ui::GestureRecognizer> m_edgeSwipe;
    bool m_edgeSwipeWasEnabled { false };
    bool m_isUpdatedBottomHeight { false };
    double m_bottomMainHeight { 120 };
    LM_ImageEdit_Mode m_activeImageEditMode { LM_ImageEdit_Mode::_NONE };
    Ref<LMObjectView> m_activeEditObject;

    // Outlets (accessibility identifiers carry the same names).
    Ref<ui::View> m_viewMainHeader;
    Ref<ui::View> m_viewTopBar;
    Ref<ui::Button> m_btnBack;
    Ref<ui::Button> m_btnSettings;
    Ref<ui::Button> m_btnShare;
    Ref<ui::Button> m_btnPlayAnimation;
    Ref<ui::View> m_viewMainEdit;
    // The constants of the layout: viewMainEdit ends this far above the bottom; the tool area is this tall.
    double m_layoutMainEditBottom { 120 };
    double m_layoutBottomViewPortraitHeight { 120 };
    Ref<ui::View> m_viewToolsContainer;
    Ref<ui::Button> m_btnEditBack;
    Ref<ui::Button> m_btnEditDelete;
    Ref<ui::View> m_viewMenuUndoRedo;
    Ref<ui::Button> m_btnUndo;
    Ref<ui::Button> m_btnRedo;
    Ref<ui::View> m_viewDropDownMenu;
    // Catches a tap outside the open drop-down.
    Ref<ui::Button> m_btnHideDropDown;
    Ref<ui::Switch> m_switchAlignmentHints;
    Ref<ui::Switch> m_switchRotationHints;
    Ref<ui::View> m_viewAppearance;
    Ref<ui::ImageView> m_igvRadioboxAuto;
    Ref<ui::ImageView> m_igvRadioboxLight;
    Ref<ui::ImageView> m_igvRadioboxDark;
    Ref<ui::View> m_viewInstructionPopup;
    WeakRef<ui::View> m_baseViewForPopup;
    Ref<ui::View> m_viewDrawMenu;
    Ref<ui::Button> m_btnDrawUndo;
    Ref<ui::Button> m_btnDrawRedo;
    Ref<ui::Button> m_btnDrawClear;
    Ref<ui::Button> m_btnDrawCancel;
    Ref<ui::Button> m_btnDrawDone;
    Ref<LMDrawingToolPicker> m_pkToolPicker;

    std::optional<base::ObserverId> m_backupObserver;
    std::optional<base::ObserverId> m_animatedContentObserver;
    // The text tools' handlers and presenters into this screen (canvas edited, panel appearing, the meme
    // captions' dialogs and panel), installed with its text tools.
    base::HookRegistrations m_textToolHooks;
    // This screen's canvas as LMEditorView::current() while the screen lives.
    base::Installed<Ref<LMEditorView>>::Registration m_currentCanvas;
    // This screen as the panels' current canvas while it lives.
    controls::LMCurrentCanvas::Registration m_currentPanelCanvas;
    Ref<ui::ViewController> m_graphicBrowser;
    // The photo chooser's delegate for the newest pick; the chooser holds it weakly.
    std::shared_ptr<shell::LMSelectPhotoVCDelegate> m_photoPickDelegate;
};
