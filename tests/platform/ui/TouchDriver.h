#pragma once

#include <cmath>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/touch/TouchDispatcher.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace ui::testing {

// Plays finger movements into a window through a TouchDispatcher, stepping the manual clock one frame per
// move so recognisers see real timestamps.
class TouchDriver {
public:
    static constexpr double kStep = 1.0 / 60;

    TouchDriver(ManualMainLoop& loop, View& window)
        : m_loop(loop)
        , m_dispatcher(window)
    {
    }

    TouchDispatcher& dispatcher() { return m_dispatcher; }

    void down(std::uint64_t finger, gfx::Point point) { send({ { finger, TouchPhase::Began, point } }); }
    void move(std::uint64_t finger, gfx::Point point)
    {
        m_loop.advance(kStep);
        send({ { finger, TouchPhase::Moved, point } });
    }
    void up(std::uint64_t finger, gfx::Point point)
    {
        m_loop.advance(kStep);
        send({ { finger, TouchPhase::Ended, point } });
    }
    void cancel(std::uint64_t finger) { m_dispatcher.touchCancelled(finger, m_loop.now()); }
    void send(const std::vector<TouchInput>& inputs) { m_dispatcher.dispatch(inputs, m_loop.now()); }

    void tap(gfx::Point point)
    {
        down(1, point);
        up(1, point);
    }
    // A straight drag in `steps` moves, lifting at the end unless told not to.
    void drag(gfx::Point from, gfx::Point to, int steps = 10, bool lift = true)
    {
        down(1, from);
        for (int i = 1; i <= steps; ++i)
            move(1, from + (to - from) * (double(i) / steps));
        if (lift)
            up(1, to);
    }
    // Two fingers on either side of `centre`, `startDistance` apart along `startAngle`, ending `endDistance`
    // apart along `endAngle`, moving together in each step.
    void twoFingers(
        gfx::Point centre, double startDistance, double endDistance, double startAngle, double endAngle, int steps = 10)
    {
        auto place = [&](double distance, double angle, double sign) {
            return centre + gfx::Point(std::cos(angle), std::sin(angle)) * (sign * distance / 2);
        };
        send({ { 1, TouchPhase::Began, place(startDistance, startAngle, -1) },
            { 2, TouchPhase::Began, place(startDistance, startAngle, 1) } });
        gfx::Point first, second;
        for (int i = 1; i <= steps; ++i) {
            double t = double(i) / steps;
            double distance = startDistance + (endDistance - startDistance) * t;
            double angle = startAngle + (endAngle - startAngle) * t;
            first = place(distance, angle, -1);
            second = place(distance, angle, 1);
            m_loop.advance(kStep);
            send({ { 1, TouchPhase::Moved, first }, { 2, TouchPhase::Moved, second } });
        }
        m_loop.advance(kStep);
        send({ { 1, TouchPhase::Ended, first }, { 2, TouchPhase::Ended, second } });
    }

private:
    ManualMainLoop& m_loop;
    TouchDispatcher m_dispatcher;
};

} // namespace ui::testing
