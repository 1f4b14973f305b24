#pragma once

#include <string>

namespace ui {

// The pacing of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control points, mapping the
// fraction of time elapsed to the fraction of the change applied (a media timing function).
struct TimingFunction {
    double x1 { 0 };
    double y1 { 0 };
    double x2 { 1 };
    double y2 { 1 };

    static constexpr TimingFunction linear() { return { 0, 0, 1, 1 }; }
    static constexpr TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static constexpr TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static constexpr TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
    // What implicit layer actions use.
    static constexpr TimingFunction systemDefault() { return { 0.25, 0.1, 0.25, 1 }; }

    bool operator==(const TimingFunction&) const = default;

    bool isLinear() const { return x1 == y1 && x2 == y2; }
    // Progress for a time fraction; fractions outside 0..1 are clamped.
    double evaluate(double timeFraction) const;

    std::string toString() const;
};

} // namespace ui
