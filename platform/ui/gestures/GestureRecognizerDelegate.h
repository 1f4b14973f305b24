#pragma once

namespace ui {

class GestureRecognizer;
class Touch;

// The questions a recogniser asks its delegate. The defaults are the answers when a delegate has no opinion.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;

    // Asked when the recogniser is about to leave the possible state; false makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    // Whether the two may be recognised at the same time; either delegate saying yes is enough.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&)
    {
        return false;
    }
    // Whether the recogniser must wait for `other` to fail before it begins.
    virtual bool gestureRecognizerShouldRequireFailureOf(GestureRecognizer&, GestureRecognizer&) { return false; }
    // Whether `other` must wait for this recogniser to fail before it begins.
    virtual bool gestureRecognizerShouldBeRequiredToFailBy(GestureRecognizer&, GestureRecognizer&) { return false; }
    // False keeps the touch away from the recogniser altogether.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

} // namespace ui
