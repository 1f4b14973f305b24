#pragma once

#include <any>
#include <optional>
#include <string>
#include <vector>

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
    // Sizes every kind shares: the least and greatest sides of the object, the content sides under which the
    // handles thin out, the margin between the object's edge and its content (the handles sit in it) and the
    // side of a handle.
    static constexpr double minSelfWidth = kMinSide;
    static constexpr double minSelfHeight = kMinSide;
    static constexpr double maxSelfSize = 100000;
    static constexpr double minContentSize = 30;
    static constexpr double midContentSize = 60;
    static constexpr double globalInset = 15;
    static constexpr double handleSize = 30;

    // Hears of the object's edits: the canvas that placed it, or another host of it.
    const WeakRef<LMObjectViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(WeakRef<LMObjectViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The view holding the object's content (null until the kind makes it).
    const Ref<ui::View>& contentView() const { return m_contentView; }
    // The object's own undo stacks, made with the object.
    const Ref<LMBackupManager>& backupManager() const { return m_backupManager; }
    // The id kept in the project document (none for an object never saved or read).
    const std::optional<std::string>& objectId() const { return m_objectId; }
    void setObjectId(std::optional<std::string> id) { m_objectId = std::move(id); }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected) { m_isSelected = selected; }
    // Whether the content is mirrored; flipHorizontal and flipVertical mirror it and toggle these.
    bool isFlipHorizontal() const { return m_isFlipHorizontal; }
    void setFlipHorizontal(bool flipped) { m_isFlipHorizontal = flipped; }
    bool isFlipVertical() const { return m_isFlipVertical; }
    void setFlipVertical(bool flipped) { m_isFlipVertical = flipped; }
    // Whether a move must keep the object wholly inside its parent (each axis on its own).
    bool enableMoveRestriction() const { return m_enableMoveRestriction; }
    void setEnableMoveRestriction(bool enabled) { m_enableMoveRestriction = enabled; }
    // A locked object neither moves nor resizes. The second lock flag is kept in the project document and
    // copied on duplicate; the kinds that read it take touches away from the object while it is set.
    bool isLocked() const { return m_isLocked; }
    void setLocked(bool locked) { m_isLocked = locked; }
    bool isPermLocked() const { return m_isPermLocked; }
    void setPermLocked(bool locked) { m_isPermLocked = locked; }

    // The kind, and whether its content sits inside the handle margin (see globalInset).
    LMObjectViewType objectViewType() const { return m_objectViewType; }
    bool hasContentInset() const { return m_hasContentInset; }

    // Handle views (null for a handle the kind does not have) and the selection border. A canvas of thousands
    // of objects shows the handles of one at a time, so they are made when first shown or asked for.
    const Ref<ui::ImageView>& igvResizeLeftTop() const { return withHandles().m_igvResizeLeftTop; }
    const Ref<ui::ImageView>& igvResizeLeftBottom() const { return withHandles().m_igvResizeLeftBottom; }
    const Ref<ui::ImageView>& igvResizeRightTop() const { return withHandles().m_igvResizeRightTop; }
    const Ref<ui::ImageView>& igvResizeRightBottom() const { return withHandles().m_igvResizeRightBottom; }
    const Ref<ui::ImageView>& igvStretchLeft() const { return withHandles().m_igvStretchLeft; }
    const Ref<ui::ImageView>& igvStretchRight() const { return withHandles().m_igvStretchRight; }
    const Ref<ui::ImageView>& igvStretchTop() const { return withHandles().m_igvStretchTop; }
    const Ref<ui::ImageView>& igvStretchBottom() const { return withHandles().m_igvStretchBottom; }
    const Ref<ui::ImageView>& igvLock() const { return withHandles().m_igvLock; }
    const Ref<ui::ImageView>& igvRotate() const { return withHandles().m_igvRotate; }
    const Ref<ui::ImageView>& igvMove() const { return withHandles().m_igvMove; }
    const Ref<ui::ImageView>& igvDelete() const { return withHandles().m_igvDelete; }
    const Ref<ui::ShapeLayer>& border() const { return withHandles().m_border; }
    // Whether the handle views and border exist yet.
    bool hasMadeHandles() const { return m_handlesMade; }
    // The move recogniser.
    const Ref<ui::PanGestureRecognizer>& moveGesture() const { return m_moveGesture; }
    // Takes the delete handle away for good (objects that must stay on the canvas).
    void removeDeleteHandle();

    bool isShowingEditingHandles() const { return m_isShowingEditingHandles; }
    // The object view that showed its handles last and has not hidden them since (process-wide; none when none
    // does). Showing the handles sets it, hiding them clears it, and the canvas clears it as it goes.
    static Ref<LMObjectView> currentObject();
    static void setCurrentObject(const Ref<LMObjectView>&);
    // While the selection pop runs; hiding the handles ends it.
    bool isSelectAnimation() const { return mIsSelectAnimation; }
    // While a corner handle drag of a text box runs.
    bool isCornerResizeMode() const { return m_isCornerResizeMode; }
    // While a rotation is held at a multiple of 45 degrees.
    bool isSnappedRotation() const { return m_isSnappedRotation; }
    // The frame a change started from (set when a gesture or beginFrameChange starts one, cleared when
    // backupFrameChange records it).
    const std::optional<LMAnyDictionary>& beginFrame() const { return m_beginFrame; }
    // Starts a frame change made from code; backupFrameChange records it as one undo step.
    void beginFrameChange();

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
    // The earlier move: follows the finger's location in the parent rather than the pan's translation. No
    // recogniser of the object uses it; one attached elsewhere may.
    virtual void handleMoveGestureOldForTesting(ui::GestureRecognizer&);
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
    // A kind's recognisers, and the handles it has, made in their fixed order (every one hidden) when first
    // shown or asked for.
    void setupHandlesAndGestures(bool stretchTopAndBottom = true);
    void makeHandlesIfNeeded();
    Ref<ui::ImageView> makeHandle(const char* imageName, gfx::Rect frame, ui::AutoresizingMask);
    // Makes contentView and adds it: the given frame, resizing with the object and its subviews with it.
    void addContentView(gfx::Rect frame, gfx::Color background, bool clipsToBounds);
    // For a kind that makes its content view its own way (and adds it itself).
    void setContentView(Ref<ui::View> content) { m_contentView = std::move(content); }
    // A recogniser action that calls the handler on this object while it lives.
    std::function<void(ui::GestureRecognizer&)> actionFor(void (LMObjectView::*handler)(ui::GestureRecognizer&));
    void delegateCall(const std::function<void(LMObjectViewDelegate&)>&);
    bool delegateAsk(const std::function<bool(LMObjectViewDelegate&)>&);
    // The move with the restriction to the parent applied per axis.
    void moveCenterTo(gfx::Point);
    // One step of a rotation against the 45-degree hold; answers the angle to show.
    double snappedAngle(double angle, bool& held);
    // A gesture on the object is one edit, however many recognisers drive it at once (two fingers move a pinch
    // and a rotation together): the first to start tells the canvas, notes the frame and hides the handles; the
    // last to end tells the canvas, records the frame change as one undo step and lays the handles out again.
    void commonGestureBegin(const ui::GestureRecognizer&);
    void commonGestureEnd(const ui::GestureRecognizer&);
    // Whether two fingers pinch or turn the object now. A finger of theirs that lies on a handle does not drag
    // it: a small object's handles sit where the fingers of a turn land, and a drag would resize (and rewrap) it.
    bool twoFingerGestureRuns() const;
    // The end of a handle drag: the anchor back in the middle, the shared end, the corner mode over.
    void endHandleDrag(const ui::GestureRecognizer&);
    // The canvas told that the object changed in the gesture's step.
    void tellEditingChanged();
    // Runs a gesture's phases: `began` then the shared start, `changed` at each step, the shared end when it ends.
    // While another recogniser of the same kind drives the object (the canvas's own pinch and rotation reach the
    // selected object too) this one is ignored, so a turn is not applied twice. A `blocked` gesture neither
    // starts nor steps, but one that started still ends.
    void followGesture(
        ui::GestureRecognizer&, bool blocked, const std::function<void()>& began, const std::function<void()>& changed);

    // The kind and its content margin, fixed by the kind as it is made.
    void setObjectViewType(LMObjectViewType type) { m_objectViewType = type; }
    void setHasContentInset(bool inset) { m_hasContentInset = inset; }
    // The tap on the content that selects the object; a kind may put its own in its place.
    const Ref<ui::TapGestureRecognizer>& contentTapGesture() const { return m_contentTapGesture; }
    void setContentTapGesture(Ref<ui::TapGestureRecognizer> tap) { m_contentTapGesture = std::move(tap); }

    // State of the gesture in flight that the kinds' own gestures share: the bounds a resize started from,
    // the centre a move started from, the corner drag and the 45-degree hold.
    gfx::Rect initialBounds() const { return m_initialBounds; }
    void setInitialBounds(gfx::Rect bounds) { m_initialBounds = bounds; }
    gfx::Point beginningCenter() const { return m_beginningCenter; }
    void setBeginningCenter(gfx::Point center) { m_beginningCenter = center; }
    void setCornerResizeMode(bool on) { m_isCornerResizeMode = on; }
    void setSnappedRotation(bool held) { m_isSnappedRotation = held; }

private:
    // This object once its handles are made (they are made on the first ask, even through a const accessor).
    const LMObjectView& withHandles() const
    {
        const_cast<LMObjectView*>(this)->makeHandlesIfNeeded();
        return *this;
    }
    // The inner handles cancel the parent's scale so they keep their size on screen.
    void scaleInnerHandlesToParent();

    std::optional<gfx::Color> _borderColor;
    // Set by setupHandlesAndGestures: the handles the kind has, and whether they are made yet.
    bool m_handlesWanted { false };
    bool m_stretchTopAndBottom { true };
    bool m_keepsDeleteHandle { true };
    bool m_handlesMade { false };
    LMObjectViewType m_objectViewType { LMObjectViewType::object };
    bool m_hasContentInset { false };
    Ref<ui::ImageView> m_igvResizeLeftTop;
    Ref<ui::ImageView> m_igvResizeLeftBottom;
    Ref<ui::ImageView> m_igvResizeRightTop;
    Ref<ui::ImageView> m_igvResizeRightBottom;
    Ref<ui::ImageView> m_igvStretchLeft;
    Ref<ui::ImageView> m_igvStretchRight;
    Ref<ui::ImageView> m_igvStretchTop;
    Ref<ui::ImageView> m_igvStretchBottom;
    Ref<ui::ImageView> m_igvLock;
    Ref<ui::ImageView> m_igvRotate;
    Ref<ui::ImageView> m_igvMove;
    Ref<ui::ImageView> m_igvDelete;
    Ref<ui::ShapeLayer> m_border;
    Ref<ui::PanGestureRecognizer> m_moveGesture;
    Ref<ui::PinchGestureRecognizer> pinchGesture;
    Ref<ui::TapGestureRecognizer> m_contentTapGesture;
    bool m_isShowingEditingHandles { false };

    // State of the gesture in flight.
    gfx::Rect m_initialBounds;
    gfx::Point m_beginningCenter;
    gfx::Point beginningPoint;
    bool m_isCornerResizeMode { false };
    bool m_isSnappedRotation { false };
    std::optional<LMAnyDictionary> m_beginFrame;

    WeakRef<LMObjectViewDelegate> m_delegate;
    Ref<ui::View> m_contentView;
    Ref<LMBackupManager> m_backupManager;
    std::optional<std::string> m_objectId;
    bool m_isSelected { false };
    bool m_isFlipHorizontal { false };
    bool m_isFlipVertical { false };
    bool m_enableMoveRestriction { false };
    bool m_isLocked { false };
    bool m_isPermLocked { false };
    bool mIsSelectAnimation { false };
    gfx::AffineTransform mBeginTransform;
    double deltaAngle { 0 };
    // Tells a running selection pop whether it still owns the transform.
    unsigned m_selectAnimationGeneration { 0 };
    // A handle drag that began and has not ended yet.
    bool m_handleDragActive { false };
    bool m_rotateHandleDragActive { false };
    // The recognisers whose gesture on the object has started and not ended, in the order they started.
    std::vector<const ui::GestureRecognizer*> m_runningGestures;
};

// The frame dictionary of any view: "size" (bounds), "center", "scale", "rotation".
LMAnyDictionary frameDictionary(const ui::View&);
// Applies a frame dictionary; false (and no change) unless all four keys hold the right types.
bool applyFrameDictionary(ui::View&, const std::any&);
