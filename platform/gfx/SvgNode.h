#pragma once

#include <string>
#include <vector>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/SvgStyle.h"

namespace gfx {

// One drawn element of a parsed SVG document, as a plain value tree owned by its SvgDocument. Elements
// that draw nothing by themselves (definitions, gradients, clip paths, metadata, display:none) are left
// out, so the tree holds only what would be a layer on screen.
struct SvgNode {
    enum class Kind {
        // <svg>, <g>, <a>, <switch>: holds children.
        Group,
        // rect, circle, ellipse, line, polyline, polygon, path: has an outline.
        Shape,
        // image, text, use: drawn, but without an outline this tree knows.
        Other,
    };

    Kind kind { Kind::Group };
    std::string element;
    std::string id;
    // The name an editor gave the element ("data-name", else "inkscape:label"); empty when none.
    std::string name;
    // Maps this element's coordinates into its parent's (the "transform" attribute, and the placement of
    // a nested <svg>).
    AffineTransform transform;
    SvgStyle style;
    // Shapes: the outline in this element's coordinates; empty when the shape draws nothing (a zero
    // radius, say).
    Path path;
    // Other: the area it takes in this element's coordinates when it says so (image x/y/width/height);
    // null otherwise.
    Rect box { Rect::null() };
    std::vector<SvgNode> children;
};

} // namespace gfx
