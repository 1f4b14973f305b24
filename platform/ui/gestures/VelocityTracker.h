#pragma once

#include <vector>

#include "platform/gfx/Point.h"

namespace ui {

// Estimates how fast a tracked value moves from its recent samples (time in seconds, value as a 2D point; a
// scalar uses x). Only samples from the last kWindow seconds count, so a finger that stopped before lifting
// reports a small velocity.
class VelocityTracker {
public:
    static constexpr double kWindow = 0.1;

    void addSample(double time, gfx::Point value);
    void clear() { m_samples.clear(); }
    // Moves every recorded value, for when the tracked value is re-based without the finger moving.
    void shift(gfx::Point offset);
    void scale(double factor);
    // Change per second over the recent samples; zero with fewer than two.
    gfx::Point velocity() const;

private:
    struct Sample {
        double time;
        gfx::Point value;
    };
    // A few samples at a time; empty (no memory taken) until a gesture moves, as most recognizers never do.
    std::vector<Sample> m_samples;
};

} // namespace ui
