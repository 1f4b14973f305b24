#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct LMEditorResult;
class LMObjectView;
namespace gfx {
class Image;
}

// What an object editor opened by the canvas edits (the image edit panel's modes).
enum class LM_ImageEdit_Mode {
    _NONE,
    _PHOTO,
    _DESIGN_BG,
    _STICKER,
    _HOTSPOT,
    _COLLAGE_MASK,
};

// A bottom tool panel the canvas asks its editing screen to push (without animation).
struct LMToolPanelRequest {
    enum class Kind {
        ImageEdit, // LMImageEditVC with editMode and editObject
        ObjectUnlock, // LMObjectUnlockVC for a locked object
        GifObjectEdit, // LMGIFObjectEditVC
        TextEdit, // LMEditTextVC or LMEditBubbleTextVC
        CanvasSettings, // LMEditCanvasVC
    };
    Kind kind { Kind::ImageEdit };
    LM_ImageEdit_Mode editMode { LM_ImageEdit_Mode::_NONE };
    // The edited object (an object view, or nothing for the canvas photo). Borrowed for the one call the
    // request is handed to; the canvas holds the object meanwhile, and the panel takes its own reference.
    LMObjectView* editObject { nullptr };
};

// Who receives a photo pick: the canvas (design background or a new image object), a collage cell or a
// template photo slot. A receiver holds its target weakly; a target gone by the time of the pick receives
// nothing.
class LMPhotoPickReceiver {
public:
    virtual ~LMPhotoPickReceiver() = default;
    // A still picture (a GIF's first frame when GIFs are not taken) and its web address, none for a file.
    virtual void didChooseImage(const std::shared_ptr<gfx::Image>&, const std::optional<std::string>& url) = 0;
    // Whether a picked GIF comes as stored, to didChooseGIF.
    virtual bool takesGIF() const { return false; }
    virtual void didChooseGIF(const std::string& /*data*/, const std::optional<std::string>& /*url*/) { }
    // Whether several pictures picked at once come together, to didChooseImages.
    virtual bool takesImages() const { return false; }
    virtual void didChooseImages(const std::vector<std::shared_ptr<gfx::Image>>&) { }
};

// One wish for a photo from the library, and who receives it.
struct LMPhotoPickRequest {
    bool isEnableCropCutout { false };
    // The chooser offers its row of online GIFs.
    bool isEnableGIF { false };
    // Above 1, that many pictures may be picked at once when the receiver takes several.
    int selectionLimit { 1 };
    std::shared_ptr<LMPhotoPickReceiver> receiver;
};

// The editing screen as the canvas reaches it through its weak `mEditMainVC`: the parts of LMEditMainVC the
// canvas reads and drives. The editing screen implements it; tests pass a recording one. Every operation
// has a harmless default so a screen implements only what it shows. Main thread.
class LMEditorHost {
public:
    virtual ~LMEditorHost() = default;

    // btnEditBack and btnEditDelete hidden, mActiveImageEditMode _NONE, mActiveEditObject cleared, then
    // closeObjectEditors (the bottom panels popped back to before the first object editor).
    virtual void resetObjectEditState() { }
    virtual void hideInstructionPopup() { }
    // Shows viewInstructionPopup pointing at the view (mBaseViewForPopup).
    virtual void showInstructionPopup(const std::any& /*baseView*/) { }
    virtual bool isAlignmentHintsOn() const { return true; }
    virtual bool isRotationHintsOn() const { return true; }
    virtual void pushToolPanel(const LMToolPanelRequest&) { }
    // The photo chooser, presented from the editing screen with the canvas as its delegate.
    virtual void presentPhotoPicker(bool /*isEnableCropCutout*/) { }
    // The photo chooser for any receiver; one picture (or GIF) goes to it, cancel gives it nothing.
    virtual void presentPhotoPickerFor(LMPhotoPickRequest) { }
    // The cut-out flow from its intro, presented from the editing screen; the chooser's pick goes to the canvas
    // as presentPhotoPicker's does.
    virtual void presentCutoutFlow() { }
    // The stored project could not be opened: the screen shows the message and leaves.
    virtual void showOpenFailedAlert(const std::string& /*message*/) { }
    // An addition was refused (the canvas is full), or a design opened with part of it left out: the screen shows
    // the message and stays.
    virtual void showObjectRefusedAlert(const std::string& /*message*/) { }

    // Exports: the opaque cover (tag 808080) while the canvas is captured, the result for the save screen,
    // and the alert titled with an export error (one "OK" action).
    virtual void showExportCover() { }
    virtual void removeExportCover() { }
    virtual void didFinishExport(const std::shared_ptr<LMEditorResult>&) { }
    virtual void presentExportErrorAlert(const std::string& /*message*/) { }
    // The bottom tool stack popped (without animation) to just below its first LMEditCanvasVC, if any.
    virtual void closeCanvasTool() { }
    // Pushes the design chooser ("LMDesignTemplateListVC" with fromEditMode) onto the screen's navigation.
    virtual void openCanvasSizeChooser() { }
};
