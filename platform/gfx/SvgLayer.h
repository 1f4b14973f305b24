#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/SvgNode.h"
#include "platform/gfx/SvgStyle.h"

namespace gfx {

// An SVG document at its current size as a tree of layers: each layer has a frame in its parent layer's
// coordinates, and a shape layer has its outline in its own coordinates (origin at the frame's origin),
// as a shape layer of the UI would hold it. A plain value: copying a layer copies its whole subtree.
struct SvgLayer {
    SvgNode::Kind kind { SvgNode::Kind::Group };
    std::string element;
    std::string id;
    std::string name;
    // The root layer's frame is the document's size at the origin. A group's frame holds its sublayers'
    // frames; a shape's is the box of its outline; an empty one is a zero rectangle.
    Rect frame;
    Path path;
    // The stroke width is in document pixels.
    SvgStyle style;
    std::vector<SvgLayer> sublayers;

    Rect bounds() const { return { 0, 0, frame.width(), frame.height() }; }
};

} // namespace gfx
