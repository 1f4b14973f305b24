/*
 * Checks speech bubbles from their stored names to the finished picture. The first tests take the
 * steps singly, with small SVG texts written inline: name to kind, placeholders to values, SVG to
 * image. The last one sends the bundled templates through the whole path and looks at the colour
 * where the text would go.
 */
#include "text/BubbleImage.h"

#include "platform/gfx/Image.h"
#include "tests/text/TextTestSupport.h"

namespace {

using namespace bubble_image;

TEST(BubbleImageTest, KindsFromRawValues)
{
    EXPECT_EQ(bubbleTypeFromRawValue("bubble_thought"), LM_BUBBLE_TYPE::thought);
    // Names match exactly, so a change of case or a missing prefix gives no kind.
    EXPECT_EQ(bubbleTypeFromRawValue("Bubble_Thought"), std::nullopt);
    EXPECT_EQ(bubbleTypeFromRawValue("thought"), std::nullopt);
    EXPECT_EQ(bubbleTypeFromRawValue(""), std::nullopt);
    EXPECT_EQ(bubbleTypeFromRawValue("none"), LM_BUBBLE_TYPE::none);
    auto square = bubbleInnerBox(LM_BUBBLE_TYPE::square);
    // Fractions of the picture taken off the top, left, bottom and right, in that order.
    EXPECT_EQ(square, (std::array<float, 4> { 0.06f, 0.06f, 0.22f, 0.06f }));
}

TEST(BubbleImageTest, PlaceholdersAreReplacedInsideAttributes)
{
    // The fill placeholder stands in two attributes, so replacing just its first occurrence would
    // fail here.
    std::string svg = R"(<svg viewBox="0 0 10 10"><rect style="fill:{FILL-COLOR};stroke:{STROKE-COLOR}" )"
                      R"(stroke-width="{STROKE-WIDTH}" data-x="{FILL-COLOR}"/></svg>)";
    auto filled = fillTemplate(svg, "#FF0000", "#00FF00", "2.5");
    EXPECT_EQ(filled,
        R"(<svg viewBox="0 0 10 10"><rect style="fill:#FF0000;stroke:#00FF00" stroke-width="2.5" data-x="#FF0000"/></svg>)");
    EXPECT_EQ(decimalText(2.5), "2.5");
    EXPECT_EQ(decimalText(0), "0.0");
    EXPECT_EQ(decimalText(3), "3.0");
    // Half of 255 is 127.5, which rounds up to 128, or 80 in hex; the alpha is left out.
    EXPECT_EQ(hexStringRGB(gfx::Color { 1, 0.5, 0, 0.2 }), "#FF8000");
}

TEST(BubbleImageTest, OutlineWidensThePictureByItsWidth)
{
    std::string svg
        = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
          R"(<rect x="0" y="0" width="40" height="20" fill="#FFFFFF" stroke="#000000" stroke-width="4"/></svg>)";
    auto plain = renderBubbleImage(svg, 0, 2);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), (gfx::Size { 40, 20 }));
    auto widened = renderBubbleImage(svg, 4, 2);
    ASSERT_TRUE(widened);
    // A stroke is centred on its edge, so a width of 4 adds 2 on each side: 40 by 20 becomes 44 by
    // 24, and 88 pixels across at scale 2.
    EXPECT_EQ(widened->size(), (gfx::Size { 44, 24 }));
    EXPECT_EQ(widened->pixelWidth(), 88);
    // The stroke outside the rectangle is kept: the corner pixel is black and opaque.
    auto corner = widened->pixelAt(1, 1);
    // At scale 2 this pixel lies within the first point of the 2 point border, and the limits
    // leave room for smoothed edges.
    EXPECT_GT(corner.a, 200);
    EXPECT_LT(corner.r, 40);
    EXPECT_FALSE(renderBubbleImage("not svg", 0, 1));
}

TEST(BubbleImageTest, BundleTemplatesDrawWithTheirColours)
{
    for (auto type : { LM_BUBBLE_TYPE::square, LM_BUBBLE_TYPE::comic, LM_BUBBLE_TYPE::thought, LM_BUBBLE_TYPE::talk }) {
        SCOPED_TRACE(std::string(rawValue(type)));
        auto text = templateText(type);
        ASSERT_TRUE(text);
        for (auto placeholder : { "{FILL-COLOR}", "{STROKE-COLOR}", "{STROKE-WIDTH}" })
            EXPECT_NE(text->find(placeholder), std::string::npos) << placeholder;
        auto image = makeBubbleImage(type, gfx::Color { 1, 0, 0, 1 }, gfx::Color::black(), 3, 1);
        ASSERT_TRUE(image);
        // The middle of the inner box is bubble-coloured.
        auto box = bubbleInnerBox(type);
        // For the square, x is 0.06 + 0.88 / 2 = 0.5 of the width and y is 0.06 + 0.72 / 2 = 0.42
        // of the height.
        double x = image->size().width * (box[1] + (1 - box[1] - box[3]) / 2);
        double y = image->size().height * (box[0] + (1 - box[0] - box[2]) / 2);
        auto middle = image->pixelAt(static_cast<int>(x), static_cast<int>(y));
        EXPECT_EQ(middle, (gfx::Pixel { 255, 0, 0, 255 }));
    }
    EXPECT_FALSE(templateText(LM_BUBBLE_TYPE::none));
    EXPECT_FALSE(makeBubbleImage(LM_BUBBLE_TYPE::none, std::nullopt, std::nullopt, 0, 1));
}

} // namespace
