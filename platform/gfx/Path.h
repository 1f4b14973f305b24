#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Rect.h"

namespace gfx {

// How the inside of a path is decided: by a non-zero winding number, or by an odd number of crossings.
enum class FillRule {
    NonZero,
    EvenOdd,
};

enum class ArcDirection {
    // Growing angles: clockwise on a y-down screen.
    Clockwise,
    CounterClockwise,
};

// Which corners of a rectangle are rounded.
enum class RectCorner : unsigned {
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
    All = 15,
};
constexpr RectCorner operator|(RectCorner a, RectCorner b)
{
    return RectCorner(unsigned(a) | unsigned(b));
}
constexpr bool hasCorner(RectCorner set, RectCorner corner)
{
    return (unsigned(set) & unsigned(corner)) != 0;
}

// A vector path of subpaths made of lines and Bézier curves (arcs become cubic curves), in y-down user
// space. A plain value: copying copies the elements. Closed shapes (rectangles, rounded rectangles,
// ellipses) start at their top-left (ellipses at their right-most point) and run clockwise on screen.
class Path {
public:
    enum class ElementType {
        MoveTo,
        LineTo,
        QuadCurveTo,
        CurveTo,
        Close,
    };
    // MoveTo/LineTo use points[0]; QuadCurveTo: control, end; CurveTo: control 1, control 2, end.
    struct Element {
        ElementType type;
        std::array<Point, 3> points {};

        bool operator==(const Element&) const = default;
    };

    Path() = default;

    static Path rect(Rect);
    static Path ellipseIn(Rect);
    // The radius is clamped to half the shorter side.
    static Path roundedRect(Rect, double cornerRadius);
    // Elliptical corners with radii (width, height), only at the given corners; each radius is clamped to
    // half the rectangle's width or height.
    static Path roundedRect(Rect, RectCorner corners, Size cornerRadii);

    bool operator==(const Path&) const = default;

    void moveTo(Point);
    // Without a current point, a line only moves to its end and a curve starts at its first control point.
    void lineTo(Point);
    void quadCurveTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    // Angles in radians from the +x axis, growing towards +y (clockwise on screen). Adds a line from the
    // current point to the arc's start when there is a current point, else starts a subpath there. A sweep
    // of more than a full turn keeps one turn plus the remainder, so the arc ends at its end angle.
    void addArc(Point center, double radius, double startAngle, double endAngle, ArcDirection);
    void closeSubpath();

    void addRect(Rect);
    void addEllipseIn(Rect);
    void addPath(const Path&);
    void addPath(const Path&, const AffineTransform&);

    void transform(const AffineTransform&);
    [[nodiscard]] Path transformed(const AffineTransform&) const;

    bool isEmpty() const { return m_elements.empty(); }
    std::optional<Point> currentPoint() const { return m_currentPoint; }
    const std::vector<Element>& elements() const { return m_elements; }

    // The tight box of the drawn outline (curve extrema, not control points); null for an empty path.
    Rect bounds() const;
    // The box of every point including curve control points; null for an empty path.
    Rect controlPointBounds() const;
    // Open subpaths count as closed, as a fill would close them.
    bool contains(Point, FillRule = FillRule::NonZero) const;

    // Appends the elements to the current path of a Cairo context (in its user space).
    void addToCairo(cairo_t*) const;

    std::string toString() const;

private:
    // Makes sure a drawing element has a subpath to extend; false when there was no current point and
    // `start` became one.
    bool beginSegment(Point start);
    void appendArcSegments(Point center, double radiusX, double radiusY, double startAngle, double sweep);

    std::vector<Element> m_elements;
    std::optional<Point> m_currentPoint;
    std::optional<Point> m_subpathStart;
};

} // namespace gfx
