#pragma once

#include "platform/gfx/Point.h"

namespace ui {

class ScrollView;
class View;

// What a scroll view tells its delegate. Every method has a do-nothing default; velocities are in points
// per second, in the direction the content offset moves.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // The delegate may move the offset where the scroll will come to rest.
    virtual void scrollViewWillEndDragging(ScrollView&, gfx::Point /*velocity*/, gfx::Point& /*targetContentOffset*/) {
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    // An animated setContentOffset, zoom or scrollRectToVisible finished.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }

    // The view that zooms; none means the scroll view does not zoom.
    virtual View* viewForZooming(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View*) { }
    virtual void scrollViewDidZoom(ScrollView&) { }
    virtual void scrollViewDidEndZooming(ScrollView&, View*, double /*scale*/) { }
};

} // namespace ui
