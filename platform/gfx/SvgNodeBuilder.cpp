/*
 * Builds one SvgNode per drawn element by walking a pugixml tree from the top down. build() names
 * and sorts the element, settles its style, derives its transform and, for a shape, its outline,
 * then recurses into the children of a group and hands them the style just computed. That style
 * must therefore be finished before the descent. Lengths pass through parseLength, which has to
 * know the axis because percentages are taken from the viewport. Unreadable values fall back
 * quietly; too deep a tree is the one error build() itself raises, and it ends the whole walk.
 */
#include "platform/gfx/SvgNodeBuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "platform/base/Strings.h"
#include "platform/gfx/SvgColor.h"
#include "platform/gfx/SvgNumberScanner.h"
#include "platform/gfx/SvgPathData.h"
#include "platform/gfx/SvgStyleSheet.h"
#include "platform/gfx/SvgTransform.h"
#include "platform/gfx/SvgViewBox.h"

namespace gfx {

namespace {

    // Only these names are read as plain attributes of an element. Style sheet rules and the style
    // attribute are not filtered by this list, so a new property needs a branch in computeStyle
    // and, to work as an attribute too, an entry here.
    constexpr std::array kPresentationAttributes {
        "fill",
        "stroke",
        "stroke-width",
        "fill-opacity",
        "stroke-opacity",
        "opacity",
        "fill-rule",
        "display",
        "visibility",
        "color",
    };

    // A number or a percentage, clamped to 0..1.
    std::optional<double> parseOpacity(std::string_view text)
    {
        // "50%" gives 0.5 and "1.7" gives 1. Trailing text, as in "0.5x", makes the whole value
        // invalid and leaves the fallback to the caller.
        SvgNumberScanner scanner(SvgNumberScanner::trim(text));
        auto number = scanner.readNumber();
        if (!number)
            return std::nullopt;
        double value = scanner.consume('%') ? *number / 100 : *number;
        if (!scanner.atEnd())
            return std::nullopt;
        return std::clamp(value, 0.0, 1.0);
    }

    // Leaves `paint` as it was when the value is not a paint, as CSS ignores invalid declarations.
    void applyPaint(SvgPaint& paint, std::string_view text, Color currentColor)
    {
        text = SvgNumberScanner::trim(text);
        // Keywords are matched on a lowercased copy, while the reference below is cut from the
        // original text because ids are case-sensitive.
        std::string lower = base::asciiLowercased(text);
        if (lower == "none") {
            paint = SvgPaint::none();
        } else if (lower == "currentcolor") {
            paint = SvgPaint::solid(currentColor);
        } else if (lower.starts_with("url(")) {
            size_t close = text.find(')');
            if (close == std::string_view::npos)
                return;
            // The text starts with four characters that hold no ')', so `close` is at least 4 and
            // the subtraction cannot wrap. In "url(#a)" it is 6, which leaves the two characters
            // "#a".
            std::string_view reference = SvgNumberScanner::trim(text.substr(4, close - 4));
            // Quotes come off before the '#', which sits inside them in url("#a"). The length test
            // keeps a lone quote character from making size() - 2 wrap.
            if (!reference.empty() && (reference.front() == '"' || reference.front() == '\'') && reference.size() >= 2)
                reference = reference.substr(1, reference.size() - 2);
            if (reference.starts_with("#"))
                reference.remove_prefix(1);
            SvgPaint result { SvgPaint::Kind::Reference, Color(0, 0, 0), std::string(reference) };
            // What follows the bracket is tried as a fallback colour; without a valid one the
            // reference keeps black.
            if (auto fallback = parseSvgColor(text.substr(close + 1)))
                result.color = *fallback;
            paint = result;
        } else if (auto color = parseSvgColor(text)) {
            paint = SvgPaint::solid(*color);
        }
    }

    // A missing or unreadable length counts as 0, so a circle without cx is centred on x = 0 and
    // one without r has no outline.
    double numberAttribute(
        const SvgNodeBuilder& builder, const pugi::xml_node& node, const char* name, SvgNodeBuilder::Axis axis)
    {
        return builder.parseLength(node.attribute(name).as_string(), axis).value_or(0);
    }

} // namespace

// "svg:rect" gives "rect", while "x:rect" gives an empty name that matches no kind in build(), so
// that element is dropped with its subtree. The result points into the node's own name and must
// not outlive it.
std::string_view svgElementName(const pugi::xml_node& node)
{
    std::string_view name = node.name();
    size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return name;
    return name.substr(0, colon) == "svg" ? name.substr(colon + 1) : std::string_view {};
}

// The style sheet is held by reference and has to outlive the builder.
SvgNodeBuilder::SvgNodeBuilder(const SvgStyleSheet& styleSheet, Size viewport)
    : m_styleSheet(styleSheet)
    , m_viewport(viewport)
{
}

std::optional<double> SvgNodeBuilder::parseLength(std::string_view text, Axis axis) const
{
    SvgNumberScanner scanner(SvgNumberScanner::trim(text));
    auto number = scanner.readNumber();
    if (!number)
        return std::nullopt;
    // Everything after the number is the unit: "12pt" gives 12 * 96 / 72 = 16, but "5 px" gives
    // none because the inner space becomes part of the unit.
    std::string unit;
    while (!scanner.atEnd()) {
        unit += static_cast<char>(std::tolower(static_cast<unsigned char>(scanner.peek())));
        scanner.advance();
    }
    double value = *number;
    // 96 user units to the inch, and 16 to the em of the default font size.
    if (unit.empty() || unit == "px")
        return value;
    if (unit == "pt")
        return value * 96 / 72;
    if (unit == "pc")
        return value * 16;
    if (unit == "in")
        return value * 96;
    if (unit == "cm")
        return value * 96 / 2.54;
    if (unit == "mm")
        return value * 96 / 25.4;
    if (unit == "em")
        return value * 16;
    if (unit == "ex")
        return value * 8;
    if (unit == "%") {
        // Lengths tied to neither axis use the diagonal divided by the square root of 2. In a 300
        // by 400 viewport that is 500 / 1.414, about 353.6, so a radius of 10% is about 35.4.
        double reference = axis == Axis::Horizontal ? m_viewport.width
            : axis == Axis::Vertical                ? m_viewport.height
                                                    : std::hypot(m_viewport.width, m_viewport.height) / std::sqrt(2.0);
        return value / 100 * reference;
    }
    return std::nullopt;
}

SvgStyle SvgNodeBuilder::computeStyle(
    const pugi::xml_node& node, std::string_view element, const SvgStyle& inherited, bool& displayed) const
{
    // Keying by name turns the cascade into a matter of write order, as each later source
    // overwrites the earlier one. With a red fill attribute, a rule saying blue and a style
    // attribute saying green, only green is left to apply. Reordering these steps would change
    // which source wins.
    std::map<std::string, std::string> properties;
    for (const char* name : kPresentationAttributes) {
        if (pugi::xml_attribute attribute = node.attribute(name))
            properties[name] = attribute.value();
    }
    if (!m_styleSheet.isEmpty()) {
        for (auto& [name, value] :
            m_styleSheet.declarationsFor(element, node.attribute("id").value(), node.attribute("class").value()))
            properties[name] = value;
    }
    for (auto& [name, value] : SvgStyleSheet::parseDeclarations(node.attribute("style").value()))
        properties[name] = value;

    // Starting from the parent's style is what makes inheritance work: a fill that is absent,
    // invalid or "inherit" keeps the parent's value. Opacity does not inherit in CSS, so it
    // restarts at 1; otherwise the children of a group at 0.5 would get 0.5 of their own as well.
    SvgStyle style = inherited;
    style.opacity = 1;
    displayed = true;
    // "color" first: fill and stroke of the same element may refer to it.
    if (auto found = properties.find("color"); found != properties.end()) {
        if (auto color = parseSvgColor(found->second))
            style.currentColor = *color;
    }
    // The map runs in name order, which does no harm because no branch here depends on the result
    // of another. The currentColor keyword becomes a fixed colour at this point, so descendants
    // inherit that colour and not the keyword.
    for (auto& [name, rawValue] : properties) {
        std::string_view value = SvgNumberScanner::trim(rawValue);
        if (value == "inherit")
            continue;
        if (name == "fill") {
            applyPaint(style.fill, value, style.currentColor);
        } else if (name == "stroke") {
            applyPaint(style.stroke, value, style.currentColor);
        } else if (name == "stroke-width") {
            if (auto width = parseLength(value, Axis::Other); width && *width >= 0)
                style.strokeWidth = *width;
        } else if (name == "fill-opacity") {
            style.fillOpacity = parseOpacity(value).value_or(style.fillOpacity);
        } else if (name == "stroke-opacity") {
            style.strokeOpacity = parseOpacity(value).value_or(style.strokeOpacity);
        } else if (name == "opacity") {
            style.opacity = parseOpacity(value).value_or(1);
        } else if (name == "fill-rule") {
            if (value == "evenodd")
                style.fillRule = FillRule::EvenOdd;
            else if (value == "nonzero")
                style.fillRule = FillRule::NonZero;
        } else if (name == "visibility") {
            // A hidden element is still built, since a descendant may make itself visible again. A
            // display of "none" instead makes build() drop the element with its whole subtree.
            if (value == "hidden" || value == "collapse")
                style.visible = false;
            else if (value == "visible")
                style.visible = true;
        } else if (name == "display") {
            displayed = value != "none";
        }
    }
    return style;
}

void SvgNodeBuilder::buildShape(const pugi::xml_node& node, std::string_view element, SvgNode& shape) const
{
    auto length = [&](const char* name, Axis axis) { return numberAttribute(*this, node, name, axis); };
    if (element == "rect") {
        Rect rect(length("x", Axis::Horizontal), length("y", Axis::Vertical), length("width", Axis::Horizontal),
            length("height", Axis::Vertical));
        if (rect.size.width <= 0 || rect.size.height <= 0)
            return;
        auto rx = parseLength(node.attribute("rx").as_string(), Axis::Horizontal);
        auto ry = parseLength(node.attribute("ry").as_string(), Axis::Vertical);
        // A negative radius counts as not given, so rx = -3 with ry = 4 rounds by 4 on both axes.
        // Zero does count as given: rx = 0 with ry = 4 leaves square corners, because both radii
        // must be positive.
        if (rx && *rx < 0)
            rx.reset();
        if (ry && *ry < 0)
            ry.reset();
        // One radius given stands for both.
        double radiusX = rx.value_or(ry.value_or(0));
        double radiusY = ry.value_or(rx.value_or(0));
        shape.path = radiusX > 0 && radiusY > 0 ? Path::roundedRect(rect, RectCorner::All, { radiusX, radiusY })
                                                : Path::rect(rect);
    } else if (element == "circle") {
        double r = length("r", Axis::Other);
        if (r > 0)
            shape.path = Path::ellipseIn(
                { length("cx", Axis::Horizontal) - r, length("cy", Axis::Vertical) - r, 2 * r, 2 * r });
    } else if (element == "ellipse") {
        double rx = length("rx", Axis::Horizontal);
        double ry = length("ry", Axis::Vertical);
        if (rx > 0 && ry > 0)
            shape.path = Path::ellipseIn(
                { length("cx", Axis::Horizontal) - rx, length("cy", Axis::Vertical) - ry, 2 * rx, 2 * ry });
    } else if (element == "line") {
        shape.path.moveTo({ length("x1", Axis::Horizontal), length("y1", Axis::Vertical) });
        shape.path.lineTo({ length("x2", Axis::Horizontal), length("y2", Axis::Vertical) });
    } else if (element == "polyline" || element == "polygon") {
        // Pairs up to the first error are drawn, and an odd number out is dropped.
        SvgNumberScanner scanner(node.attribute("points").value());
        scanner.skipWhitespace();
        while (!scanner.atEnd()) {
            auto x = scanner.readNumber();
            scanner.skipCommaWhitespace();
            // Reading y only after a good x lets one test end the loop for either failure. The
            // points "0,0 10,0 7" give two vertices, as the 7 finds no partner.
            auto y = x ? scanner.readNumber() : std::nullopt;
            if (!x || !y)
                break;
            if (shape.path.isEmpty())
                shape.path.moveTo({ *x, *y });
            else
                shape.path.lineTo({ *x, *y });
            scanner.skipCommaWhitespace();
        }
        if (element == "polygon")
            shape.path.closeSubpath();
    } else if (element == "path") {
        // On a syntax error the outline is whatever the parser left in `partial`, so a faulty path
        // neither fails the document nor removes the node.
        Path partial;
        auto parsed = parseSvgPathData(node.attribute("d").value(), &partial);
        shape.path = parsed.hasValue() ? std::move(parsed).value() : std::move(partial);
    }
}

base::Expected<std::optional<SvgNode>> SvgNodeBuilder::build(
    const pugi::xml_node& node, const SvgStyle& inherited, int depth) const
{
    // Depth 256 is still built and 257 is an error. Only groups are descended into, so nesting
    // inside other elements does not count.
    if (depth > maximumDepth)
        return base::makeError(
            base::ErrorCode::TooLarge, "SVG elements nest deeper than " + std::to_string(maximumDepth));
    if (node.type() != pugi::node_element)
        return std::optional<SvgNode> {};
    std::string_view element = svgElementName(node);
    static constexpr std::string_view groups[] = { "svg", "g", "a", "switch" };
    static constexpr std::string_view shapes[] = { "rect", "circle", "ellipse", "line", "polyline", "polygon", "path" };
    static constexpr std::string_view others[] = { "image", "text", "use" };
    auto isOneOf
        = [&](const auto& list) { return std::find(std::begin(list), std::end(list), element) != std::end(list); };

    SvgNode result;
    // An unknown element yields none rather than an error, and its children are not visited, which
    // keeps shapes inside definitions out of the tree.
    if (isOneOf(groups))
        result.kind = SvgNode::Kind::Group;
    else if (isOneOf(shapes))
        result.kind = SvgNode::Kind::Shape;
    else if (isOneOf(others))
        result.kind = SvgNode::Kind::Other;
    else
        return std::optional<SvgNode> {};

    bool displayed = true;
    result.style = computeStyle(node, element, inherited, displayed);
    if (!displayed)
        return std::optional<SvgNode> {};
    result.element = std::string(element);
    result.id = node.attribute("id").value();
    result.name = node.attribute("data-name").value();
    if (result.name.empty())
        result.name = node.attribute("inkscape:label").value();
    // A transform that does not parse is ignored, as CSS ignores an invalid value.
    if (pugi::xml_attribute transform = node.attribute("transform"))
        result.transform = parseSvgTransform(transform.value()).valueOr(AffineTransform {});

    // An svg element at depth 0 is left alone here, as SvgDocument::documentTransform() maps the
    // root's viewBox. For a nested one, a missing width or height means 100% of the viewport and
    // an unreadable one means 0.
    if (element == "svg" && depth > 0) {
        // A nested viewport: its viewBox maps onto its own width and height, placed at x, y.
        Size size(parseLength(node.attribute("width").as_string("100%"), Axis::Horizontal).value_or(0),
            parseLength(node.attribute("height").as_string("100%"), Axis::Vertical).value_or(0));
        AffineTransform placement = AffineTransform::makeTranslation(
            numberAttribute(*this, node, "x", Axis::Horizontal), numberAttribute(*this, node, "y", Axis::Vertical));
        if (auto viewBox = parseSvgViewBox(node.attribute("viewBox").value()))
            placement = svgViewBoxTransform(*viewBox, size, node.attribute("preserveAspectRatio").value())
                            .concatenating(placement);
        // The order matters: first the viewBox fit, then the x and y offset, then the element's
        // own transform attribute, which so acts on the viewport as already placed.
        result.transform = placement.concatenating(result.transform);
    }

    if (result.kind == SvgNode::Kind::Shape)
        buildShape(node, element, result);
    // Text and use keep the null box, since their extent is not worked out here.
    if (element == "image") {
        result.box = { numberAttribute(*this, node, "x", Axis::Horizontal),
            numberAttribute(*this, node, "y", Axis::Vertical), numberAttribute(*this, node, "width", Axis::Horizontal),
            numberAttribute(*this, node, "height", Axis::Vertical) };
    }
    if (result.kind == SvgNode::Kind::Group) {
        for (pugi::xml_node child : node.children()) {
            // An error anywhere below leaves through every level at once, while a child that draws
            // nothing is just skipped. Children keep document order.
            ASSIGN_OR_RETURN(std::optional<SvgNode> built, build(child, result.style, depth + 1));
            if (built)
                result.children.push_back(std::move(*built));
        }
    }
    return std::optional<SvgNode>(std::move(result));
}

} // namespace gfx
