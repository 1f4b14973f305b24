#pragma once

#include <vector>

#include "platform/base/Ref.h"

namespace ui {

class Button;
class Event;
class Touch;

using TouchSet = std::vector<Ref<Touch>>;

// An object in the responder chain (the platform's responder): views, and the view controllers whose root
// views they are. Touch events a responder does not handle go on to the next responder; one responder at a
// time is the first responder (it receives typed text). Main thread only.
class Responder {
public:
    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Fails when this responder cannot become first responder or the current one refuses to resign.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return s_firstResponder == this; }
    static Responder* firstResponder() { return s_firstResponder; }

    // The default implementations pass the touches on to the next responder.
    virtual void touchesBegan(const TouchSet&, const Event&);
    virtual void touchesMoved(const TouchSet&, const Event&);
    virtual void touchesEnded(const TouchSet&, const Event&);
    virtual void touchesCancelled(const TouchSet&, const Event&);

    // Escape, once what stands in front of this responder did not take it: the one place a view or screen says
    // what Escape does there. A popover, menu, panel, sheet or search that can be left closes (its cancel or close
    // action) and answers true. By default the escape button is pressed while it shows and is enabled.
    virtual bool accessibilityPerformEscape();
    // The cancel or back button Escape presses here, named once for the view or screen.
    void setEscapeButton(const Ref<Button>&);

protected:
    // Presses `button` for Escape as a tap would: only while it shows, in a window, and is enabled.
    static bool pressForEscape(const Ref<Button>&);
    // Called right after this responder became, or stopped being, the first responder.
    virtual void didBecomeFirstResponder() { }
    virtual void didResignFirstResponder() { }

private:
    WeakRef<Button> m_escapeButton;
    // The responders live on the main thread and clear this when they go away.
    static Responder* s_firstResponder;
};

} // namespace ui
