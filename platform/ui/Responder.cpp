/*
 * Passes touches along the responder chain, hands over the single first responder, and presses a
 * cancel or back button for Escape. The first responder is one static pointer shared by all
 * responders, so a change goes through the current holder, which may refuse.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Window.h"

namespace ui {

Responder* Responder::s_firstResponder = nullptr;

// Clears the shared pointer so it does not dangle; the resign hooks are not called here.
Responder::~Responder()
{
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
}

bool Responder::becomeFirstResponder()
{
    if (s_firstResponder == this)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // Asked only after this responder has agreed, so a failed attempt leaves the old one in place.
    // On success the old one's resign hook runs before this one is set.
    if (s_firstResponder && !s_firstResponder->resignFirstResponder())
        return false;
    s_firstResponder = this;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder()
{
    if (s_firstResponder != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    // Cleared before the hook, which therefore already sees isFirstResponder() as false.
    s_firstResponder = nullptr;
    didResignFirstResponder();
    return true;
}

void Responder::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const Event& event)
{
    if (auto* next = nextResponder())
        next->touchesCancelled(touches, event);
}

void Responder::setEscapeButton(const Ref<Button>& button)
{
    m_escapeButton = button;
}

bool Responder::accessibilityPerformEscape()
{
    // The button is held weakly; once it is gone, lock() yields null and Escape is reported as not
    // taken.
    return pressForEscape(m_escapeButton.lock());
}

bool Responder::pressForEscape(const Ref<Button>& button)
{
    if (!button || !button->isEnabled() || !dynamic_cast<Window*>(&button->rootView()))
        return false;
    // As a tap would: a button that does not show takes nothing.
    for (const View* part = button.get(); part; part = part->superview()) {
        if (part->isHidden() || part->alpha() <= 0 || !part->isUserInteractionEnabled())
            return false;
    }
    button->sendActions(ControlEvent::TouchUpInside);
    return true;
}

} // namespace ui
