#pragma once

namespace ui {

// The time animations are measured on: the main run loop's clock when one is installed (a manual clock in
// tests), otherwise the real monotonic clock.
double currentMediaTime();

// A begin time that means "time zero of the composition", for layer trees rendered by the video exporter at
// composition times rather than on the clock.
inline constexpr double kAnimationBeginTimeAtZero = 1e-100;

} // namespace ui
