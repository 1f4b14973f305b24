/*
 * Scrolls and zooms content by moving the origin of the view's bounds. Drags and pinches arrive in
 * handlePan and handlePinch; when a drag ends, endDragging picks a target and may start a Motion,
 * as animated scrolls and zooms from code do. One timer drives stepMotion, and m_motion holds one
 * motion at a time, so starting another drops the last. Offset changes made here pass through
 * setContentOffset(offset), which tells the delegate and the observers. Those callbacks may
 * release the view or stop the motion, which is why methods hold a reference and stepMotion checks
 * m_motion again.
 */
#include "platform/ui/lists/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/animation/TimingFunction.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"

namespace ui {

namespace {

    constexpr double kFrameInterval = 1.0 / 60;
    // Below this distance (points) a motion counts as arrived.
    constexpr double kRestDistance = 0.5;
    // How fast a snap to a page or back inside the edges settles (seconds for 63% of the way).
    constexpr double kSnapTimeConstant = 0.08;
    // A flick at least this fast (points per second) turns the page.
    constexpr double kPagingVelocity = 300;
    // How far past a zoom limit a pinch can go, as the logarithm of the factor it is allowed to overshoot by.
    constexpr double kZoomOvershoot = 0.3;

    // Turns the distance dragged past an edge into the distance shown, which grows ever more
    // slowly and stays below dimension. With a dimension of 500, a drag 100 past the edge shows
    // about 49.5. A dimension of zero gives no overshoot and avoids the division.
    double rubberBand(double overshoot, double dimension)
    {
        if (dimension <= 0)
            return 0;
        return (1 - 1 / (overshoot * 0.55 / dimension + 1)) * dimension;
    }

    gfx::Point lerp(gfx::Point from, gfx::Point to, double fraction)
    {
        return from + (to - from) * fraction;
    }

} // namespace

// One running animation. Decelerate nears its target exponentially by timeConstant, while Timed
// eases over duration. With zooms set, the scale and the anchor are interpolated and from and to
// go unused. finished runs when the motion arrives, not when it is stopped on the way.
struct ScrollView::Motion {
    enum class Kind {
        Decelerate,
        Timed,
    };
    Kind kind { Kind::Timed };
    double startTime { 0 };
    gfx::Point from;
    gfx::Point to;
    double timeConstant { 0.5 };
    double duration { kAnimationDuration };
    bool zooms { false };
    double fromScale { 1 };
    double toScale { 1 };
    gfx::Point fromAnchor;
    gfx::Point toAnchor;
    gfx::Point viewportAnchor;
    std::function<void()> finished;
};

Ref<ScrollView> ScrollView::create(gfx::Rect frame)
{
    return base::makeRef<ScrollView>(frame);
}

ScrollView::ScrollView(gfx::Rect frame)
    : View(frame)
{
    setClipsToBounds(true);
    m_pan = PanGestureRecognizer::create();
    m_pan->addTarget(this, [this](GestureRecognizer&) { handlePan(); });
    m_pan->setDelegate(this);
    addGestureRecognizer(m_pan);
    m_pinch = PinchGestureRecognizer::create();
    m_pinch->addTarget(this, [this](GestureRecognizer&) { handlePinch(); });
    m_pinch->setDelegate(this);
    addGestureRecognizer(m_pinch);
}

ScrollView::~ScrollView()
{
    // Recognisers may outlive this view inside a gesture; they must not call back into it.
    for (auto* recognizer :
        { static_cast<GestureRecognizer*>(m_pan.get()), static_cast<GestureRecognizer*>(m_pinch.get()) }) {
        recognizer->removeTarget(this);
        recognizer->setDelegate(nullptr);
    }
}

// Leaves a running motion alone, so stepMotion can call it for each frame; the overload with
// animated stops the motion first. The early return for an equal offset also ends the recursion
// when a scroll callback sets the offset that is already there.
void ScrollView::setContentOffset(gfx::Point offset)
{
    if (offset == contentOffset())
        return;
    setBounds({ offset, bounds().size });
    setNeedsLayout();
    notifyDidScroll();
}

void ScrollView::notifyDidScroll()
{
    Ref<View> protect = shared_from_this();
    contentOffsetDidChange();
    if (m_delegate)
        m_delegate->scrollViewDidScroll(*this);
    notifyScrollObservers();
}

void ScrollView::notifyScrollObservers()
{
    if (m_scrollObservers.empty())
        return;
    // An observer may remove itself (or others) while it runs.
    auto observers = m_scrollObservers;
    // Walks the copy but looks each id up in the live list, so an observer removed during the
    // round is not called, and one added during it waits for the next change.
    for (auto& [id, observer] : observers) {
        bool stillThere = std::any_of(m_scrollObservers.begin(), m_scrollObservers.end(),
            [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere)
            observer(*this);
    }
}

ScrollView::ScrollObserverId ScrollView::addScrollObserver(ScrollObserver observer)
{
    ScrollObserverId id = m_nextScrollObserverId++;
    m_scrollObservers.emplace_back(id, std::move(observer));
    return id;
}

void ScrollView::removeScrollObserver(ScrollObserverId id)
{
    std::erase_if(m_scrollObservers, [id](const auto& entry) { return entry.first == id; });
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated)
{
    if (!animated) {
        stopScrolling();
        setContentOffset(offset);
        return;
    }
    if (offset == contentOffset())
        return;
    auto motion = std::make_unique<Motion>();
    motion->kind = Motion::Kind::Timed;
    motion->from = contentOffset();
    motion->to = offset;
    motion->finished = [this] {
        if (m_delegate)
            m_delegate->scrollViewDidEndScrollingAnimation(*this);
    };
    startMotion(std::move(motion));
}

void ScrollView::setContentSize(gfx::Size size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    setNeedsLayout();
    // Unlike shared_from_this(), this gives an empty pointer instead of throwing while no shared
    // pointer owns the view yet, as during construction.
    auto protect = weak_from_this().lock();
    notifyScrollObservers();
}

void ScrollView::setContentInset(gfx::EdgeInsets insets)
{
    m_contentInset = insets;
    setNeedsLayout();
}

gfx::Point ScrollView::minimumContentOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

// Never below the minimum, which std::clamp in clampedContentOffset requires. Content 100 high in
// a view 500 high with a top inset of 20 has -20 as both minimum and maximum, so it rests under
// the inset and has no room to scroll.
gfx::Point ScrollView::maximumContentOffset() const
{
    gfx::Point minimum = minimumContentOffset();
    gfx::Size size = bounds().size;
    return { std::max(minimum.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(minimum.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

gfx::Point ScrollView::clampedContentOffset(gfx::Point offset) const
{
    gfx::Point minimum = minimumContentOffset();
    gfx::Point maximum = maximumContentOffset();
    return { std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y) };
}

// True when there is room to scroll, or when the axis may bounce without any. Dragging, flicking
// and scrollBy all drop movement on an axis that fails this test.
bool ScrollView::canScrollHorizontally() const
{
    return maximumContentOffset().x > minimumContentOffset().x || (m_bounces && m_alwaysBounceHorizontal);
}

bool ScrollView::canScrollVertically() const
{
    return maximumContentOffset().y > minimumContentOffset().y || (m_bounces && m_alwaysBounceVertical);
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer == m_pan.get()) {
        if (!m_scrollEnabled)
            return false;
        bool horizontal = canScrollHorizontally();
        bool vertical = canScrollVertically();
        if (!horizontal && !vertical)
            return false;
        // A drag across the only scrolling axis is left to whoever else wants it (an outer scroll view).
        gfx::Point translation = m_pan->translation(this);
        if (horizontal && !vertical && std::abs(translation.y) > std::abs(translation.x))
            return false;
        if (vertical && !horizontal && std::abs(translation.x) > std::abs(translation.y))
            return false;
        return true;
    }
    if (&recognizer == m_pinch.get())
        return zoomingView() && m_maximumZoomScale > m_minimumZoomScale;
    return View::gestureRecognizerShouldBegin(recognizer);
}

bool ScrollView::gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b)
{
    // Zooming and panning work together: two fingers both pinch and move the content.
    bool own = (&a == m_pan.get() || &a == m_pinch.get()) && (&b == m_pan.get() || &b == m_pinch.get());
    return own;
}

void ScrollView::handlePan()
{
    Ref<View> protect = shared_from_this();
    switch (m_pan->state()) {
    case GestureRecognizerState::Began:
        stopScrolling();
        m_tracking = true;
        m_dragging = true;
        // Read after stopScrolling, so a drag that catches moving content starts from where the
        // content stands. Later proposals are this offset minus the whole translation, not a sum
        // of steps, so rounding and rubber-banding don't build up.
        m_dragStartOffset = contentOffset();
        if (m_keyboardDismissMode == KeyboardDismissMode::OnDrag)
            rootView().endEditing(true);
        if (m_delegate)
            m_delegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case GestureRecognizerState::Changed: {
        // During a pinch applyZoom places the content. handlePinch resets m_dragStartOffset when
        // the pinch ends, so the pan can take over without a jump.
        if (m_zooming)
            return;
        gfx::Point proposed = m_dragStartOffset - m_pan->translation(this);
        gfx::Point current = contentOffset();
        gfx::Point minimum = minimumContentOffset();
        gfx::Point maximum = maximumContentOffset();
        // Resolves one axis: a non-scrolling axis keeps its current value, a value within the
        // limits is used as it is, and one beyond them is rubber-banded or, without bouncing, held
        // at the limit.
        auto follow = [&](double value, double current, double low, double high, bool scrolls, double dimension) {
            if (!scrolls)
                return current;
            if (value < low)
                return m_bounces ? low - rubberBand(low - value, dimension) : low;
            if (value > high)
                return m_bounces ? high + rubberBand(value - high, dimension) : high;
            return value;
        };
        setContentOffset(
            { follow(proposed.x, current.x, minimum.x, maximum.x, canScrollHorizontally(), bounds().width()),
                follow(proposed.y, current.y, minimum.y, maximum.y, canScrollVertically(), bounds().height()) });
        break;
    }
    case GestureRecognizerState::Ended:
        // The content offset moves against the finger, hence the sign change. Lifting out of a
        // pinch gives no velocity, so the content doesn't fly off after a zoom.
        endDragging(m_zooming ? gfx::Point {} : m_pan->velocity(this) * -1);
        break;
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        if (m_dragging)
            endDragging({});
        break;
    case GestureRecognizerState::Possible:
        break;
    }
}

gfx::Point ScrollView::pageTarget(gfx::Point velocity) const
{
    gfx::Point offset = contentOffset();
    gfx::Point minimum = minimumContentOffset();
    gfx::Point maximum = maximumContentOffset();
    // Finds the resting offset on one axis, counting pages from low. With pages of 320, an offset
    // of 400 is position 1.25: a slow release rounds to page 1, offset 320, and a flick at 500
    // goes to floor(1.25) + 1 = 2, offset 640. A backward flick uses ceil - 1, so from 1.75 it
    // lands on page 1.
    auto axis = [](double offset, double start, double low, double high, double size, double velocity) {
        if (size <= 0)
            return std::clamp(offset, low, high);
        double position = (offset - low) / size;
        double page = std::round(position);
        if (velocity > kPagingVelocity)
            page = std::floor(position) + 1;
        else if (velocity < -kPagingVelocity)
            page = std::ceil(position) - 1;
        // One flick turns one page at most.
        double startPage = std::round((start - low) / size);
        page = std::clamp(page, startPage - 1, startPage + 1);
        // Rounding up counts a partial last page, and the return value then stops at high: with a
        // range of 1000 and pages of 320 the last page is 4, but it rests at 1000 and not 1280.
        // The small subtraction keeps a rounding error from adding a page to an exact multiple.
        double lastPage = std::ceil((high - low) / size - 1e-9);
        page = std::clamp(page, 0.0, std::max(0.0, lastPage));
        return std::min(low + page * size, high);
    };
    return { axis(offset.x, m_dragStartOffset.x, minimum.x, maximum.x, bounds().width(), velocity.x),
        axis(offset.y, m_dragStartOffset.y, minimum.y, maximum.y, bounds().height(), velocity.y) };
}

void ScrollView::endDragging(gfx::Point velocity)
{
    Ref<View> protect = shared_from_this();
    m_dragging = false;
    m_tracking = false;
    if (!canScrollHorizontally())
        velocity.x = 0;
    if (!canScrollVertically())
        velocity.y = 0;
    gfx::Point offset = contentOffset();
    gfx::Point target;
    bool snapping = m_pagingEnabled;
    if (m_pagingEnabled) {
        target = pageTarget(velocity);
    } else {
        // With v(t) = v0 * rate^(t in ms) the content travels v0 * rate / (1 - rate) / 1000.
        double travel = m_decelerationRate / (1000 * (1 - m_decelerationRate));
        // For example, a rate of 0.998 gives a travel of 0.499 seconds, so a release at 1000
        // points per second aims 499 points ahead. Clamping the target means that a flick towards
        // an edge comes to rest there instead of running past it.
        target = clampedContentOffset(offset + velocity * travel);
    }
    if (m_delegate)
        m_delegate->scrollViewWillEndDragging(*this, velocity, target);
    // Content released beyond an edge returns with the short snap time constant, even when paging
    // is off.
    gfx::Point clamped = clampedContentOffset(offset);
    if (clamped != offset)
        snapping = true;
    bool decelerate = std::abs(target.x - offset.x) > kRestDistance || std::abs(target.y - offset.y) > kRestDistance;
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(*this, decelerate);
    // A remaining distance of at most half a point is jumped in one step, without a motion or the
    // deceleration callbacks.
    if (!decelerate) {
        if (target != offset)
            setContentOffset(target);
        return;
    }
    m_decelerating = true;
    if (m_delegate)
        m_delegate->scrollViewWillBeginDecelerating(*this);
    auto motion = std::make_unique<Motion>();
    motion->kind = Motion::Kind::Decelerate;
    motion->from = offset;
    motion->to = target;
    // The same decay as the travel above, written as a time constant: a rate of 0.998 gives about
    // 0.4995 seconds. Distance divided by this constant is the motion's starting speed, so the
    // content leaves the finger at nearly the velocity it had. The clamp keeps the logarithm
    // finite and below zero.
    motion->timeConstant
        = snapping ? kSnapTimeConstant : -1 / (1000 * std::log(std::clamp(m_decelerationRate, 0.5, 0.9999)));
    motion->finished = [this] {
        m_decelerating = false;
        if (m_delegate)
            m_delegate->scrollViewDidEndDecelerating(*this);
    };
    startMotion(std::move(motion));
    // Set again because startMotion stops a motion that is still held, such as one begun in the
    // callback above, and stopping clears the flag.
    m_decelerating = true;
}

View* ScrollView::zoomingView() const
{
    return m_delegate ? m_delegate->viewForZooming(const_cast<ScrollView&>(*this)) : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale)
{
    m_minimumZoomScale = scale;
}

void ScrollView::setMaximumZoomScale(double scale)
{
    m_maximumZoomScale = scale;
}

// Scales the zooming view and scrolls so that anchor, a point in that view's unscaled coordinates,
// appears at viewportAnchor, measured from the visible area's top left corner. An anchor at 100, a
// scale of 2 and a viewport anchor of 160 give an offset of 40, before the clamp to the new
// content size.
void ScrollView::applyZoom(double scale, gfx::Point anchor, gfx::Point viewportAnchor)
{
    View* zooming = zoomingView();
    if (!zooming)
        return;
    Ref<View> protect = shared_from_this();
    m_zoomScale = scale;
    gfx::Size size = zooming->bounds().size;
    gfx::Point anchorPoint = zooming->layer().anchorPoint();
    View::performWithoutAnimation([&] {
        zooming->setTransform(gfx::AffineTransform::makeScale(scale, scale));
        // Keeps the scaled view's top left corner at the content origin. With a width of 200, a
        // scale of 2 and an anchor point of 0.5, the centre is at 200 and the view covers 0 to
        // 400.
        zooming->setCenter({ anchorPoint.x * size.width * scale, anchorPoint.y * size.height * scale });
    });
    // Must come before the offset is set, because clampedContentOffset works from the content
    // size.
    m_contentSize = { size.width * scale, size.height * scale };
    setContentOffset(clampedContentOffset(anchor * scale - viewportAnchor));
    if (m_delegate)
        m_delegate->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    View* zooming = zoomingView();
    if (!zooming)
        return;
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    gfx::Point viewport { bounds().width() / 2, bounds().height() / 2 };
    // The content point now in the middle of the view, converted to unscaled coordinates so it
    // stays valid while the scale changes. An offset of 100, half a width of 160 and a scale of 2
    // give 130.
    gfx::Point anchor = (contentOffset() + viewport) * (1 / m_zoomScale);
    if (!animated) {
        stopScrolling();
        applyZoom(scale, anchor, viewport);
        return;
    }
    auto motion = std::make_unique<Motion>();
    motion->zooms = true;
    motion->fromScale = m_zoomScale;
    motion->toScale = scale;
    motion->fromAnchor = anchor;
    motion->toAnchor = anchor;
    motion->viewportAnchor = viewport;
    motion->finished = [this] {
        // Tells a bounce back from a pinch apart from a zoom asked for by code, since the two end
        // in different delegate calls. The flag is cleared before the delegate runs.
        bool bounced = m_zoomBouncing;
        m_zoomBouncing = false;
        if (!m_delegate)
            return;
        if (bounced)
            m_delegate->scrollViewDidEndZooming(*this, zoomingView(), m_zoomScale);
        else
            m_delegate->scrollViewDidEndScrollingAnimation(*this);
    };
    startMotion(std::move(motion));
}

void ScrollView::zoomToRect(gfx::Rect rect, bool animated)
{
    View* zooming = zoomingView();
    if (!zooming || rect.width() <= 0 || rect.height() <= 0)
        return;
    // The smaller ratio makes the whole rectangle fit: 100 by 100 in a view of 320 by 480 gives
    // 3.2, not 4.8. The rectangle is in the zooming view's unscaled coordinates, as its centre
    // serves as the anchor.
    double scale = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    gfx::Point viewport { bounds().width() / 2, bounds().height() / 2 };
    if (!animated) {
        stopScrolling();
        applyZoom(scale, rect.center(), viewport);
        return;
    }
    auto motion = std::make_unique<Motion>();
    motion->zooms = true;
    motion->fromScale = m_zoomScale;
    motion->toScale = scale;
    motion->fromAnchor = (contentOffset() + viewport) * (1 / m_zoomScale);
    motion->toAnchor = rect.center();
    motion->viewportAnchor = viewport;
    motion->finished = [this] {
        if (m_delegate)
            m_delegate->scrollViewDidEndScrollingAnimation(*this);
    };
    startMotion(std::move(motion));
}

void ScrollView::handlePinch()
{
    View* zooming = zoomingView();
    if (!zooming)
        return;
    Ref<View> protect = shared_from_this();
    switch (m_pinch->state()) {
    case GestureRecognizerState::Began:
        stopScrolling();
        m_zooming = true;
        m_zoomStartScale = m_zoomScale;
        // The content point under the fingers, fixed for the whole pinch. Each later change puts
        // this same point back under them.
        m_zoomAnchor = m_pinch->location(zooming);
        if (m_delegate)
            m_delegate->scrollViewWillBeginZooming(*this, zooming);
        [[fallthrough]];
    case GestureRecognizerState::Changed: {
        double scale = m_zoomStartScale * m_pinch->scale();
        double low = m_minimumZoomScale;
        double high = std::max(m_minimumZoomScale, m_maximumZoomScale);
        // Works on the logarithm of the excess, so zooming in and out feel alike. With a limit of
        // 3 and fingers asking for 6, the factor of 2 shrinks to about 1.34 and the scale shown is
        // about 4.03; the factor can't pass exp(0.3), about 1.35.
        if (m_bouncesZoom) {
            // Past a limit the scale follows the fingers less and less.
            if (scale > high)
                scale = high * std::exp(kZoomOvershoot * std::tanh(std::log(scale / high) / kZoomOvershoot));
            else if (scale < low)
                scale = low / std::exp(kZoomOvershoot * std::tanh(std::log(low / scale) / kZoomOvershoot));
        } else {
            scale = std::clamp(scale, low, high);
        }
        // The location includes the bounds origin, so subtracting the offset gives the fingers'
        // place on screen. Reading it anew each time lets two fingers move the content while they
        // zoom it.
        applyZoom(scale, m_zoomAnchor, m_pinch->location(this) - contentOffset());
        break;
    }
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed: {
        if (!m_zooming)
            return;
        m_zooming = false;
        // A pan still going on carries on from here.
        m_dragStartOffset = contentOffset() + m_pan->translation(this);
        double clamped = std::clamp(m_zoomScale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
        // A scale beyond its limits animates back first. The end of the zoom is then reported by
        // that motion's finished callback, hence the early return.
        if (clamped != m_zoomScale) {
            m_zoomBouncing = true;
            setZoomScale(clamped, true);
            return;
        }
        if (m_delegate)
            m_delegate->scrollViewDidEndZooming(*this, zooming, m_zoomScale);
        break;
    }
    case GestureRecognizerState::Possible:
        break;
    }
}

// Moves no further than needed. With 0 to 100 visible, a rectangle from 150 to 180 gives an offset
// of 80, which puts its far edge at the view's edge. One from 150 to 300 is larger than the view,
// so the minimum picks 150 and shows its start.
void ScrollView::scrollRectToVisible(gfx::Rect rect, bool animated)
{
    gfx::Point offset = contentOffset();
    gfx::Size size = bounds().size;
    gfx::Point target = offset;
    if (rect.minX() < offset.x)
        target.x = rect.minX();
    else if (rect.maxX() > offset.x + size.width)
        target.x = std::min(rect.minX(), rect.maxX() - size.width);
    if (rect.minY() < offset.y)
        target.y = rect.minY();
    else if (rect.maxY() > offset.y + size.height)
        target.y = std::min(rect.minY(), rect.maxY() - size.height);
    setContentOffset(clampedContentOffset(target), animated);
}

// Returns whether the content moved. At an edge the clamped target equals the current offset and
// the result is false, so the caller can offer the step to another view.
bool ScrollView::scrollBy(gfx::Point delta)
{
    if (!m_scrollEnabled)
        return false;
    if (!canScrollHorizontally())
        delta.x = 0;
    if (!canScrollVertically())
        delta.y = 0;
    // A step across the only axis it scrolls is not its own (a row scrolling sideways in a list): a bounce it was
    // in goes on, and the view outside takes the step.
    if (delta == gfx::Point {})
        return false;
    stopScrolling();
    gfx::Point target = clampedContentOffset(contentOffset() + delta);
    if (target == contentOffset())
        return false;
    setContentOffset(target);
    return true;
}

void ScrollView::startMotion(std::unique_ptr<Motion> motion)
{
    stopScrolling();
    motion->startTime = currentMediaTime();
    m_motion = std::move(motion);
    m_motionTimer.start(kFrameInterval, base::Timer::Repeats::Yes, [this] { stepMotion(); });
}

// Ends the motion where it stands and drops its finished callback without calling it. Without a
// motion it changes nothing, flags included.
void ScrollView::stopScrolling()
{
    if (!m_motion)
        return;
    m_motionTimer.stop();
    m_motion = nullptr;
    m_decelerating = false;
    m_zoomBouncing = false;
}

void ScrollView::stepMotion()
{
    if (!m_motion)
        return;
    Ref<View> protect = shared_from_this();
    Motion& motion = *m_motion;
    double elapsed = currentMediaTime() - motion.startTime;
    double fraction = 1;
    bool done = false;
    if (motion.kind == Motion::Kind::Decelerate) {
        // After one time constant 63% of the way is covered. The curve never quite arrives, so the
        // motion counts as done once less than half a point remains on both axes: 100 points at
        // the snap constant of 0.08 take about 0.42 seconds.
        fraction = 1 - std::exp(-elapsed / motion.timeConstant);
        gfx::Point remaining = (motion.to - motion.from) * (1 - fraction);
        done = std::abs(remaining.x) < kRestDistance && std::abs(remaining.y) < kRestDistance;
    } else {
        double progress = motion.duration > 0 ? std::clamp(elapsed / motion.duration, 0.0, 1.0) : 1;
        fraction = TimingFunction::easeInEaseOut().evaluate(progress);
        done = progress >= 1;
    }
    // Lands exactly on the target, without the last fraction of a point that the exponential
    // leaves.
    if (done)
        fraction = 1;
    if (motion.zooms) {
        double scale = motion.fromScale + (motion.toScale - motion.fromScale) * fraction;
        applyZoom(scale, lerp(motion.fromAnchor, motion.toAnchor, fraction), motion.viewportAnchor);
    } else {
        setContentOffset(lerp(motion.from, motion.to, fraction));
    }
    // The callbacks made by the step above may have stopped the motion, and then there is nothing
    // left to finish.
    if (!done || !m_motion)
        return;
    m_motionTimer.stop();
    // Taken out, and the motion cleared, before the callback runs. The callback can then start a
    // new motion, which would be lost if m_motion were reset afterwards.
    auto finished = std::move(m_motion->finished);
    m_motion = nullptr;
    if (finished)
        finished();
}

} // namespace ui
