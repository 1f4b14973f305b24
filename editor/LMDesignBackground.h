#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "editor/LMAnyDictionary.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

class LMAdjustItem;
class LMBackupItem;
class LMBackupManager;
class LMEditorView;

namespace ui {
class GestureRecognizer;
class TapGestureRecognizer;
class View;
} // namespace ui

// The design background: the photo behind a design canvas in the design view, its gestures (tap, pan,
// pinch, rotation with snapping), its document records ("Graphics", "BackgroundContainer") and its undo
// records on its own backup manager. The canvas owns it and hands it out as designBackground(); it keeps a
// reference to that canvas, which it cannot outlive. Main thread.
class LMDesignBackground {
public:
    // Canvas sizes in points: both sides positive and finite, each side and the area within the caps.
    static constexpr double kMaxCanvasSide = 8192;
    static constexpr double kMaxCanvasArea = 50e6;
    static bool isAcceptableCanvasSize(gfx::Size);
    // Largest remote background picture fetched for a document.
    static constexpr std::size_t kMaxBackgroundDownloadBytes = 64 * 1024 * 1024;

    explicit LMDesignBackground(LMEditorView& canvas);
    ~LMDesignBackground();
    LMDesignBackground(const LMDesignBackground&) = delete;
    LMDesignBackground& operator=(const LMDesignBackground&) = delete;

    // Set while the photo picker was opened for the background: the picked photo becomes it.
    bool addBackgroundMode() const { return mAddBackgroundMode; }
    void setAddBackgroundMode(bool on) { mAddBackgroundMode = on; }
    bool hasBackgroundImageOnDesignMode() const { return mHasBackgroundImageOnDesignMode; }
    // The design view and its undo manager (absent before setupDesignMode).
    const Ref<ui::View>& designImgView() const { return mDesignImgView; }
    const Ref<ui::TapGestureRecognizer>& designImgViewTapGesture() const { return mDesignImgViewTapGesture; }
    const Ref<LMBackupManager>& designBackupManager() const { return mDesignBackupManager; }
    bool isSnappedRotation() const { return mIsSnappedRotation; }
    // The mirroring of the background picture, kept apart from its rotation in the records.
    bool isFlipHorizontal() const { return mIsFlipHorizontal; }
    void setFlipHorizontal(bool on) { mIsFlipHorizontal = on; }
    bool isFlipVertical() const { return mIsFlipVertical; }
    void setFlipVertical(bool on) { mIsFlipVertical = on; }

    // Set-up of a design canvas (again for a project's "Graphics" record: one design view and one manager).
    void setupDesignMode();
    void setDesignBackgroundImage(const Ref<gfx::Image>&, bool resetFrame);
    // The background cropped on the photo editing screen, from the picture as shown (turned and mirrored as the
    // background still is). A design that has its photo's shape as shown (the editor opened on a photo) takes
    // the crop's shape, so the canvas shows all that was kept; a design of its own size keeps it and the crop
    // fills it. The new background starts upright and unmirrored.
    void setCroppedBackgroundImage(const Ref<gfx::Image>&);
    void fitDesignImageView();
    void pickBackgroundImage();
    void removeBackgroundImage(bool recordUndo);
    void activateDesignBackground();
    void openCanvasTool();
    // False (and nothing changes) for a size the canvas refuses (see isAcceptableCanvasSize).
    bool changeDesignCanvas(const std::optional<base::Json>& item, gfx::Size size);
    void rescaleObjects(double oldWidth, double oldHeight, double newWidth, double newHeight);
    // A quarter turn of the background picture, left or right, recorded for undo when asked. A background that
    // covers its canvas exactly, turned only by quarter turns and mirrored (as the editor opens a photo),
    // turns the canvas with it: the design takes the turned shape and its objects keep their places from the
    // centre. Any other background turns on the canvas as it is.
    void turnBackground(bool left, bool recordUndo);
    // The canvas panel closes: a canvas opened on a cut-out leaves that mode, and confirming the panel
    // deselects what is selected. True when it did (the screen then resets its object tools).
    bool finishCutoutCanvas(bool confirm);

    // Records.
    base::Json designItemDocument(bool full);
    base::Json backgroundContainerDocument(const std::string& projectId, bool full);
    void loadDesignItem(const base::Json& graphics);
    // Without `readsPicture` the record places the background but its picture is not read (a later container's is
    // the one kept).
    void loadBackgroundContainer(const std::string& projectId, const base::Json& container, bool readsPicture = true);

    // Gestures on the design view; a pan, pinch or rotation makes one frame undo record when it ends.
    void tapDetectedForDesignView(ui::GestureRecognizer&);
    void panDetectedForDesignView(ui::GestureRecognizer&);
    void pinchDetectedForDesignView(ui::GestureRecognizer&);
    void rotationDetectedForDesignView(ui::GestureRecognizer&);

    // Undo: the frame before a change (a gesture's beginning), the record of the change, and the records of
    // the background's effect and adjustments.
    std::optional<LMAnyDictionary> designFrameInfo() const;
    void setDesignBeginFrameForTesting(std::optional<LMAnyDictionary> frame) { mDesignBeginFrame = std::move(frame); }
    void backupDesignFrameChange();
    void applyDesignBackupItem(LMBackupItem&);
    void backupEffectStrength(double earlierStrength);
    void backupAdjustList(const LMAdjustItem& newItem);
    void backupAdjustValue(const LMAdjustItem& item, double earlierValue);

private:
    // The canvas's new size and design item; objects are rescaled into it or keep their offsets from its centre.
    bool resizeDesignCanvas(const std::optional<base::Json>& item, gfx::Size size, bool rescale);
    bool backgroundIsTheCanvasShape() const;

    LMEditorView& m_canvas;

    bool mAddBackgroundMode { false };
    bool mHasBackgroundImageOnDesignMode { false };
    Ref<ui::View> mDesignImgView;
    Ref<ui::TapGestureRecognizer> mDesignImgViewTapGesture;
    bool mIsSnappedRotation { false };
    bool mIsFlipHorizontal { false };
    bool mIsFlipVertical { false };
    Ref<LMBackupManager> mDesignBackupManager;
    std::optional<LMAnyDictionary> mDesignBeginFrame;
    gfx::Size mOrgSize;
};
