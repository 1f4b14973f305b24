#pragma once

#include <cmath>
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Rect.h"

namespace ui::testing {

// A main run loop on a manual clock, installed for the lifetime of one test: animations, recognisers and
// frames all read this clock, and advance() fires what is due in order.
class ManualMainLoop {
public:
    ManualMainLoop()
        : m_loop(m_clock)
        , m_scope(m_loop)
    {
    }

    base::ManualClock& clock() { return m_clock; }
    base::RunLoop& loop() { return m_loop; }
    double now() const { return m_clock.now(); }
    void advance(double seconds) { m_loop.advance(seconds); }
    void runUntilIdle() { m_loop.runUntilIdle(); }

private:
    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop;
    base::ScopedMainRunLoop m_scope;
};

inline ::testing::AssertionResult pointsNear(gfx::Point actual, gfx::Point expected, double tolerance = 1e-6)
{
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

inline ::testing::AssertionResult rectsNear(gfx::Rect actual, gfx::Rect expected, double tolerance = 1e-6)
{
    bool near = std::abs(actual.origin.x - expected.origin.x) <= tolerance
        && std::abs(actual.origin.y - expected.origin.y) <= tolerance
        && std::abs(actual.size.width - expected.size.width) <= tolerance
        && std::abs(actual.size.height - expected.size.height) <= tolerance;
    if (near)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

} // namespace ui::testing
