/*
 * Parses SVG text into a tree of nodes with a natural size, and turns that tree into layers on
 * request. Parsing refuses entity declarations, loads the XML, gathers the style sheets, settles
 * the size and only then builds the nodes, since the builder needs both the rules and the size.
 * The layer tree is made in two passes: the first places every frame in document coordinates, the
 * second makes each relative to its parent. Setting a new size changes only the transform used for
 * layers, so the nodes are not built again.
 */
#include "platform/gfx/SvgDocument.h"

#include <cmath>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/gfx/SvgNodeBuilder.h"
#include "platform/gfx/SvgStyleSheet.h"
#include "platform/gfx/SvgViewBox.h"
#include "platform/gfx/detail/XmlEntities.h"

namespace gfx {

namespace {

    // Gathers the rules of every <style> element, wherever it is nested, in document order. The
    // order matters because in CSS the later of two equally specific rules wins.
    SvgStyleSheet collectStyleSheets(const pugi::xml_node& root)
    {
        SvgStyleSheet sheet;
        // An explicit stack: a hostile file may nest far deeper than the call stack allows.
        std::vector<pugi::xml_node> pending { root };
        while (!pending.empty()) {
            pugi::xml_node node = pending.back();
            pending.pop_back();
            if (svgElementName(node) == "style") {
                std::string css;
                for (pugi::xml_node text : node.children()) {
                    // Text and CDATA pieces are joined before parsing, so a rule split between
                    // them is still read whole.
                    if (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
                        css += text.value();
                }
                sheet.addRules(css);
                continue;
            }
            // Pushed last to first, so that the first child is popped first: children a, b, c are
            // pushed as c, b, a.
            for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
                if (child.type() == pugi::node_element)
                    pending.push_back(child);
            }
        }
        return sheet;
    }

    // Searches depth first, a node before its children, so the first in document order wins when
    // an id occurs twice.
    const SvgNode* findNode(const SvgNode& node, std::string_view id)
    {
        if (node.id == id)
            return &node;
        for (const SvgNode& child : node.children) {
            if (const SvgNode* found = findNode(child, id))
                return found;
        }
        return nullptr;
    }

    // Builds a layer with its frame in document coordinates; null frames mark layers that cover nothing.
    SvgLayer makeLayer(const SvgNode& node, const AffineTransform& parentToDocument)
    {
        // The node's own transform applies first, then those of its ancestors.
        AffineTransform toDocument = node.transform.concatenating(parentToDocument);
        SvgLayer layer;
        layer.kind = node.kind;
        layer.element = node.element;
        layer.id = node.id;
        layer.name = node.name;
        layer.style = node.style;
        // A width has no direction, so it is scaled by the square root of the area scale: under a
        // scale of 2 by 8 the determinant is 16 and a width of 3 becomes 12.
        layer.style.strokeWidth *= std::sqrt(std::abs(toDocument.determinant()));
        layer.frame = Rect::null();

        switch (node.kind) {
        case SvgNode::Kind::Shape:
            if (!node.path.isEmpty()) {
                layer.path = node.path.transformed(toDocument);
                layer.frame = layer.path.bounds();
                // Moves the path to start at its layer's origin. A path from (10, 20) to (30, 50)
                // gets a frame at (10, 20) of 20 by 30 and then runs from (0, 0) to (20, 30).
                layer.path.transform(AffineTransform::makeTranslation(-layer.frame.origin.x, -layer.frame.origin.y));
            }
            break;
        case SvgNode::Kind::Other:
            if (!node.box.isNull())
                layer.frame = node.box.applying(toDocument);
            break;
        case SvgNode::Kind::Group:
            for (const SvgNode& child : node.children) {
                layer.sublayers.push_back(makeLayer(child, toDocument));
                // The union works only because the children's frames are still in document
                // coordinates here.
                layer.frame = layer.frame.unionWith(layer.sublayers.back().frame);
            }
            break;
        }
        return layer;
    }

    // Turns the document-space frames below `layer` into frames relative to their parent's origin.
    void makeFramesRelative(SvgLayer& layer)
    {
        for (SvgLayer& sublayer : layer.sublayers) {
            // Goes down first, while this sublayer's frame still has its document origin, which
            // its own children are offset by.
            makeFramesRelative(sublayer);
            if (sublayer.frame.isNull())
                sublayer.frame = Rect::zero();
            else
                sublayer.frame = sublayer.frame.offsetBy(-layer.frame.origin.x, -layer.frame.origin.y);
        }
    }

    bool isPercentage(std::string_view text)
    {
        return text.find('%') != std::string_view::npos;
    }

} // namespace

base::Expected<Ref<SvgDocument>> SvgDocument::parse(std::span<const uint8_t> utf8)
{
    return parse(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

base::Expected<Ref<SvgDocument>> SvgDocument::parse(std::string_view text)
{
    // Refused here as in rendering, so a document either works on both paths or on neither.
    if (auto refused = detail::refuseEntityDeclarations(text); !refused.hasValue())
        return base::makeError(refused.error().code, "SVG refused: " + refused.error().message);
    pugi::xml_document xml;
    // pugixml parses a copy of the buffer, so the caller's text is left as it was.
    pugi::xml_parse_result parsed = xml.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return base::makeError(base::ErrorCode::Parse,
            std::string("SVG is not well-formed XML (") + parsed.description() + " at " + std::to_string(parsed.offset)
                + ")");
    pugi::xml_node root = xml.document_element();
    if (svgElementName(root) != "svg")
        return base::makeError(base::ErrorCode::Parse, "the root element is not <svg>");

    std::optional<Rect> viewBox = parseSvgViewBox(root.attribute("viewBox").value());
    SvgStyleSheet styleSheet = collectStyleSheets(root);

    // Percentages in the root's own width and height need an outer viewport; like a missing value, they
    // fall back to the viewBox.
    SvgNodeBuilder sizeReader(styleSheet, {});
    auto readSide = [&](const char* name, SvgNodeBuilder::Axis axis) -> std::optional<double> {
        pugi::xml_attribute attribute = root.attribute(name);
        // A percentage counts as missing, so width="100%" falls back to the viewBox as if it were
        // not there.
        if (!attribute || isPercentage(attribute.value()))
            return std::nullopt;
        return sizeReader.parseLength(attribute.value(), axis);
    };
    std::optional<double> width = readSide("width", SvgNodeBuilder::Axis::Horizontal);
    std::optional<double> height = readSide("height", SvgNodeBuilder::Axis::Vertical);
    if (viewBox) {
        // With a viewBox of 200 by 100 the aspect is 0.5, so a width of 50 alone gives a height of
        // 25, and a height of 25 alone a width of 50.
        double aspect = viewBox->size.height / viewBox->size.width;
        if (width && !height)
            height = *width * aspect;
        else if (height && !width)
            width = *height / aspect;
        else if (!width && !height) {
            width = viewBox->size.width;
            height = viewBox->size.height;
        }
    }
    if (!width || !height)
        return base::makeError(base::ErrorCode::Parse, "SVG has neither a width and height nor a viewBox");
    Size naturalSize(*width, *height);
    // Written as a negated test so that NaN is refused along with zero and negative sides. Later
    // divisions by the natural size rely on this.
    if (!(naturalSize.width > 0 && naturalSize.height > 0))
        return base::makeError(base::ErrorCode::Parse, "SVG size " + naturalSize.toString() + " has no area");
    if (naturalSize.width > maximumSide || naturalSize.height > maximumSide
        || !std::isfinite(naturalSize.width * naturalSize.height))
        return base::makeError(base::ErrorCode::TooLarge, "SVG size " + naturalSize.toString() + " is too large");

    // Content is laid out in viewBox units when there is a viewBox, and otherwise in those of the
    // natural size.
    SvgNodeBuilder builder(styleSheet, viewBox ? viewBox->size : naturalSize);
    ASSIGN_OR_RETURN(std::optional<SvgNode> tree, builder.build(root, SvgStyle {}, 0));
    if (!tree)
        return base::makeError(base::ErrorCode::Parse, "the <svg> element is not displayed");
    return base::makeRef<SvgDocument>(base::PassKey<SvgDocument>(), std::move(*tree), naturalSize, viewBox,
        root.attribute("preserveAspectRatio").value());
}

SvgDocument::SvgDocument(base::PassKey<SvgDocument>, SvgNode root, Size naturalSize, std::optional<Rect> viewBox,
    std::string preserveAspectRatio)
    : m_root(std::move(root))
    , m_naturalSize(naturalSize)
    , m_size(naturalSize)
    , m_viewBox(viewBox)
    , m_preserveAspectRatio(std::move(preserveAspectRatio))
{
}

void SvgDocument::setSize(Size size)
{
    // A size that is zero, negative, NaN or infinite is ignored and the previous one stays.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    m_size = size;
}

const SvgNode* SvgDocument::findById(std::string_view id) const
{
    // Otherwise an empty id would match the first node that has none.
    if (id.empty())
        return nullptr;
    return findNode(m_root, id);
}

AffineTransform SvgDocument::documentTransform() const
{
    // Without a viewBox the content is already in natural-size units, so only the scale below
    // applies.
    AffineTransform toNatural
        = m_viewBox ? svgViewBoxTransform(*m_viewBox, m_naturalSize, m_preserveAspectRatio) : AffineTransform {};
    // A viewBox of 100 by 100 with a natural size of 200 by 200, set to 400 by 400, is scaled by 2
    // and then by 2 again.
    return toNatural.concatenating(
        AffineTransform::makeScale(m_size.width / m_naturalSize.width, m_size.height / m_naturalSize.height));
}

SvgLayer SvgDocument::layerTree() const
{
    SvgLayer root = makeLayer(m_root, documentTransform());
    // The root layer is the document's own viewport, whatever its content covers.
    root.frame = { 0, 0, m_size.width, m_size.height };
    // Must follow the line above: with the root at (0, 0), content starting at x = 30 keeps that
    // offset instead of moving to the edge.
    makeFramesRelative(root);
    return root;
}

} // namespace gfx
