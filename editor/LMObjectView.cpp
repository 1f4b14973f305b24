/*
 * Drives a canvas object from creation through selection, locking and removal, making its handles
 * only when they are needed. Creation has two steps: the constructor, then initWithFrame, which
 * needs an owning reference. showEditingHandles and hideEditingHandles flip
 * m_isShowingEditingHandles, and refreshEditingHandles turns that flag into views, making, scaling
 * and laying out the handles and border or taking them away. Frame and superview changes run the
 * same refresh, so the flag may be set before the object has a parent. The rotate, move and delete
 * handles live in a host view outside the object and have to be repositioned separately.
 */
#include "editor/LMObjectView.h"

#include <cmath>
#include <numbers>

#include "editor/LMBackupItem.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectHandleImages.h"
#include "editor/ObjectKindParts.h"
#include "editor/ViewGeometry.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "shell/HexColor.h"
#include "shell/NotificationNames.h"

using ui::AutoresizingMask;

namespace {

// The origin stays put, so a short side grows away from it: 20 by 50 at (10, 10) becomes 35 by 50
// at (10, 10).
gfx::Rect raisedToLeastSide(gfx::Rect frame)
{
    frame.size.width = std::max(frame.size.width, LMObjectView::kMinSide);
    frame.size.height = std::max(frame.size.height, LMObjectView::kMinSide);
    return frame;
}

// Holds references to the object's own members, so it must not outlive the call it is built for. A
// null member is a handle the object does not have.
struct OuterHandles {
    Ref<ui::ImageView>& deleteHandle;
    Ref<ui::ImageView>& moveHandle;
    Ref<ui::ImageView>& rotateHandle;
};

// Centres the outer handles around the object; `attach` also puts them on the host and shows them.
void placeOuterHandles(LMObjectView& object, OuterHandles handles, bool attach)
{
    // Without a parent there is no coordinate space to place the points in.
    auto* parent = object.superview();
    if (!parent)
        return;
    auto* host = object.handleHostView();
    auto [deletePoint, movePoint] = handlePointsAboveBelow(object, handles.deleteHandle != nullptr);
    auto rotatePoint = handlePointsBeside(object, false).second;
    auto place = [&](Ref<ui::ImageView>& handle, gfx::Point pointInParent) {
        if (!handle)
            return;
        if (attach) {
            // Only a handle that has no superview is added, so repeated layouts neither move it to
            // another view nor change its place among its siblings.
            if (!handle->superview() && host)
                host->addSubview(handle);
            handle->setHidden(false);
        }
        // The points are in the parent's coordinates and the handles in the host's, hence the
        // conversion. With no host the parent's point is used as it is.
        handle->setCenter(host ? parent->convertPointToView(pointInParent, host) : pointInParent);
    };
    place(handles.deleteHandle, deletePoint);
    place(handles.moveHandle, movePoint);
    place(handles.rotateHandle, rotatePoint);
}

}

// The set-up runs on a finished, owned object because initWithFrame calls shared_from_this and
// virtual methods, neither of which would work as needed inside the constructor.
Ref<LMObjectView> LMObjectView::create(gfx::Rect frame)
{
    return setUpAfterMaking(Ref<LMObjectView>(new LMObjectView(frame)), &LMObjectView::initWithFrame);
}

LMObjectView::LMObjectView(gfx::Rect frame)
    : ui::View(raisedToLeastSide(frame))
    , m_backupManager(LMBackupManager::create())
{
    setBackgroundColor(gfx::Color::clear());
    setMultipleTouchEnabled(true);
}

LMObjectView::~LMObjectView()
{
    // Recognisers may outlive the object while a touch still holds them; they must not ask a delegate
    // that is gone.
    auto clearDelegate = [this](const std::vector<Ref<ui::GestureRecognizer>>& recognizers) {
        for (auto& recognizer : recognizers) {
            // A recogniser that has since been given another delegate keeps it.
            if (recognizer->delegate() == this)
                recognizer->setDelegate(nullptr);
        }
    };
    clearDelegate(gestureRecognizers());
    if (m_contentView)
        clearDelegate(m_contentView->gestureRecognizers());
    // The outer handles live in the host view; they go with the object.
    for (auto* handle : { &m_igvRotate, &m_igvMove, &m_igvDelete }) {
        if (*handle)
            (*handle)->removeFromSuperview();
    }
}

// The manager gets only a weak reference back: the object owns the manager, and a strong one would
// keep both alive for ever.
void LMObjectView::initWithFrame()
{
    auto self = std::static_pointer_cast<LMObjectView>(shared_from_this());
    m_backupManager->delegate
        = WeakRef<LMBackupManagerDelegate>(std::static_pointer_cast<LMBackupManagerDelegate>(self));
    setupContentView();
}

// Notes which handles are wanted and adds the recognisers, but makes no handle view;
// makeHandlesIfNeeded does that later from these flags.
void LMObjectView::setupHandlesAndGestures(bool stretchTopAndBottom)
{
    m_handlesWanted = true;
    m_stretchTopAndBottom = stretchTopAndBottom;
    _borderColor = shell::colorFromHexString("#04D9DE");
    addGestures();
    m_enableMoveRestriction = false;
    hideAllHandleViews();
}

void LMObjectView::makeHandlesIfNeeded()
{
    if (!m_handlesWanted || m_handlesMade)
        return;
    // Set before the handles are added, because the public handle accessors call this method too:
    // an add step that uses one returns at the check above instead of recursing.
    m_handlesMade = true;
    addStretchLeftHandle();
    addStretchRightHandle();
    if (m_stretchTopAndBottom) {
        addStretchTopHandle();
        addStretchBottomHandle();
    }
    addCornerResizeHandles();
    addResizeHandles();
    addRotateHandle();
    addMoveHandle();
    if (m_keepsDeleteHandle)
        addDeleteHandle();
    addLockHandle();
    addBorder();
    hideAllHandleViews();
    // Handles can be made through an accessor, outside refreshEditingHandles, so they take on the
    // parent's scale here as well.
    scaleInnerHandlesToParent();
}

// The colour is kept even while there is no border layer yet.
void LMObjectView::setBorderColor(std::optional<gfx::Color> color)
{
    _borderColor = color;
    if (m_border)
        m_border->setStrokeColor(color);
}

// The action holds the object weakly, so a recogniser attached to the object does not keep it
// alive, and an action that fires after the object is gone does nothing. Calling through the
// member pointer still reaches a kind's override of a virtual handler.
std::function<void(ui::GestureRecognizer&)> LMObjectView::actionFor(
    void (LMObjectView::*handler)(ui::GestureRecognizer&))
{
    WeakRef<ui::View> weak = weak_from_this();
    return [weak, handler](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            (static_cast<LMObjectView&>(*view).*handler)(recognizer);
    };
}

// The locked reference keeps the delegate alive until the call returns; with no delegate the call
// is dropped.
void LMObjectView::delegateCall(const std::function<void(LMObjectViewDelegate&)>& call)
{
    if (auto target = m_delegate.lock())
        call(*target);
}

// A missing delegate answers false, so questions should be worded so that false is the right
// default.
bool LMObjectView::delegateAsk(const std::function<bool(LMObjectViewDelegate&)>& question)
{
    if (auto target = m_delegate.lock())
        return question(*target);
    return false;
}

void LMObjectView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // The border follows the content margin: bounds of 100 by 80 give a 70 by 50 rectangle at (15,
    // 15).
    if (m_border)
        m_border->setPath(gfx::Path::rect(bounds().insetBy(globalInset, globalInset)));
    // A new size (a panel's font size, a pinch) moves the edges the outer handles stand off from; the
    // selection pop only swells the object for a moment.
    if (m_isShowingEditingHandles && !mIsSelectAnimation)
        updateOuterHandlePositions();
}

void LMObjectView::setFrame(gfx::Rect frame)
{
    ui::View::setFrame(frame);
    refreshEditingHandles();
}

void LMObjectView::willMoveToSuperview(ui::View* newSuperview)
{
    ui::View::willMoveToSuperview(newSuperview);
    // The outer handles live in a view of the canvas; an object taken off the canvas takes them along
    // rather than leaving them floating there.
    if (!newSuperview) {
        for (auto* handle : { &m_igvRotate, &m_igvMove, &m_igvDelete }) {
            if (*handle)
                (*handle)->removeFromSuperview();
        }
    }
}

void LMObjectView::didMoveToSuperview()
{
    ui::View::didMoveToSuperview();
    refreshEditingHandles();
}

// Gives the handles inside the object the inverse of the parent's scale, so a parent scaled by 2
// gives them 0.5. The scale is read from matrix columns that also hold under rotation: a 0, b 2, c
// -2, d 0 still yields 2 on both axes. Only the direct parent's transform counts, and the host
// view's handles are left out because they are not under it.
void LMObjectView::scaleInnerHandlesToParent()
{
    auto* parent = superview();
    if (!parent)
        return;
    auto t = parent->transform();
    double sx = std::sqrt(t.a * t.a + t.c * t.c);
    double sy = std::sqrt(t.b * t.b + t.d * t.d);
    // A parent collapsed to zero scale has no inverse; the handles keep their last transform.
    if (sx <= 0 || sy <= 0)
        return;
    auto inverse = gfx::AffineTransform::makeScale(1 / sx, 1 / sy);
    for (auto* handle : { &m_igvResizeLeftTop, &m_igvResizeLeftBottom, &m_igvResizeRightTop, &m_igvResizeRightBottom,
             &m_igvStretchLeft, &m_igvStretchRight, &m_igvStretchTop, &m_igvStretchBottom }) {
        if (*handle)
            (*handle)->setTransform(inverse);
    }
}

// Brings the handles and border in line with m_isShowingEditingHandles. Without a superview it
// does nothing, and didMoveToSuperview calls it again once there is one.
void LMObjectView::refreshEditingHandles()
{
    if (!superview())
        return;
    scaleInnerHandlesToParent();
    if (!m_isShowingEditingHandles) {
        if (m_border)
            m_border->removeFromSuperlayer();
        hideAllHandleViews();
        for (auto* handle : { &m_igvRotate, &m_igvMove, &m_igvDelete }) {
            if (*handle)
                (*handle)->removeFromSuperview();
        }
        return;
    }
    makeHandlesIfNeeded();
    // The branch above takes the border off the layer, so showing has to put it back. Removing it
    // first makes index 1 its place whatever position it had.
    if (m_border) {
        m_border->removeFromSuperlayer();
        layer().insertSublayer(m_border, 1);
    }
    layoutEditingHandles();
}

// Only hides: the handles stay in their superviews, and refreshEditingHandles removes the outer
// ones when the selection ends.
void LMObjectView::hideAllHandleViews()
{
    for (auto* handle : { &m_igvResizeLeftTop, &m_igvResizeLeftBottom, &m_igvResizeRightTop, &m_igvResizeRightBottom,
             &m_igvStretchLeft, &m_igvStretchRight, &m_igvStretchTop, &m_igvStretchBottom, &m_igvLock, &m_igvRotate,
             &m_igvMove, &m_igvDelete }) {
        if (*handle)
            (*handle)->setHidden(true);
    }
    if (m_border)
        m_border->setHidden(true);
}

void LMObjectView::layoutEditingHandles()
{
    makeHandlesIfNeeded();
    if (m_border)
        m_border->setHidden(false);
    if (m_isLocked) {
        // This also hides the border that was shown just above, leaving the lock handle as the
        // only one visible.
        hideAllHandleViews();
        if (m_igvLock)
            m_igvLock->setHidden(false);
        return;
    }
    gfx::Size content = m_contentView ? m_contentView->bounds().size : gfx::Size {};
    // One short side is enough: content of 25 by 200 counts as small and keeps only the
    // right-bottom corner of the inner handles. A missing content view counts as 0 by 0.
    bool small = content.width < minContentSize || content.height < minContentSize;
    auto show = [](Ref<ui::ImageView>& handle, bool shown) {
        if (handle)
            handle->setHidden(!shown);
    };
    if (small) {
        show(m_igvResizeRightBottom, true);
        for (auto* handle : { &m_igvResizeLeftTop, &m_igvResizeLeftBottom, &m_igvResizeRightTop, &m_igvStretchLeft,
                 &m_igvStretchRight, &m_igvStretchTop, &m_igvStretchBottom })
            show(*handle, false);
    } else {
        for (auto* handle :
            { &m_igvResizeLeftTop, &m_igvResizeLeftBottom, &m_igvResizeRightTop, &m_igvResizeRightBottom })
            show(*handle, true);
        if (content.width > midContentSize) {
            show(m_igvStretchLeft, true);
            show(m_igvStretchRight, true);
        }
        if (content.height > midContentSize) {
            show(m_igvStretchTop, true);
            show(m_igvStretchBottom, true);
        }
    }
    show(m_igvLock, false);
    // Reached for small content as well, so the outer handles stay available when most inner ones
    // are hidden; a locked object has returned before this.
    attachOuterHandles();
}

// Null when the chain of superviews is too short, so callers must check it.
ui::View* LMObjectView::handleHostView() const
{
    auto* parent = superview();
    if (!parent || !parent->superview())
        return nullptr;
    return parent->superview()->superview();
}

void LMObjectView::attachOuterHandles()
{
    placeOuterHandles(*this, { m_igvDelete, m_igvMove, m_igvRotate }, true);
}

// Moves the handles without adding or unhiding them, so it can run at any layout or turn without
// bringing hidden handles back.
void LMObjectView::updateOuterHandlePositions()
{
    placeOuterHandles(*this, { m_igvDelete, m_igvMove, m_igvRotate }, false);
}

void LMObjectView::playSelectAnimation()
{
    // A pop restarted midway goes back to the resting transform first; otherwise the swollen one
    // would be saved as the new resting state and the object would grow with each pop.
    if (mIsSelectAnimation)
        setTransform(mBeginTransform);
    // Set before the transform changes, so that layoutSubviews leaves the outer handles still
    // during the pop.
    mIsSelectAnimation = true;
    mBeginTransform = transform();
    double width = frame().width();
    // Swells the object by 5 units of width whatever its size: 100 wide gives 1.05, 50 wide gives
    // 1.1. A zero width gives 1, avoiding the division.
    double s = width > 0 ? 1 + 5 / width : 1;
    // The completions below compare this number with the current one, so those of an earlier pop
    // change nothing.
    unsigned generation = ++m_selectAnimationGeneration;
    auto weak = base::weakSelf(this);
    auto begin = mBeginTransform;
    ui::View::animateWithSpring(
        0.1, 0, 0.1, 0, [&] { setTransform(begin.concatenating(gfx::AffineTransform::makeScale(s, s))); },
        [weak, generation](bool) {
            auto view = weak.lock();
            // A pop that hiding cut short, or a newer pop, owns the transform now.
            if (!view || view->m_selectAnimationGeneration != generation || !view->mIsSelectAnimation)
                return;
            auto target = view->mBeginTransform;
            ui::View::animate(
                0.1, [&] { view->setTransform(target); },
                [weak, generation](bool) {
                    auto later = weak.lock();
                    // The flag falls only after the return animation, and only for the newest pop,
                    // so an older completion cannot end one that is still running.
                    if (later && later->m_selectAnimationGeneration == generation)
                        later->mIsSelectAnimation = false;
                });
        });
}

namespace {
// Main thread only, as every object view.
WeakRef<LMObjectView>& currentObjectSlot()
{
    // A weak slot: being current does not keep an object alive, and once it is destroyed
    // currentObject answers null.
    static WeakRef<LMObjectView> slot;
    return slot;
}
} // namespace

Ref<LMObjectView> LMObjectView::currentObject()
{
    return currentObjectSlot().lock();
}

void LMObjectView::setCurrentObject(const Ref<LMObjectView>& object)
{
    currentObjectSlot() = object;
}

// With select false the handles appear but the object is not marked selected and the delegate
// hears nothing. If the handles already show, select still marks the object, without a new pop or
// delegate call.
void LMObjectView::showEditingHandles(bool select)
{
    if (select)
        m_isSelected = true;
    if (m_isShowingEditingHandles)
        return;
    // Must be set before refreshEditingHandles, which reads it to choose between showing and
    // removing.
    m_isShowingEditingHandles = true;
    setCurrentObject(std::static_pointer_cast<LMObjectView>(shared_from_this()));
    refreshEditingHandles();
    playSelectAnimation();
    if (select)
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidShowEditingHandles(*this); });
}

void LMObjectView::hideEditingHandles(bool deselect)
{
    if (deselect)
        m_isSelected = false;
    if (!m_isShowingEditingHandles)
        return;
    m_isShowingEditingHandles = false;
    // Clears the slot whichever object is in it, so the old object has to be hidden before the new
    // one is shown for the new one to stay current.
    setCurrentObject(nullptr);
    // Puts the resting transform back at once and raises the generation, so the pop's pending
    // completions leave the object alone.
    if (mIsSelectAnimation) {
        setTransform(mBeginTransform);
        mIsSelectAnimation = false;
        ++m_selectAnimationGeneration;
    }
    refreshEditingHandles();
    if (deselect)
        delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidHideEditingHandles(*this); });
}

void LMObjectView::flipHorizontal()
{
    mirrorObjectView(*this, m_contentView.get(), true);
}

void LMObjectView::flipVertical()
{
    mirrorObjectView(*this, m_contentView.get(), false);
}

void LMObjectView::rotateLeft()
{
    turnQuarter(this, -1);
    // The outer handles live outside the object: they turn with it.
    updateOuterHandlePositions();
}

void LMObjectView::rotateRight()
{
    turnQuarter(this, 1);
    updateOuterHandlePositions();
}

// Scales the content and leaves the handle margin at its fixed size. With the inset, 130 by 80 and
// a factor of 2 means content of 100 by 50 becoming 200 by 100, so the bounds become 230 by 130.
void LMObjectView::scaleBounds(double factor)
{
    double inset = m_hasContentInset ? 2 * globalInset : 0;
    double w = bounds().width() - inset;
    double h = bounds().height() - inset;
    setBounds({ 0, 0, w * factor + inset, h * factor + inset });
}

// Records bounds and centre rather than the frame, since the frame of a turned view is only the
// box around it. The rotation is in radians: a 0, b 2, c -2, d 0 gives a scale of 2 by 2 and a
// rotation of pi/2.
LMAnyDictionary frameDictionary(const ui::View& view)
{
    auto t = view.transform();
    // applyFrameDictionary looks these values up by key and exact type, so a key or type changed
    // here must change there too.
    return LMAnyDictionary {
        { "size", view.bounds() },
        { "center", view.center() },
        { "scale", gfx::Size(std::sqrt(t.a * t.a + t.c * t.c), std::sqrt(t.b * t.b + t.d * t.d)) },
        { "rotation", std::atan2(t.b, t.a) },
    };
}

bool applyFrameDictionary(ui::View& view, const std::any& value)
{
    auto* dictionary = std::any_cast<LMAnyDictionary>(&value);
    if (!dictionary)
        return false;
    auto size = anyValue<gfx::Rect>(*dictionary, "size");
    auto center = anyValue<gfx::Point>(*dictionary, "center");
    auto scale = anyValue<gfx::Size>(*dictionary, "scale");
    auto rotation = anyValue<double>(*dictionary, "rotation");
    // All four values are checked before the first setter runs, so a faulty dictionary cannot
    // leave the view half changed.
    if (!size || !center || !scale || !rotation)
        return false;
    view.setBounds(*size);
    view.setCenter(*center);
    view.setTransform(gfx::AffineTransform::makeScale(scale->width, scale->height).rotated(*rotation));
    return true;
}

std::optional<LMAnyDictionary> LMObjectView::frameInfo() const
{
    return frameDictionary(*this);
}

// A value that does not fit is ignored, and the caller is not told.
void LMObjectView::setFrameInfo(const std::any& value)
{
    applyFrameDictionary(*this, value);
}

// Call this after setLocked, which only stores the flag: everything here reads the new state. The
// delegate hears of an edit for locking and unlocking alike, and the notification goes out even
// when no handles are showing.
void LMObjectView::didChangeLockStatus()
{
    delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidBeginEditing(*this); });
    if (m_isShowingEditingHandles) {
        // A shown object just locked is handed to the canvas again, which puts the unlock panel in place of its
        // editor. One just unlocked stays with the panel that unlocked it: choosing it again opens its editor.
        if (m_isLocked)
            delegateCall([&](LMObjectViewDelegate& d) { d.objectViewDidShowEditingHandles(*this); });
        // Swaps the lock handle for the editing handles or the reverse, according to the new
        // state.
        layoutEditingHandles();
    }
    base::NotificationCenter::defaultCenter().post(
        shell::didUpdateLockStatusForObjectNotification, std::static_pointer_cast<LMObjectView>(shared_from_this()));
}

// The base makes no content, so m_contentView stays null unless a kind sets it; code that uses it
// has to allow for that.
void LMObjectView::setupContentView()
{
}

void LMObjectView::addContentView(gfx::Rect frame, gfx::Color background, bool clipsToBounds)
{
    auto content = ui::View::create(frame);
    // Both sides flex, so the margins around the content stay constant: content of 70 in an object
    // 100 wide becomes 100 when the object grows to 130.
    content->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    content->setBackgroundColor(background);
    content->setAutoresizesSubviews(true);
    content->setClipsToBounds(clipsToBounds);
    content->setAccessibilityIdentifier("contentView");
    m_contentView = content;
    addSubview(content);
}
