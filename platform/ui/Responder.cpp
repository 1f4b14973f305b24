#include "platform/ui/Responder.h"

namespace ui {

Responder* Responder::s_firstResponder = nullptr;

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

} // namespace ui
