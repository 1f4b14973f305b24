#pragma once

#include <any>
#include <optional>
#include <string>

#include "editor/Forward.h"
#include "editor/LMAnyDictionary.h"
#include "editor/LMBackupManager.h"
#include "editor/LMObjectViewType.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"

namespace ui {
class ImageView;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class ShapeLayer;
class TapGestureRecognizer;
}

// The common base of every object on the editing canvas: a view holding one content view, a selection
// border, up to twelve handle views, its gesture recognisers, its own undo stacks and the selection, lock and
// mirror flags. Kinds derive from it and replace the virtual operations. The canvas owns the object (as a
// subview of its image container) and is its delegate. Main thread.
//
// Made by create() (or a kind's create), which runs the virtual set-up steps after construction.
class LMObjectView : public ui::View, public LMBackupManagerDelegate, public ui::GestureRecognizerDelegate {
public:
    // A plain object of the given frame (sides raised to at least 35), with no handles, as a kind would
    // start; kinds add their handles and recognisers afterwards (see setupHandlesAndGestures).
    static Ref<LMObjectView> create(gfx::Rect frame);
    ~LMObjectView() override;

    LMObjectView(const LMObjectView&) = delete;
    LMObjectView& operator=(const LMObjectView&) = delete;

    // Shared by every object made from a frame.
    static constexpr double kMinSide = 35;

    WeakRef<LMObjectViewDelegate> delegate;
    Ref<ui::View> contentView;
    Ref<ui::ImageView> igvResizeLeftTop;
    Ref<ui::ImageView> igvResizeLeftBottom;
    Ref<ui::ImageView> igvResizeRightTop;
    Ref<ui::ImageView> igvResizeRightBottom;
    Ref<ui::ImageView> igvStretchLeft;
    Ref<ui::ImageView> igvStretchRight;
    Ref<ui::ImageView> igvStretchTop;
    Ref<ui::ImageView> igvStretchBottom;
    Ref<ui::ImageView> igvLock;
    Ref<ui::ImageView> igvRotate;
    Ref<ui::ImageView> igvMove;
    Ref<ui::ImageView> igvDelete;
    Ref<ui::ShapeLayer> border;
    Ref<ui::PanGestureRecognizer> moveGesture;
    Ref<ui::PinchGestureRecognizer> pinchGesture;
    Ref<ui::TapGestureRecognizer> contentTapGesture;
    bool isShowingEditingHandles { false };
    double minSelfWidth { 0 };
    double minSelfHeight { 0 };
    double maxSelfSize { 100000 };
    double minContentSize { 10 };
    double midContentSize { 20 };
    double globalInset { 0 };
    double handleSize { 0 };
    bool mIsSelectAnimation { false };
    gfx::AffineTransform mBeginTransform;
    LMObjectViewType objectViewType { LMObjectViewType::object };
    bool hasContentInset { false };
    bool isSelected { false };
    gfx::Rect initialBounds;
    bool isCornerResizeMode { false };
    gfx::Point beginningCenter;
    double deltaAngle { 0 };
    bool isSnappedRotation { false };
    bool isFlipHorizontal { false };
    bool isFlipVertical { false };
    bool enableMoveRestriction { false };
    bool isLocked { false };
    bool isPermLocked { false };
    std::optional<std::string> objectId;
    Ref<LMBackupManager> backupManager;
    std::optional<LMAnyDictionary> beginFrame;

    std::optional<gfx::Color> borderColor() const { return _borderColor; }
    virtual void setBorderColor(std::optional<gfx::Color>);

    // Handles.
    virtual void refreshEditingHandles();
    virtual void setupContentView();
    virtual void addGestures();
    virtual void addResizeHandles();
    // The three corners other than right-bottom, made like addResizeHandles at their own corners.
    void addCornerResizeHandles();
    virtual void addStretchLeftHandle();
    virtual void addStretchRightHandle();
    virtual void addStretchTopHandle();
    virtual void addStretchBottomHandle();
    virtual void addRotateHandle();
    virtual void addDeleteHandle();
    virtual void addMoveHandle();
    virtual void addLockHandle();
    virtual void addBorder();
    virtual void playSelectAnimation();
    virtual void hideEditingHandles(bool deselect);
    // The one way an object leaves the canvas: handles hidden, view removed, the delegate told (the canvas
    // unlists it, records the deletion and closes the object editors).
    void deleteFromCanvas();
    virtual void showEditingHandles(bool select);
    virtual void hideAllHandleViews();
    virtual void layoutEditingHandles();
    // The outer (rotate, move, delete) handles live in the view two levels above the object's parent.
    virtual void attachOuterHandles();
    virtual void updateOuterHandlePositions();
    ui::View* handleHostView() const;

    // Geometry.
    virtual void flipHorizontal();
    virtual void flipVertical();
    virtual void rotateLeft();
    virtual void rotateRight();
    virtual void scaleBounds(double factor);
    // The enlarged still export: kinds whose handle margin counts twice across (text boxes) say 2; after
    // the resize for the export a kind lays out its content again, and after the export it is put back as
    // it was before.
    virtual double exportMarginWidthFactor() const { return 1; }
    virtual void didResizeForExport() { }
    virtual void didRestoreAfterExport() { }
    // "size" (gfx::Rect, the bounds), "center" (gfx::Point), "scale" (gfx::Size), "rotation" (double).
    virtual std::optional<LMAnyDictionary> frameInfo() const;
    // Acts only on an LMAnyDictionary holding all four keys with exactly those types.
    virtual void setFrameInfo(const std::any&);

    // Locking and menu.
    virtual void didChangeLockStatus();
    virtual void selectAndShowMenu();

    // Recogniser actions. Each handler works with a recogniser attached anywhere (the canvas forwards its
    // own pinch and rotation here).
    virtual void handleMoveGesture(ui::GestureRecognizer&);
    virtual void handlePinchGesture(ui::GestureRecognizer*);
    virtual void handleRotationGesture(ui::GestureRecognizer*);
    virtual void handleResizeGesture(ui::GestureRecognizer&);
    virtual void handleRotateViewPanGesture(ui::GestureRecognizer&);
    void contentTapped(ui::GestureRecognizer&);
    void didLongPress(ui::GestureRecognizer&);
    void didDoubleTapped(ui::GestureRecognizer&);
    void didTapOnLock(ui::GestureRecognizer&);
    void didTapOnDelete(ui::GestureRecognizer&);

    // ui::GestureRecognizerDelegate.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override;

    // Undo records, pushed on backupManager.
    virtual void backupFrameChange();
    virtual void backupOpacity(double opacity);
    virtual void backupFlipHorizontal();
    virtual void backupFlipVertical();
    virtual void backupRotateLeft();
    virtual void backupRotateRight();
    // LMBackupManagerDelegate.
    void applyBackupItem(LMBackupManager&, LMBackupItem&) override;
    // Every record kind the base leaves to the kind; nothing here.
    virtual void applyKindBackupItem(LMBackupItem&);

    // Setting the frame ends with refreshEditingHandles.
    void setFrame(gfx::Rect);

    // ui::View.
    void layoutSubviews() override;
    void willMoveToSuperview(ui::View* newSuperview) override;
    void didMoveToSuperview() override;

protected:
    explicit LMObjectView(gfx::Rect frame);
    // The virtual part of construction from a frame: becomes its manager's delegate, then setupContentView.
    virtual void initWithFrame();
    // A kind's handles and recognisers in their fixed order, ending with every handle hidden.
    void setupHandlesAndGestures(bool stretchTopAndBottom = true);
    Ref<ui::ImageView> makeHandle(const char* imageName, gfx::Rect frame, ui::AutoresizingMask);
    // A recogniser action that calls the handler on this object while it lives.
    std::function<void(ui::GestureRecognizer&)> actionFor(void (LMObjectView::*handler)(ui::GestureRecognizer&));
    void delegateCall(const std::function<void(LMObjectViewDelegate&)>&);
    bool delegateAsk(const std::function<bool(LMObjectViewDelegate&)>&);
    // The move with the restriction to the parent applied per axis.
    void moveCenterTo(gfx::Point);
    // One step of a rotation against the 45-degree hold; answers the angle to show.
    double snappedAngle(double angle, bool& held);

    std::optional<gfx::Color> _borderColor;

private:
    void commonGestureBegin();
    void commonGestureEnd();
    void endHandleDrag();

    // Tells a running selection pop whether it still owns the transform.
    unsigned m_selectAnimationGeneration { 0 };
    // A handle drag that began and has not ended yet.
    bool m_handleDragActive { false };
    bool m_rotateHandleDragActive { false };
};

// The frame dictionary of any view: "size" (bounds), "center", "scale", "rotation".
LMAnyDictionary frameDictionary(const ui::View&);
// Applies a frame dictionary; false (and no change) unless all four keys hold the right types.
bool applyFrameDictionary(ui::View&, const std::any&);
