#pragma once

#include "platform/ui/View.h"

namespace ui {

class ViewController;

// A controller's root view that leaves placing its subviews to the controller. The controller owns the view,
// so the view holds it weakly.
template<typename Controller, void (Controller::*layout)()> class ControllerLaidOutView final : public View {
public:
    ControllerLaidOutView(gfx::Rect frame, WeakRef<ViewController> owner)
        : View(frame)
        , m_owner(std::move(owner))
    {
    }

    void layoutSubviews() override
    {
        if (auto owner = m_owner.lock())
            (static_cast<Controller&>(*owner).*layout)();
    }

private:
    WeakRef<ViewController> m_owner;
};

} // namespace ui
