#pragma once

#include "platform/ui/touch/Touch.h"

namespace ui {

class TouchDispatcher;

// The touches on screen at one moment (the platform's touch event): every touch that is down or changed in
// this step, with the step's time. Handed to views and recognisers with the touches meant for them.
class Event {
public:
    double timestamp() const { return m_timestamp; }

    void set(base::PassKey<TouchDispatcher>, double timestamp, TouchSet touches)
    {
        m_timestamp = timestamp;
        m_touches = std::move(touches);
    }

private:
    double m_timestamp { 0 };
    TouchSet m_touches;
};

} // namespace ui
