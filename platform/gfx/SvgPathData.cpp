/*
 * Turns SVG path text into a Path one command at a time, against a small state: the current point,
 * the start of the subpath, and the last control point with its curve family. A pass of the loop
 * takes a new letter or reuses the previous command, reads its arguments, extends the path and
 * updates that state. Arcs go through addSvgArc, which takes its start from the path itself, so
 * the path's current point has to agree with the parser's before the call. Errors leave through
 * one lambda that also hands over what has been built so far.
 */
#include "platform/gfx/SvgPathData.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/SvgNumberScanner.h"

namespace gfx {

namespace {

    // Signed angle from u to v, between -pi and pi, from their cross and dot products. The lengths
    // cancel out in atan2, so the vectors need not be normalised; (1, 0) to (0, 1) gives pi/2.
    double vectorAngle(double ux, double uy, double vx, double vy)
    {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    }

    // Expects an upper-case letter. Zero is a valid answer, for a close, so an unknown letter is
    // told apart by -1.
    int argumentCount(char command)
    {
        switch (command) {
        case 'M':
        case 'L':
        case 'T':
            return 2;
        case 'H':
        case 'V':
            return 1;
        case 'S':
        case 'Q':
            return 4;
        case 'C':
            return 6;
        case 'A':
            return 7;
        case 'Z':
            return 0;
        default:
            return -1;
        }
    }

    base::Error pathError(size_t position, const std::string& what)
    {
        return base::makeError(base::ErrorCode::Parse, "path data at " + std::to_string(position) + ": " + what);
    }

} // namespace

void addSvgArc(Path& path, double rx, double ry, double xAxisRotationDegrees, bool largeArc, bool sweep, Point end)
{
    Point start = path.currentPoint().value_or(Point {});
    if (start == end)
        return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(end);
        return;
    }

    // Endpoint to centre parameterisation: work in the ellipse's own frame, where its axes are x and y.
    double phi = xAxisRotationDegrees * std::numbers::pi / 180;
    double cosPhi = std::cos(phi);
    double sinPhi = std::sin(phi);
    double dx = (start.x - end.x) / 2;
    double dy = (start.y - end.y) / 2;
    double x1 = cosPhi * dx + sinPhi * dy;
    double y1 = -sinPhi * dx + cosPhi * dy;

    // Above 1, the ellipse cannot span both points. From (0, 0) to (10, 0) with radii 1, x1 is -5
    // and lambda is 25, so the radii grow by 5 and the arc becomes a half circle centred on (5,
    // 0).
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        double grow = std::sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push the quotient just below zero when the radii barely reach, and the square
    // root would then give NaN. Two centres fit in general, and the sign of root picks one: from
    // (0, 0) to (10, 0) with radii 10, differing flags give (5, 8.66) and equal flags give (5,
    // -8.66).
    double root = denominator > 0 ? std::sqrt(std::max(0.0, numerator / denominator)) : 0;
    if (largeArc == sweep)
        root = -root;
    double cxPrime = root * rx * y1 / ry;
    double cyPrime = -root * ry * x1 / rx;
    double cx = cosPhi * cxPrime - sinPhi * cyPrime + (start.x + end.x) / 2;
    double cy = sinPhi * cxPrime + cosPhi * cyPrime + (start.y + end.y) / 2;

    double theta = vectorAngle(1, 0, (x1 - cxPrime) / rx, (y1 - cyPrime) / ry);
    double delta = vectorAngle((x1 - cxPrime) / rx, (y1 - cyPrime) / ry, (-x1 - cxPrime) / rx, (-y1 - cyPrime) / ry);
    // The angle found is the shorter way round, while the sweep flag fixes the direction. With
    // sweep set, a delta of -90 degrees becomes 270.
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;

    // Quarter turns at most per curve keep the cubic within a fraction of a pixel of the ellipse.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / segments;
    // Handle length for a cubic that follows step radians of a unit circle, about 0.552 for a
    // quarter turn. It takes the sign of step, so the handles also point the right way on a
    // backward arc.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    // Works relative to the centre, so callers add it for points but not for tangents. The scale
    // applies to the derivative only.
    auto pointAt = [&](double angle, double scale, bool derivative) {
        double ex = derivative ? -rx * std::sin(angle) * scale : rx * std::cos(angle);
        double ey = derivative ? ry * std::cos(angle) * scale : ry * std::sin(angle);
        return Point { cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey };
    };
    double angle = theta;
    for (int i = 0; i < segments; ++i) {
        double next = angle + step;
        Point p0 = pointAt(angle, 1, false) + Point { cx, cy };
        Point p3 = pointAt(next, 1, false) + Point { cx, cy };
        Point c1 = p0 + pointAt(angle, k, true);
        Point c2 = p3 - pointAt(next, k, true);
        // Land exactly on the requested end point, whatever rounding the trigonometry left.
        path.curveTo(c1, c2, i == segments - 1 ? end : p3);
        angle = next;
    }
}

base::Expected<Path> parseSvgPathData(std::string_view data, Path* partial)
{
    Path path;
    SvgNumberScanner scanner(data);
    char command = '\0';
    bool relative = false;
    Point current;
    Point subpathStart;
    // The reflected control point of S and T follows only a curve of the same family.
    Point lastControl;
    char lastFamily = '\0';

    // Arguments are read in full before the path is touched, so a command that fails halfway adds
    // nothing to the partial result.
    auto finish = [&](base::Error error) -> base::Expected<Path> {
        if (partial)
            *partial = path;
        return error;
    };

    scanner.skipWhitespace();
    if (scanner.atEnd()) {
        if (partial)
            *partial = path;
        return path;
    }
    while (true) {
        scanner.skipWhitespace();
        if (scanner.atEnd())
            break;
        char c = scanner.peek();
        if (std::isalpha(static_cast<unsigned char>(c))) {
            char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (argumentCount(upper) < 0)
                return finish(pathError(scanner.position(), std::string("unknown command '") + c + "'"));
            if (command == '\0' && upper != 'M')
                return finish(pathError(scanner.position(), "path data must begin with a move"));
            command = upper;
            relative = c != upper;
            scanner.advance();
            scanner.skipWhitespace();
        } else if (command == '\0') {
            return finish(pathError(scanner.position(), "path data must begin with a move"));
        } else if (command == 'Z' || !scanner.startsNumber()) {
            return finish(pathError(scanner.position(), std::string("unexpected '") + c + "'"));
        }
        // Otherwise the previous command repeats with a new set of arguments.

        int count = argumentCount(command);
        double args[7] = {};
        bool flags[2] = {};
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                scanner.skipCommaWhitespace();
            // SVG lets a flag touch what follows it: in "A5 5 0 0110 10" the text "0110" is the
            // flags 0 and 1 and then x = 10. Reading it as a number would swallow all three.
            if (command == 'A' && (i == 3 || i == 4)) {
                auto flag = scanner.readFlag();
                if (!flag)
                    return finish(pathError(scanner.position(), "arc flag must be 0 or 1"));
                flags[i - 3] = *flag;
                continue;
            }
            auto number = scanner.readNumber();
            if (!number)
                return finish(pathError(scanner.position(),
                    std::string("command '") + command + "' needs " + std::to_string(count) + " numbers"));
            args[i] = *number;
        }

        // Fixed before current moves, so both controls and the end of a relative curve are
        // measured from where the segment started.
        Point base = relative ? current : Point {};
        auto pointArg = [&](int i) { return Point { args[i] + base.x, args[i + 1] + base.y }; };
        // A smooth curve's first control mirrors the last control of a preceding curve of its family, else it
        // is the current point.
        auto mirroredControl
            = [&](char ofFamily) { return lastFamily == ofFamily ? current * 2 - lastControl : current; };
        char family = '\0';
        switch (command) {
        case 'M':
            // The current point starts at the origin, so a leading "m" acts as "M". The relative
            // flag stays set for the lines that follow: "m10 10 5 0" draws to (15, 10).
            current = pointArg(0);
            subpathStart = current;
            path.moveTo(current);
            // Further pairs after a move are lines.
            command = 'L';
            break;
        case 'L':
            current = pointArg(0);
            path.lineTo(current);
            break;
        case 'H':
            current.x = args[0] + (relative ? current.x : 0);
            path.lineTo(current);
            break;
        case 'V':
            current.y = args[0] + (relative ? current.y : 0);
            path.lineTo(current);
            break;
        case 'C':
        case 'S': {
            // S omits the first control, so its second control comes first in the arguments, two
            // places earlier than in C.
            int at = command == 'S' ? 0 : 2;
            Point c1 = command == 'S' ? mirroredControl('C') : pointArg(0);
            Point c2 = pointArg(at);
            current = pointArg(at + 2);
            path.curveTo(c1, c2, current);
            lastControl = c2;
            family = 'C';
            break;
        }
        case 'Q':
        case 'T': {
            Point control = command == 'T' ? mirroredControl('Q') : pointArg(0);
            current = pointArg(command == 'T' ? 0 : 2);
            path.quadCurveTo(control, current);
            // For T this stores the mirrored point, which lets a run of T commands keep reflecting
            // from one to the next.
            lastControl = control;
            family = 'Q';
            break;
        }
        case 'A': {
            Point end = pointArg(5);
            // addSvgArc would start from the origin if the path had no current point, so the
            // parser's own position is put there first.
            if (!path.currentPoint())
                path.moveTo(current);
            addSvgArc(path, args[0], args[1], args[2], flags[0], flags[1], end);
            current = end;
            break;
        }
        case 'Z':
            path.closeSubpath();
            current = subpathStart;
            break;
        }
        // Commands other than curves leave the family empty, which stops a later S or T from
        // mirroring an outdated control.
        lastFamily = family;
        scanner.skipCommaWhitespace();
    }
    if (partial)
        *partial = path;
    return path;
}

} // namespace gfx
