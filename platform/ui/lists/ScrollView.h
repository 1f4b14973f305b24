#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/Timer.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/lists/ScrollViewDelegate.h"

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;

enum class KeyboardDismissMode {
    None,
    OnDrag,
};

enum class ContentInsetAdjustmentBehavior {
    Automatic,
    ScrollableAxes,
    Never,
    Always,
};

// A view that shows part of larger content and moves it with a finger (the platform's scroll view). The
// content offset is the bounds origin. Dragging follows the finger (rubber-banding past the edges when it
// bounces) and ends in a deceleration that slows by the deceleration rate per millisecond, or a snap to the
// nearest page. Pinching zooms the delegate's zooming view between the minimum and maximum scale about the
// fingers: its transform becomes the scale, its frame's top-left corner goes to the content origin, and the
// content size becomes its frame's size. Animations run on the main run loop's clock. Main thread only.
class ScrollView : public View, private GestureRecognizerDelegate {
public:
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // The length of setContentOffset and zoom animations.
    static constexpr double kAnimationDuration = 0.3;

    static Ref<ScrollView> create(gfx::Rect frame = {});
    explicit ScrollView(gfx::Rect frame = {});
    ~ScrollView() override;

    gfx::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(gfx::Point);
    void setContentOffset(gfx::Point, bool animated);
    gfx::Size contentSize() const { return m_contentSize; }
    void setContentSize(gfx::Size);
    gfx::EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(gfx::EdgeInsets);
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior) { m_insetBehavior = behavior; }
    // The range the offset rests in: from minus the leading insets to the content's far end.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;
    gfx::Point clampedContentOffset(gfx::Point) const;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }
    void setBouncesZoom(bool bounces) { m_bouncesZoom = bounces; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    void setKeyboardDismissMode(KeyboardDismissMode mode) { m_keyboardDismissMode = mode; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZoomBouncing() const { return m_zoomBouncing; }

    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double);
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double);
    double zoomScale() const { return m_zoomScale; }
    // Clamped to the limits, so setting the current scale again applies changed limits. The middle of the
    // visible area stays where it is, then the offset is kept in range.
    void setZoomScale(double, bool animated = false);
    // Zooms so `rect` (in the zooming view's bounds space) fills the view, centred.
    void zoomToRect(gfx::Rect, bool animated);
    View* zoomingView() const;

    PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }

    // Must outlive the scroll view or clear itself first.
    ScrollViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }

    // Scrolls the least needed to show `rect` (in content coordinates).
    void scrollRectToVisible(gfx::Rect, bool animated);
    // Moves the offset by `delta`, kept in range (a mouse wheel); false when it could not move.
    bool scrollBy(gfx::Point delta);
    // Stops a deceleration or animation where it is.
    void stopScrolling();
    // Whether the content can move along that axis: it is larger than the view, or the view always bounces that way.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // For helpers attached to the scroll view (a paging footer, say) besides its delegate: called after
    // each change of the content offset or the content size, in the order added.
    using ScrollObserver = std::function<void(ScrollView&)>;
    using ScrollObserverId = std::uint64_t;
    ScrollObserverId addScrollObserver(ScrollObserver);
    void removeScrollObserver(ScrollObserverId);

    bool gestureRecognizerShouldBegin(GestureRecognizer&) override;

protected:
    // Called whenever the content offset changed, before the delegate hears.
    virtual void contentOffsetDidChange() { }

private:
    struct Motion;

    void handlePan();
    void handlePinch();
    void endDragging(gfx::Point velocity);
    gfx::Point pageTarget(gfx::Point velocity) const;
    void applyZoom(double scale, gfx::Point anchorInZoomingView, gfx::Point anchorInViewport);
    void startMotion(std::unique_ptr<Motion>);
    void stepMotion();
    void notifyDidScroll();
    void notifyScrollObservers();
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override;

    gfx::Size m_contentSize;
    gfx::EdgeInsets m_contentInset;
    ContentInsetAdjustmentBehavior m_insetBehavior { ContentInsetAdjustmentBehavior::Automatic };
    Ref<PanGestureRecognizer> m_pan;
    Ref<PinchGestureRecognizer> m_pinch;
    ScrollViewDelegate* m_delegate { nullptr };
    std::vector<std::pair<ScrollObserverId, ScrollObserver>> m_scrollObservers;
    ScrollObserverId m_nextScrollObserverId { 1 };
    std::unique_ptr<Motion> m_motion;
    base::Timer m_motionTimer;
    gfx::Point m_dragStartOffset;
    double m_zoomStartScale { 1 };
    gfx::Point m_zoomAnchor;
    double m_minimumZoomScale { 1 };
    double m_maximumZoomScale { 1 };
    double m_zoomScale { 1 };
    double m_decelerationRate { kDecelerationRateNormal };
    KeyboardDismissMode m_keyboardDismissMode { KeyboardDismissMode::None };
    bool m_scrollEnabled { true };
    bool m_pagingEnabled { false };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_bouncesZoom { true };
    bool m_showsVerticalIndicator { true };
    bool m_showsHorizontalIndicator { true };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_zooming { false };
    bool m_zoomBouncing { false };
};

} // namespace ui
