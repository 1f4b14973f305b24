/*
 * Builds vector outlines as a list of move, line, curve and close elements, then measures,
 * hit-tests, prints or replays that list into Cairo. The drawing methods append to the list and
 * keep the current point and subpath start in step with it; rectangles, ellipses and arcs are
 * reduced to those same calls. A segment with no current point, or right after a close, first gets
 * a move, so readers can walk the list in order while carrying the current point along. Quadratic
 * curves are stored as given and become cubics when bounds, hit tests or Cairo need them.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include <cairo.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/detail/Format.h"

namespace gfx {

namespace {

    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Cubic control distance for a quarter circle of radius 1.
    constexpr double kQuarterArc = 0.5522847498307936;

    Point lerp(Point a, Point b, double t)
    {
        return { a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t };
    }

    Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t)
    {
        // Bernstein weights, which add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
        double u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
    }

    // Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
    void cubicExtrema(double p0, double p1, double p2, double p3, std::vector<double>& out)
    {
        // Derivative / 3 = a t^2 + b t + c.
        double a = -p0 + 3 * p1 - 3 * p2 + p3;
        double b = 2 * (p0 - 2 * p1 + p2);
        double c = p1 - p0;
        auto accept = [&](double t) {
            if (t > 0 && t < 1)
                out.push_back(t);
        };
        // Without a t^2 term the derivative is a line, and the quadratic formula would divide by
        // almost zero. A raised quadratic lands here: coordinates 0, 2/3, 2/3, 0 give a = 0, b =
        // -4/3, c = 2/3 and so t = 0.5. With b near zero as well, the slope is constant and there
        // is no turning point to report.
        if (std::abs(a) < 1e-12) {
            if (std::abs(b) > 1e-12)
                accept(-c / b);
            return;
        }
        // A negative value means the coordinate never turns back, so the end points alone bound
        // it. Zero reports the same t twice, which does no harm to a box.
        double discriminant = b * b - 4 * a * c;
        if (discriminant < 0)
            return;
        double root = std::sqrt(discriminant);
        accept((-b + root) / (2 * a));
        accept((-b - root) / (2 * a));
    }

    struct BoundsAccumulator {
        // Starts inside out, so the first point added sets all four sides.
        double left { INFINITY }, top { INFINITY }, right { -INFINITY }, bottom { -INFINITY };

        void add(Point p)
        {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        Rect rect() const
        {
            // Still inside out means that no point was added. A single point passes this test and
            // gives a box of zero width and height.
            if (left > right)
                return Rect::null();
            return { left, top, right - left, bottom - top };
        }
    };

    // A quadratic segment as the equivalent cubic control points.
    std::pair<Point, Point> quadToCubic(Point start, Point control, Point end)
    {
        // Raising the degree puts each cubic control point two thirds of the way from its end
        // point to the quadratic's control, which reproduces the same curve exactly.
        return { lerp(start, control, 2.0 / 3), lerp(end, control, 2.0 / 3) };
    }

    // Flattening: subdivide until the control points lie within this distance of the chord.
    constexpr double kFlatness = 0.02;
    // Limits one curve to 2^16 = 65536 points, and ends the recursion for coordinates such as NaN
    // that can fail the flatness test at every depth.
    constexpr int kMaxSubdivision = 16;

    // Appends the points after p0 in curve order; p0 itself is left out because the caller already
    // stands there. The last point appended is p3, unchanged by any rounding.
    void flattenCubic(Point p0, Point p1, Point p2, Point p3, std::vector<Point>& out, int depth = 0)
    {
        double dx = p3.x - p0.x, dy = p3.y - p0.y;
        double length = std::hypot(dx, dy);
        auto distance = [&](Point p) {
            // A curve that ends where it starts has no chord direction to measure from, so the
            // distance to that shared point is used and a loop is still subdivided.
            if (length < 1e-12)
                return std::hypot(p.x - p0.x, p.y - p0.y);
            return std::abs((p.x - p0.x) * dy - (p.y - p0.y) * dx) / length;
        };
        if (depth >= kMaxSubdivision || std::max(distance(p1), distance(p2)) <= kFlatness) {
            out.push_back(p3);
            return;
        }
        // De Casteljau's construction at t = 0.5: repeated midpoints give the control points of
        // both halves, and the halves share the middle point, so no gap opens between them.
        Point p01 = lerp(p0, p1, 0.5), p12 = lerp(p1, p2, 0.5), p23 = lerp(p2, p3, 0.5);
        Point p012 = lerp(p01, p12, 0.5), p123 = lerp(p12, p23, 0.5);
        Point middle = lerp(p012, p123, 0.5);
        flattenCubic(p0, p01, p012, middle, out, depth + 1);
        flattenCubic(middle, p123, p23, p3, out, depth + 1);
    }

    // Winding contribution of one polygon edge for a ray cast towards +x from `point`.
    int windingOfEdge(Point a, Point b, Point point)
    {
        // One end of the y range is included and the other is not, so a vertex shared by two edges
        // going the same way counts once and a horizontal edge counts nothing.
        if (a.y <= point.y) {
            if (b.y > point.y) {
                // The cross product tells on which side of the edge the point lies; only edges to
                // its right are crossed by the ray. For the edge (10,0) to (10,10) and the point
                // (5,5) it is 0 * 5 - (-5) * 10 = 50, so the edge counts +1.
                double side = (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y);
                if (side > 0)
                    return 1;
            }
        } else if (b.y <= point.y) {
            double side = (b.x - a.x) * (point.y - a.y) - (point.x - a.x) * (b.y - a.y);
            if (side < 0)
                return -1;
        }
        return 0;
    }

} // namespace

Path Path::rect(Rect rect)
{
    Path path;
    path.addRect(rect);
    return path;
}

Path Path::ellipseIn(Rect rect)
{
    Path path;
    path.addEllipseIn(rect);
    return path;
}

Path Path::roundedRect(Rect rect, double cornerRadius)
{
    return roundedRect(rect, RectCorner::All, { cornerRadius, cornerRadius });
}

Path Path::roundedRect(Rect rect, RectCorner corners, Size cornerRadii)
{
    Path path;
    if (rect.isNull())
        return path;
    rect = rect.standardized();
    // The rectangle is standardized before this because std::clamp needs an upper bound that is
    // not below zero. Negative radii become 0 and lead to the plain rectangle below.
    double rx = std::clamp(cornerRadii.width, 0.0, rect.width() / 2);
    double ry = std::clamp(cornerRadii.height, 0.0, rect.height() / 2);
    if (rx == 0 || ry == 0) {
        path.addRect(rect);
        return path;
    }
    // A corner left square gets zero radii: the line before it then runs to the corner itself and
    // its arc is skipped.
    auto radiusAt = [&](RectCorner corner) { return hasCorner(corners, corner) ? Size(rx, ry) : Size(0, 0); };
    Size topLeft = radiusAt(RectCorner::TopLeft), topRight = radiusAt(RectCorner::TopRight);
    Size bottomRight = radiusAt(RectCorner::BottomRight), bottomLeft = radiusAt(RectCorner::BottomLeft);
    double left = rect.minX(), top = rect.minY(), right = rect.maxX(), bottom = rect.maxY();
    double pi = std::numbers::pi;

    // Runs clockwise on screen from the end of the top-left corner. With y pointing down, -pi/2 is
    // the top of an ellipse, so the four quarter arcs start at -pi/2, 0, pi/2 and pi, each where
    // the preceding line ends.
    path.moveTo({ left + topLeft.width, top });
    path.lineTo({ right - topRight.width, top });
    if (topRight.width > 0)
        path.appendArcSegments(
            { right - topRight.width, top + topRight.height }, topRight.width, topRight.height, -pi / 2, pi / 2);
    path.lineTo({ right, bottom - bottomRight.height });
    if (bottomRight.width > 0)
        path.appendArcSegments({ right - bottomRight.width, bottom - bottomRight.height }, bottomRight.width,
            bottomRight.height, 0, pi / 2);
    path.lineTo({ left + bottomLeft.width, bottom });
    if (bottomLeft.width > 0)
        path.appendArcSegments({ left + bottomLeft.width, bottom - bottomLeft.height }, bottomLeft.width,
            bottomLeft.height, pi / 2, pi / 2);
    path.lineTo({ left, top + topLeft.height });
    if (topLeft.width > 0)
        path.appendArcSegments(
            { left + topLeft.width, top + topLeft.height }, topLeft.width, topLeft.height, pi, pi / 2);
    path.closeSubpath();
    return path;
}

bool Path::beginSegment(Point start)
{
    if (!m_currentPoint) {
        moveTo(start);
        return false;
    }
    // After a close the next segment starts a new subpath at the closed subpath's start.
    if (!m_elements.empty() && m_elements.back().type == ElementType::Close) {
        // Writing the move out means that code reading the list never meets a segment directly
        // after a close.
        m_elements.push_back({ ElementType::MoveTo, { *m_currentPoint } });
        m_subpathStart = m_currentPoint;
    }
    return true;
}

void Path::moveTo(Point point)
{
    m_elements.push_back({ ElementType::MoveTo, { point } });
    m_currentPoint = point;
    m_subpathStart = point;
}

void Path::lineTo(Point point)
{
    if (!beginSegment(point))
        return;
    m_elements.push_back({ ElementType::LineTo, { point } });
    m_currentPoint = point;
}

void Path::quadCurveTo(Point control, Point end)
{
    // The result is ignored because, unlike a line, the curve still has to be added when its first
    // control point has just become the start.
    beginSegment(control);
    m_elements.push_back({ ElementType::QuadCurveTo, { control, end } });
    m_currentPoint = end;
}

void Path::curveTo(Point control1, Point control2, Point end)
{
    beginSegment(control1);
    m_elements.push_back({ ElementType::CurveTo, { control1, control2, end } });
    m_currentPoint = end;
}

// Emits curves only, so the current point must already be at the arc's start; otherwise the first
// curve would begin somewhere else. A negative sweep runs towards smaller angles.
void Path::appendArcSegments(Point center, double radiusX, double radiusY, double startAngle, double sweep)
{
    // At most a quarter turn per cubic keeps the approximation close. The small subtraction stops
    // rounding from adding a piece: a sweep of pi gives ceil(2 - 1e-9) = 2. The minimum of 1
    // avoids dividing by zero for a tiny sweep.
    int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // Control distance for a unit circle; a quarter turn gives 4/3 * tan(pi/8), about 0.5523. It
    // takes the sign of the step, which turns the control points round for a backward arc.
    double k = 4.0 / 3 * std::tan(step / 4);
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        double c0 = std::cos(angle), s0 = std::sin(angle), c1 = std::cos(next), s1 = std::sin(next);
        Point p0 { center.x + radiusX * c0, center.y + radiusY * s0 };
        Point p3 { center.x + radiusX * c1, center.y + radiusY * s1 };
        // Both control points lie on the ellipse's tangents at the piece's ends, so neighbouring
        // pieces join without a kink.
        Point p1 { p0.x - k * radiusX * s0, p0.y + k * radiusY * c0 };
        Point p2 { p3.x + k * radiusX * s1, p3.y - k * radiusY * c1 };
        curveTo(p1, p2, p3);
        angle = next;
    }
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction)
{
    // Infinite or NaN values would otherwise reach the conversion to a segment count, which is
    // undefined for them.
    if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    radius = std::abs(radius);
    double sweep = endAngle - startAngle;
    // Sweeps of more than a turn keep one turn plus the remainder, so the arc still ends at its end angle.
    if (direction == ArcDirection::Clockwise) {
        // A backward difference goes the long way round: from 0 to -pi/2 the sweep is -pi/2 + 2pi
        // = 3pi/2. A forward sweep of 5pi becomes 2pi + pi = 3pi.
        if (sweep < 0)
            sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
        else if (sweep > kTwoPi)
            sweep = kTwoPi + std::fmod(sweep - kTwoPi, kTwoPi);
    } else {
        // Mirror image of the clockwise case: from 0 to pi/2 the sweep is pi/2 - 2pi = -3pi/2.
        if (sweep > 0)
            sweep = std::fmod(sweep, kTwoPi) - kTwoPi;
        else if (sweep < -kTwoPi)
            sweep = -kTwoPi + std::fmod(sweep + kTwoPi, kTwoPi);
    }
    Point start { center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle) };
    // A current point implies at least one element, so back() is valid here. After a close, an arc
    // starting at the same point needs a move of its own, as no line is added to bring one.
    if (!m_currentPoint || (*m_currentPoint == start && m_elements.back().type == ElementType::Close))
        moveTo(start);
    else if (*m_currentPoint != start)
        lineTo(start);
    // The move or line to the start stays, so an empty arc still affects the current point.
    if (sweep == 0 || radius == 0)
        return;
    appendArcSegments(center, radius, radius, startAngle, sweep);
}

void Path::closeSubpath()
{
    if (!m_currentPoint || m_elements.empty() || m_elements.back().type == ElementType::Close)
        return;
    m_elements.push_back({ ElementType::Close, {} });
    // Later segments continue from the start of the closed subpath, and beginSegment writes the
    // move for them.
    m_currentPoint = m_subpathStart;
}

void Path::addRect(Rect rect)
{
    if (rect.isNull())
        return;
    rect = rect.standardized();
    moveTo({ rect.minX(), rect.minY() });
    lineTo({ rect.maxX(), rect.minY() });
    lineTo({ rect.maxX(), rect.maxY() });
    lineTo({ rect.minX(), rect.maxY() });
    closeSubpath();
}

void Path::addEllipseIn(Rect rect)
{
    if (rect.isNull())
        return;
    rect = rect.standardized();
    double rx = rect.width() / 2, ry = rect.height() / 2;
    Point center = rect.center();
    // The arc helper adds no move, so without this one the first curve would start from an earlier
    // point or from its own control point.
    moveTo({ center.x + rx, center.y });
    appendArcSegments(center, rx, ry, 0, kTwoPi);
    closeSubpath();
}

void Path::addPath(const Path& other)
{
    // Replaying through the drawing methods, rather than copying elements, keeps the current point
    // and subpath start right for whatever is drawn next.
    for (const Element& element : other.m_elements) {
        switch (element.type) {
        case ElementType::MoveTo:
            moveTo(element.points[0]);
            break;
        case ElementType::LineTo:
            lineTo(element.points[0]);
            break;
        case ElementType::QuadCurveTo:
            quadCurveTo(element.points[0], element.points[1]);
            break;
        case ElementType::CurveTo:
            curveTo(element.points[0], element.points[1], element.points[2]);
            break;
        case ElementType::Close:
            closeSubpath();
            break;
        }
    }
}

void Path::addPath(const Path& other, const AffineTransform& transform)
{
    addPath(other.transformed(transform));
}

void Path::transform(const AffineTransform& transform)
{
    // An affine map of a Bézier curve is the curve of the mapped control points, so no curve needs
    // splitting.
    for (Element& element : m_elements) {
        for (Point& point : element.points)
            point = transform.apply(point);
    }
    // The stored positions must move along with the elements, or the next segment or close would
    // continue from the old place.
    if (m_currentPoint)
        m_currentPoint = transform.apply(*m_currentPoint);
    if (m_subpathStart)
        m_subpathStart = transform.apply(*m_subpathStart);
}

Path Path::transformed(const AffineTransform& transform) const
{
    Path copy = *this;
    copy.transform(transform);
    return copy;
}
// A quadratic or cubic element as the cubic's two control points and end point, starting at current.
static std::tuple<Point, Point, Point> asCubic(const Path::Element& element, Point current)
{
    if (element.type == Path::ElementType::QuadCurveTo) {
        auto [c1, c2] = quadToCubic(current, element.points[0], element.points[1]);
        return { c1, c2, element.points[1] };
    }
    return { element.points[0], element.points[1], element.points[2] };
}

Rect Path::bounds() const
{
    BoundsAccumulator box;
    // Elements don't store where they start, so the walk carries the position itself.
    Point current;
    Point subpathStart;
    std::vector<double> parameters;
    for (const Element& element : m_elements) {
        switch (element.type) {
        case ElementType::MoveTo:
            current = subpathStart = element.points[0];
            box.add(current);
            break;
        case ElementType::LineTo:
            current = element.points[0];
            box.add(current);
            break;
        case ElementType::QuadCurveTo:
        case ElementType::CurveTo: {
            auto [c1, c2, end] = asCubic(element, current);
            parameters.clear();
            cubicExtrema(current.x, c1.x, c2.x, end.x, parameters);
            cubicExtrema(current.y, c1.y, c2.y, end.y, parameters);
            // Within a curve, a side of the box can only be touched where x or y turns, or at an
            // end. The start is already in the box from the element before.
            for (double t : parameters)
                box.add(cubicAt(current, c1, c2, end, t));
            box.add(end);
            current = end;
            break;
        }
        case ElementType::Close:
            current = subpathStart;
            break;
        }
    }
    return box.rect();
}

Rect Path::controlPointBounds() const
{
    BoundsAccumulator box;
    for (const Element& element : m_elements) {
        // Only the slots that the element type uses are counted; the leftover ones are not part of
        // the outline and could stretch the box.
        int count = element.type == ElementType::Close ? 0
            : element.type == ElementType::QuadCurveTo ? 2
            : element.type == ElementType::CurveTo     ? 3
                                                       : 1;
        for (int i = 0; i < count; ++i)
            box.add(element.points[i]);
    }
    return box.rect();
}

bool Path::contains(Point point, FillRule rule) const
{
    int winding = 0;
    Point current;
    Point subpathStart;
    bool open = false;
    std::vector<Point> flattened;
    // Adds the edge back to the start that a fill implies. The flag makes sure it counts once per
    // subpath, whether a close, the next move or the end of the list finishes it.
    auto closeCurrent = [&] {
        if (open)
            winding += windingOfEdge(current, subpathStart, point);
        current = subpathStart;
        open = false;
    };
    for (const Element& element : m_elements) {
        switch (element.type) {
        case ElementType::MoveTo:
            closeCurrent();
            current = subpathStart = element.points[0];
            open = true;
            break;
        case ElementType::LineTo:
            winding += windingOfEdge(current, element.points[0], point);
            current = element.points[0];
            break;
        case ElementType::QuadCurveTo:
        case ElementType::CurveTo: {
            auto [c1, c2, end] = asCubic(element, current);
            flattened.clear();
            flattenCubic(current, c1, c2, end, flattened);
            // The last flattened point is the curve's exact end, so the walk leaves the loop at
            // the right position for the next element.
            for (Point next : flattened) {
                winding += windingOfEdge(current, next, point);
                current = next;
            }
            break;
        }
        case ElementType::Close:
            closeCurrent();
            break;
        }
    }
    closeCurrent();
    // Each crossing adds 1 or -1, so the sum is odd exactly when the number of crossings is. The
    // remainder can be -1, hence the comparison with 0. Inside two nested rectangles drawn the
    // same way the sum is 2: inside for NonZero, outside for EvenOdd.
    return rule == FillRule::EvenOdd ? (winding % 2) != 0 : winding != 0;
}

void Path::addToCairo(cairo_t* cr) const
{
    Point current;
    Point subpathStart;
    for (const Element& element : m_elements) {
        const auto& p = element.points;
        switch (element.type) {
        case ElementType::MoveTo:
            cairo_move_to(cr, p[0].x, p[0].y);
            current = subpathStart = p[0];
            break;
        case ElementType::LineTo:
            cairo_line_to(cr, p[0].x, p[0].y);
            current = p[0];
            break;
        case ElementType::QuadCurveTo: {
            // Cairo has no quadratic curves, and the conversion needs the segment's start; that is
            // why this walk tracks the current point.
            auto [c1, c2] = quadToCubic(current, p[0], p[1]);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p[1].x, p[1].y);
            current = p[1];
            break;
        }
        case ElementType::CurveTo:
            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            current = p[2];
            break;
        case ElementType::Close:
            cairo_close_path(cr);
            current = subpathStart;
            break;
        }
    }
}

// Gives a command letter followed by its coordinates for each element, all separated by single
// spaces, in the form "M x y L x y Z". An empty path gives an empty string, and quadratic curves
// keep their own letter.
std::string Path::toString() const
{
    using detail::formatNumber;
    std::string text;
    auto add = [&](const char* command, const Point* points, int count) {
        if (!text.empty())
            text += ' ';
        text += command;
        for (int i = 0; i < count; ++i)
            text.append(detail::concat({ " ", formatNumber(points[i].x), " ", formatNumber(points[i].y) }));
    };
    for (const Element& element : m_elements) {
        switch (element.type) {
        case ElementType::MoveTo:
            add("M", element.points.data(), 1);
            break;
        case ElementType::LineTo:
            add("L", element.points.data(), 1);
            break;
        case ElementType::QuadCurveTo:
            add("Q", element.points.data(), 2);
            break;
        case ElementType::CurveTo:
            add("C", element.points.data(), 3);
            break;
        case ElementType::Close:
            add("Z", nullptr, 0);
            break;
        }
    }
    return text;
}

} // namespace gfx
