#pragma once

#include <string_view>

#include "platform/base/Expected.h"
#include "platform/gfx/Path.h"

namespace gfx {

// Parses SVG path data (the "d" attribute): every command in absolute and relative form, implicit
// repeats, smooth curves and elliptical arcs (turned into cubic curves). Data in error is an error; when
// `partial` is given it receives the path up to the last complete segment before the error, which is
// what an SVG document draws for such data.
base::Expected<Path> parseSvgPathData(std::string_view data, Path* partial = nullptr);

// Adds the elliptical arc from the path's current point to `end` as cubic curves, as an SVG "A" command
// describes it (radii, x-axis rotation in degrees, large-arc and sweep flags). Radii too small to reach
// are scaled up; a zero radius gives a straight line; an arc to its own start adds nothing.
void addSvgArc(Path&, double rx, double ry, double xAxisRotationDegrees, bool largeArc, bool sweep, Point end);

} // namespace gfx
