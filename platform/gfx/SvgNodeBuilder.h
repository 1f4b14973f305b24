#pragma once

#include <optional>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/gfx/Size.h"
#include "platform/gfx/SvgNode.h"

namespace pugi {
class xml_node;
}

namespace gfx {

class SvgStyleSheet;

// Turns the elements of a parsed SVG into SvgNodes: resolves the style cascade (presentation attributes,
// then style sheet rules, then the style attribute, over what the parent passes down) and converts each
// basic shape to a Path. Used by SvgDocument while it parses.
class SvgNodeBuilder {
public:
    // Deeper nesting is refused rather than walked, so hostile files cannot exhaust the stack.
    static constexpr int maximumDepth = 256;

    enum class Axis {
        Horizontal,
        Vertical,
        Other,
    };

    // `viewport` resolves percentages, in the document's user units.
    SvgNodeBuilder(const SvgStyleSheet&, Size viewport);

    // The node of an element and its subtree; none when it draws nothing. Too deep a tree is an error.
    base::Expected<std::optional<SvgNode>> build(const pugi::xml_node&, const SvgStyle& inherited, int depth) const;

    // A length with an optional unit (px, pt, pc, in, cm, mm, em, ex, %) in user units.
    std::optional<double> parseLength(std::string_view, Axis) const;

private:
    SvgStyle computeStyle(
        const pugi::xml_node&, std::string_view element, const SvgStyle& inherited, bool& displayed) const;
    void buildShape(const pugi::xml_node&, std::string_view element, SvgNode&) const;

    const SvgStyleSheet& m_styleSheet;
    Size m_viewport;
};

// The element's name without an "svg:" prefix; empty for elements of other namespaces.
std::string_view svgElementName(const pugi::xml_node&);

} // namespace gfx
