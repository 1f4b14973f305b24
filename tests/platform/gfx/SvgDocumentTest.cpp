/*
 * Exercises SVG parsing from text to the two structures it yields: the node tree, with resolved
 * styles and outlines in user units, and the layer tree, with frames in document pixels relative
 * to the parent layer. Most tests build a small document through the local parse helper, look
 * nodes up by id or by position, and compare rectangles with a small tolerance. Refused input goes
 * to SvgDocument::parse directly, because the helper reports a parse error as a test failure.
 * Expected numbers follow from the viewBox, the drawing size and the transforms in the embedded
 * markup.
 */
#include "platform/gfx/SvgDocument.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace gfx;

namespace {

// Returns null after recording a failure, since a fatal assertion cannot be used in a function
// that returns a value. Callers therefore assert on the result before they dereference it.
Ref<SvgDocument> parse(const std::string& text)
{
    auto document = SvgDocument::parse(text);
    EXPECT_TRUE(document.hasValue()) << (document.hasValue() ? "" : document.error().toString());
    return document.hasValue() ? document.value() : nullptr;
}

// Compares origin and size separately, so a failure shows which part is off, and each message
// carries the whole actual rectangle. The tolerance absorbs rounding from scaling and curve
// arithmetic.
void expectRect(Rect actual, Rect expected, const std::string& what)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << what << ": " << actual.toString();
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << what << ": " << actual.toString();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what << ": " << actual.toString();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what << ": " << actual.toString();
}

// The reference points into the document, so the document must outlive it. An unknown id records a
// failure and yields an empty node, which lets the remaining checks run without a null
// dereference.
const SvgNode& byId(const SvgDocument& document, const char* id)
{
    const SvgNode* node = document.findById(id);
    EXPECT_NE(node, nullptr) << id;
    // Static because a reference to it is returned and has to stay valid after the call.
    static const SvgNode missing;
    return node ? *node : missing;
}

} // namespace

TEST(SvgDocumentTest, NaturalSizeComesFromWidthAndHeightOrTheViewBox)
{
    struct Case {
        const char* attributes;
        Size size;
    };
    // A single given side gets the other from the viewBox ratio: width 200 with a 100 by 50 box
    // gives 200 * 50 / 100 = 100. Percentages have nothing to refer to at the root, so the viewBox
    // size is used. Units resolve at 96 pixels an inch, so 72pt and 25.4mm are both 96, and 3em is
    // 48 at 16 pixels an em.
    const Case cases[] = {
        { R"(width="40" height="20")", { 40, 20 } },
        { R"(viewBox="0 0 100 50")", { 100, 50 } },
        { R"(viewBox="-10,-10,100,50")", { 100, 50 } },
        { R"(width="200" viewBox="0 0 100 50")", { 200, 100 } },
        { R"(height="25" viewBox="0 0 100 50")", { 50, 25 } },
        { R"(width="100%" height="100%" viewBox="0 0 30 40")", { 30, 40 } },
        { R"(width="1in" height="72pt")", { 96, 96 } },
        { R"(width="25.4mm" height="2.54cm")", { 96, 96 } },
        { R"(width="12px" height="3em")", { 12, 48 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto document = parse(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.attributes + "/>");
        ASSERT_TRUE(document);
        EXPECT_NEAR(document->naturalSize().width, c.size.width, 1e-9);
        EXPECT_NEAR(document->naturalSize().height, c.size.height, 1e-9);
        // Before any setSize call the drawing size equals the natural size.
        EXPECT_EQ(document->size(), document->naturalSize());
    }
}

TEST(SvgDocumentTest, BrokenDocumentsAreRefused)
{
    // The tags are balanced, so depth is the only thing wrong with this text. Parsing must answer
    // with TooLarge rather than exhaust the stack on 100000 nested groups.
    std::string deep = "<svg width=\"10\" height=\"10\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    deep += "</svg>";
    // 7919 is odd, so the products modulo 256 run through every byte value, twice over 512 steps.
    // The sequence is the same on each run and starts with a zero byte.
    std::string garbage;
    for (int i = 0; i < 512; ++i)
        garbage += static_cast<char>((i * 7919) % 256);

    struct Case {
        const char* name;
        // A std::string rather than a char pointer, because the garbage case contains zero bytes
        // that would cut a C string short.
        std::string text;
        base::ErrorCode code;
    };
    const Case cases[] = {
        { "empty", "", base::ErrorCode::Parse },
        { "cut short", "<svg width=\"10\" height=\"10\"><rect", base::ErrorCode::Parse },
        { "mismatched tags", "<svg width=\"10\" height=\"10\"><g></svg>", base::ErrorCode::Parse },
        { "not svg", "<html width=\"10\" height=\"10\"/>", base::ErrorCode::Parse },
        { "binary garbage", garbage, base::ErrorCode::Parse },
        { "no size at all", "<svg/>", base::ErrorCode::Parse },
        { "zero width", "<svg width=\"0\" height=\"10\"/>", base::ErrorCode::Parse },
        { "negative height", "<svg width=\"10\" height=\"-10\"/>", base::ErrorCode::Parse },
        { "empty viewBox", "<svg viewBox=\"0 0 0 10\"/>", base::ErrorCode::Parse },
        { "viewBox with garbage", "<svg viewBox=\"0 0 ten 10\"/>", base::ErrorCode::Parse },
        { "huge viewBox", "<svg viewBox=\"0 0 1e300 1e300\"/>", base::ErrorCode::TooLarge },
        { "huge width", "<svg width=\"1e7\" height=\"10\"/>", base::ErrorCode::TooLarge },
        { "nested too deep", deep, base::ErrorCode::TooLarge },
        { "root hidden", "<svg width=\"10\" height=\"10\" display=\"none\"/>", base::ErrorCode::Parse },
        // Refused as the renderer refuses them, so a document works on both paths or on neither.
        { "entity declarations", "<!DOCTYPE svg [<!ENTITY a \"b\">]><svg width=\"10\" height=\"10\"/>",
            base::ErrorCode::Unsupported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = SvgDocument::parse(c.text);
        // Must be fatal: error() below is meaningful only when parsing failed.
        ASSERT_FALSE(document.hasValue());
        EXPECT_EQ(document.error().code, c.code) << document.error().toString();
    }
}

// The markup mixes drawn elements with ones that must leave no node: title, defs with its
// contents, display none as attribute or as style, and an element from a foreign namespace. Of the
// seven children of the cells group, four remain.
TEST(SvgDocumentTest, TreeHoldsDrawnElementsWithTheirIdsAndNames)
{
    auto document = parse(
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="100" height="100">
      <title>Layout</title>
      <defs><linearGradient id="grad"/><rect id="in-defs" width="5" height="5"/></defs>
      <g id="cells" data-name="Cells">
        <rect id="a" width="50" height="50"/>
        <circle id="b" inkscape:label="Round" cx="75" cy="25" r="25"/>
        <path id="c" d="M0 50 L50 100 L0 100 Z"/>
        <rect id="gone" display="none" width="5" height="5"/>
        <g style="display:none"><rect id="gone-too" width="1" height="1"/></g>
        <image id="photo" x="50" y="50" width="50" height="50"/>
        <sodipodi:namedview xmlns:sodipodi="urn:x"/>
      </g>
    </svg>)");
    ASSERT_TRUE(document);
    const SvgNode& root = document->root();
    EXPECT_EQ(root.element, "svg");
    // Only the cells group is left under the root, as title and defs are dropped. The count is
    // fatal because children are indexed below.
    ASSERT_EQ(root.children.size(), 1u);
    const SvgNode& cells = root.children[0];
    EXPECT_EQ(cells.kind, SvgNode::Kind::Group);
    EXPECT_EQ(cells.name, "Cells");
    ASSERT_EQ(cells.children.size(), 4u);
    EXPECT_EQ(cells.children[0].id, "a");
    // Names come from either data-name, as on the group, or the namespaced label attribute used
    // here; the id stays separate.
    EXPECT_EQ(cells.children[1].name, "Round");
    EXPECT_EQ(cells.children[2].kind, SvgNode::Kind::Shape);
    // An image has no outline to turn into a path, so it is kept as Other and carries its place in
    // box.
    EXPECT_EQ(cells.children[3].kind, SvgNode::Kind::Other);
    expectRect(cells.children[3].box, { 50, 50, 50, 50 }, "image box");
    EXPECT_EQ(byId(*document, "c").element, "path");
    // Lookup by id covers the tree alone, so an element in defs or under a hidden group cannot be
    // found even though the markup gives it an id.
    EXPECT_EQ(document->findById("in-defs"), nullptr);
    EXPECT_EQ(document->findById("gone"), nullptr);
    EXPECT_EQ(document->findById("gone-too"), nullptr);
}

TEST(SvgDocumentTest, EveryShapeBecomesAPath)
{
    struct Case {
        const char* element;
        Rect bounds; // null: the shape draws nothing
        bool closed;
    };
    // Broken lists keep what was read before the fault: the polyline stops at the x, leaving (0,0)
    // to (10,0), and the odd trailing 5 of the polygon is dropped. A rect with only rx given still
    // spans its full box.
    const Case cases[] = {
        { R"(<rect x="1" y="2" width="3" height="4"/>)", { 1, 2, 3, 4 }, true },
        { R"(<rect width="10" height="20" rx="3"/>)", { 0, 0, 10, 20 }, true },
        { R"(<rect width="50%" height="10"/>)", { 0, 0, 100, 10 }, true },
        { R"(<rect width="0" height="20"/>)", Rect::null(), false },
        { R"(<rect width="-4" height="20"/>)", Rect::null(), false },
        { R"(<circle cx="5" cy="5" r="5"/>)", { 0, 0, 10, 10 }, true },
        { R"(<circle cx="5" cy="5" r="0"/>)", Rect::null(), false },
        { R"(<ellipse cx="10" cy="5" rx="10" ry="5"/>)", { 0, 0, 20, 10 }, true },
        { R"(<line x1="1" y1="2" x2="5" y2="8"/>)", { 1, 2, 4, 6 }, false },
        { R"(<polyline points="0,0 10,0 10,10"/>)", { 0, 0, 10, 10 }, false },
        { R"(<polygon points="0 0 10 0 10 10 5"/>)", { 0, 0, 10, 10 }, true },
        { R"(<polyline points="0,0 10,0 x 20,20"/>)", { 0, 0, 10, 0 }, false },
        { R"(<path d="M0 0 L10 10 oops 20 20"/>)", { 0, 0, 10, 10 }, false },
        { R"(<path d="garbage"/>)", Rect::null(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The size and the viewBox differ on purpose. Bounds are expected in viewBox units, so a
        // 50% width is 100, half of 200, and not half of the 400 pixel width.
        auto document
            = parse(std::string(R"(<svg width="400" height="400" viewBox="0 0 200 100">)") + c.element + "</svg>");
        ASSERT_TRUE(document);
        ASSERT_EQ(document->root().children.size(), 1u);
        const SvgNode& shape = document->root().children[0];
        EXPECT_EQ(shape.kind, SvgNode::Kind::Shape);
        // A shape without extent, such as a zero radius, still has its node of kind Shape; just
        // its path is empty. The loop moves on because there is no last element to look at.
        if (c.bounds.isNull()) {
            EXPECT_TRUE(shape.path.isEmpty());
            continue;
        }
        ASSERT_FALSE(shape.path.isEmpty());
        expectRect(shape.path.bounds(), c.bounds, "outline");
        // Rects, circles, ellipses and polygons end in a Close element, while lines, polylines and
        // the open path do not.
        EXPECT_EQ(shape.path.elements().back().type == Path::ElementType::Close, c.closed);
    }
}

TEST(SvgDocumentTest, StylesCascadeAndInherit)
{
    // The sheet contains rules that must have no effect: the child selector and the print block
    // would turn plain rects orange or black. The group supplies inherited values, and each rect
    // isolates one question of precedence, reference or invalid input.
    auto document = parse(R"(<svg width="10" height="10">
      <style>
        /* exported class styles */
        .st0 { fill: #00FF00; stroke: blue }
        #special { fill: yellow }
        rect.st0 { stroke-width: 3 !important }
        g > rect { fill: orange }
        @media print { rect { fill: black } }
      </style>
      <g id="group" fill="red" stroke-width="2" opacity="0.5" fill-rule="evenodd">
        <rect id="inherits" width="1" height="1"/>
        <rect id="classed" class="st0" width="1" height="1"/>
        <rect id="special" class="st0" fill="purple" width="1" height="1"/>
        <rect id="styled" class="st0" style="fill: none; stroke-opacity: 50%" width="1" height="1"/>
        <rect id="referenced" fill="#123" stroke="url(#grad) #f00" width="1" height="1"/>
        <rect id="current" color="#0000ff" fill="currentColor" width="1" height="1"/>
        <rect id="invalid" fill="notacolour" stroke-width="-1" width="1" height="1"/>
      </g>
    </svg>)");
    ASSERT_TRUE(document);
    const SvgStyle& group = byId(*document, "group").style;
    EXPECT_EQ(group.opacity, 0.5);

    const SvgStyle& inherits = byId(*document, "inherits").style;
    // Red comes from the group. Orange or black here would mean that the child selector or the
    // print block had been applied.
    EXPECT_EQ(inherits.fill, SvgPaint::solid(Color(1, 0, 0)));
    EXPECT_TRUE(inherits.stroke.isNone());
    EXPECT_EQ(inherits.strokeWidth, 2);
    EXPECT_EQ(inherits.fillRule, FillRule::EvenOdd);
    EXPECT_EQ(inherits.opacity, 1) << "opacity belongs to the group, not its children";

    const SvgStyle& classed = byId(*document, "classed").style;
    EXPECT_EQ(classed.fill, SvgPaint::solid(Color(0, 1, 0)));
    EXPECT_EQ(classed.stroke, SvgPaint::solid(Color(0, 0, 1)));
    // The 3 arrives through rect.st0, whose value carries !important, and replaces the inherited
    // 2.
    EXPECT_EQ(classed.strokeWidth, 3);

    EXPECT_EQ(byId(*document, "special").style.fill, SvgPaint::solid(Color(1, 1, 0)))
        << "an id rule beats a class rule and the attribute";

    const SvgStyle& styled = byId(*document, "styled").style;
    EXPECT_TRUE(styled.fill.isNone()) << "the style attribute wins";
    // Opacities accept percentages, so 50% is stored as 0.5.
    EXPECT_EQ(styled.strokeOpacity, 0.5);

    const SvgStyle& referenced = byId(*document, "referenced").style;
    EXPECT_EQ(referenced.fill, SvgPaint::solid(Color::fromRGBA8(0x11, 0x22, 0x33)));
    // The url part is kept as an id even though no element named grad exists in this document, and
    // the colour after it is stored alongside as the fallback.
    EXPECT_EQ(referenced.stroke.kind, SvgPaint::Kind::Reference);
    EXPECT_EQ(referenced.stroke.reference, "grad");
    EXPECT_EQ(referenced.stroke.color, Color(1, 0, 0));

    // currentColor resolves against the color attribute on the same element, hence blue and not
    // the group's red.
    EXPECT_EQ(byId(*document, "current").style.fill, SvgPaint::solid(Color(0, 0, 1)));

    const SvgStyle& invalid = byId(*document, "invalid").style;
    EXPECT_EQ(invalid.fill, SvgPaint::solid(Color(1, 0, 0))) << "invalid values are ignored";
    // A negative stroke width is invalid, so the declaration is skipped and the group's 2 shows
    // through.
    EXPECT_EQ(invalid.strokeWidth, 2);
}

TEST(SvgDocumentTest, LayerTreeFollowsTheViewBoxAndTheDrawingSize)
{
    // Root, then a chain of single groups, then the shapes: the shape of a collage layout.
    auto document = parse(R"svg(<svg width="200" height="100" viewBox="0 0 100 50">
      <g transform="translate(10,5)">
        <g>
          <rect id="first" width="20" height="10" stroke="black" stroke-width="2"/>
          <rect id="second" x="30" width="20" height="20" transform="rotate(0)"/>
        </g>
      </g>
    </svg>)svg");
    ASSERT_TRUE(document);
    SvgLayer root = document->layerTree();
    // The root frame is the drawing size in pixels, not the viewBox. The 100 by 50 box drawn at
    // 200 by 100 gives a scale of 2 on both axes.
    expectRect(root.frame, { 0, 0, 200, 100 }, "root");
    ASSERT_EQ(root.sublayers.size(), 1u);
    const SvgLayer& outer = root.sublayers[0];
    ASSERT_EQ(outer.sublayers.size(), 1u);
    const SvgLayer& inner = outer.sublayers[0];
    ASSERT_EQ(inner.sublayers.size(), 2u);
    // In document pixels the shapes cover (20,10)-(60,30) and (80,10)-(120,50).
    expectRect(outer.frame, { 20, 10, 100, 40 }, "outer group");
    // A group's frame is the union of its children, and the outer group has only this one child,
    // so the two coincide and the relative origin is zero.
    expectRect(inner.frame, { 0, 0, 100, 40 }, "inner group, relative to the outer");
    // The user-space rect of 20 by 10 doubles to 40 by 20. Its stroke does not widen the frame.
    expectRect(inner.sublayers[0].frame, { 0, 0, 40, 20 }, "first shape");
    // Its x is 80 in document pixels, less the outer group's 20, which leaves 60.
    expectRect(inner.sublayers[1].frame, { 60, 0, 40, 40 }, "second shape");
    expectRect(inner.sublayers[1].path.bounds(), inner.sublayers[1].bounds(), "outline in the layer's own space");
    EXPECT_EQ(inner.sublayers[0].kind, SvgNode::Kind::Shape);
    EXPECT_EQ(inner.sublayers[0].id, "first");
    // Stroke widths scale with the geometry: 2 units at scale 2 make 4 pixels.
    EXPECT_DOUBLE_EQ(inner.sublayers[0].style.strokeWidth, 4);

    // Each axis scales on its own to the new size; the layer tree follows.
    document->setSize({ 100, 100 });
    // A size with a zero side is ignored, so the previous 100 by 100 stays in force.
    document->setSize({ 0, 50 });
    EXPECT_EQ(document->size(), (Size { 100, 100 }));
    SvgLayer resized = document->layerTree();
    expectRect(resized.frame, { 0, 0, 100, 100 }, "resized root");
    const SvgLayer& resizedInner = resized.sublayers[0].sublayers[0];
    // Going from 200 by 100 to 100 by 100 halves x and keeps y: 20 becomes 10 and 100 becomes 50,
    // while 10 and 40 stay.
    expectRect(resized.sublayers[0].frame, { 10, 10, 50, 40 }, "resized outer group");
    expectRect(resizedInner.sublayers[0].frame, { 0, 0, 20, 20 }, "resized first shape");
    // With unequal axes the stroke takes the geometric mean of the scales. They are 1 and 2 here,
    // giving 2 * sqrt(1 * 2).
    EXPECT_DOUBLE_EQ(resizedInner.sublayers[0].style.strokeWidth, 2 * std::sqrt(2.0));

    // A copy is deep: changing it leaves the original alone.
    SvgLayer copy = resized;
    copy.sublayers[0].sublayers.clear();
    EXPECT_EQ(resized.sublayers[0].sublayers.size(), 1u);
}

TEST(SvgDocumentTest, AspectRatioAndNestedViewports)
{
    struct Case {
        const char* preserveAspectRatio;
        Rect frame;
    };
    // The box is square and the viewport twice as wide. Meet uses the smaller scale, 1, and leaves
    // 100 pixels of slack, so the offset is 0, 50 or 100. Slice uses the larger scale, 2, and
    // overflows by 100 vertically, hence y of -50 when centred. Empty and unknown values act like
    // xMidYMid meet.
    const Case cases[] = {
        { "", { 50, 0, 100, 100 } },
        { "xMidYMid meet", { 50, 0, 100, 100 } },
        { "xMinYMin", { 0, 0, 100, 100 } },
        { "xMaxYMax meet", { 100, 0, 100, 100 } },
        { "none", { 0, 0, 200, 100 } },
        { "xMidYMid slice", { 0, -50, 200, 200 } },
        { "bogus", { 50, 0, 100, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preserveAspectRatio);
        auto document
            = parse(std::string(R"(<svg width="200" height="100" viewBox="0 0 100 100" preserveAspectRatio=")")
                + c.preserveAspectRatio + R"("><rect width="100" height="100"/></svg>)");
        ASSERT_TRUE(document);
        expectRect(document->layerTree().sublayers.at(0).frame, c.frame, "square in a wide viewport");
    }

    auto nested = parse(R"(<svg width="100" height="100">
      <svg x="10" y="10" width="20" height="20" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>
    </svg>)");
    ASSERT_TRUE(nested);
    SvgLayer layers = nested->layerTree();
    // The inner viewBox of 10 drawn at 20 scales by 2, and the x and y of the nested svg then move
    // it by 10.
    expectRect(layers.sublayers.at(0).frame, { 10, 10, 20, 20 }, "nested viewport");
}
