#include "platform/ui/animation/TimingFunction.h"

#include <cmath>
#include <sstream>

namespace ui {

namespace {

    double bezier(double p1, double p2, double s)
    {
        // B(s) for the control values 0, p1, p2, 1.
        double inverse = 1 - s;
        return 3 * inverse * inverse * s * p1 + 3 * inverse * s * s * p2 + s * s * s;
    }

    double bezierSlope(double p1, double p2, double s)
    {
        double inverse = 1 - s;
        return 3 * inverse * inverse * p1 + 6 * inverse * s * (p2 - p1) + 3 * s * s * (1 - p2);
    }

} // namespace

double TimingFunction::evaluate(double timeFraction) const
{
    if (timeFraction <= 0)
        return 0;
    if (timeFraction >= 1)
        return 1;
    if (isLinear())
        return timeFraction;

    // Find the curve parameter whose x is the time fraction: Newton steps converge fast on the usual
    // curves; bisection takes over where the slope flattens out.
    double s = timeFraction;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(x1, x2, s) - timeFraction;
        if (std::abs(error) < 1e-9)
            return bezier(y1, y2, s);
        double slope = bezierSlope(x1, x2, s);
        if (std::abs(slope) < 1e-6)
            break;
        s -= error / slope;
    }
    double low = 0;
    double high = 1;
    s = timeFraction;
    for (int i = 0; i < 60; ++i) {
        double x = bezier(x1, x2, s);
        if (std::abs(x - timeFraction) < 1e-9)
            break;
        if (x < timeFraction)
            low = s;
        else
            high = s;
        s = (low + high) / 2;
    }
    return bezier(y1, y2, s);
}

std::string TimingFunction::toString() const
{
    std::ostringstream out;
    out << "TimingFunction(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ")";
    return out.str();
}

} // namespace ui
