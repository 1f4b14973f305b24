#include "text/ArcTextView.h"

#include <cmath>

#include "platform/text/GlyphRun.h"
#include "platform/text/TextLayout.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace {

std::vector<text::GlyphRun> lineOf(const char* utf8)
{
    text::TextAttributes attributes;
    attributes.font = text::testing::testFont(10);
    return text::TextLayout(text::AttributedString(utf8, attributes)).glyphRuns();
}

TEST(ArcTextViewTest, ArcAngleIsSharedByTheDistancesBetweenGlyphCentres)
{
    // H 7, I 3, o 6 wide: the line is 16 long.
    for (double angle : { M_PI, -M_PI / 2, 0.0, 3 * M_PI }) {
        SCOPED_TRACE(angle);
        auto infos = ArcTextView::prepareGlyphArcInfo(lineOf("HIo"), angle);
        ASSERT_EQ(infos.size(), 3u);
        EXPECT_NEAR(infos[0].width, 7, 1e-9);
        EXPECT_NEAR(infos[0].angle, 3.5 / 16 * angle, 1e-12);
        EXPECT_NEAR(infos[1].angle, 5.0 / 16 * angle, 1e-12);
        EXPECT_NEAR(infos[2].angle, 4.5 / 16 * angle, 1e-12);
    }
    EXPECT_TRUE(ArcTextView::prepareGlyphArcInfo(lineOf(""), 1).empty());
}

TEST(ArcTextViewTest, DrawsAlongTheArcAndClampsTheOutline)
{
    auto view = ArcTextView::create({ 0, 0, 200, 200 });
    view->setTextFont(text::testing::testFont(20));
    view->setText("HHHHHHHH");
    view->setTextColor(gfx::Color::black());
    view->setArc({ 60, { 100, 100 }, 180 });
    view->setOutline(gfx::Color { 1, 0, 0, 1 }, 6);
    auto atMaximum = text_testing::renderView(*view);
    view->setOutline(gfx::Color { 1, 0, 0, 1 }, 10);
    auto image = text_testing::renderView(*view);
    EXPECT_TRUE(ui::testing::samePixels(*image, *atMaximum)) << "an outline wider than 6 is drawn 6 wide";
    // The fill goes over the outline in the text colour.
    int black = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x)
            black += image->pixelAt(x, y) == gfx::Pixel { 0, 0, 0, 255 } ? 1 : 0;
    }
    EXPECT_GT(black, 20);
    // A half circle over the centre: ink above the centre (y up in the arc's space is up on screen) and
    // none far below it.
    int above = text_testing::coveredPixels(*image, 0, 0, 200, 100);
    int below = text_testing::coveredPixels(*image, 0, 130, 200, 200);
    EXPECT_GT(above, 200);
    EXPECT_EQ(below, 0);
    // The top of the arc holds glyphs between radius and radius + 20 pt above the centre.
    EXPECT_GT(text_testing::coveredPixels(*image, 90, 100 - 80, 110, 100 - 60), 20);

    // Bent the other way, below the centre.
    view->setOutline(gfx::Color { 1, 0, 0, 1 }, 0);
    view->setArc({ -60, { 100, 100 }, -180 });
    auto under = text_testing::renderView(*view);
    EXPECT_EQ(text_testing::coveredPixels(*under, 0, 0, 200, 70), 0);
    EXPECT_GT(text_testing::coveredPixels(*under, 0, 100, 200, 200), 200);
}

TEST(ArcTextViewTest, EmptyTextDrawsNothingAndScaleKeepsThePicture)
{
    auto view = ArcTextView::create({ 0, 0, 100, 100 });
    view->setText("");
    auto empty = text_testing::renderView(*view);
    EXPECT_EQ(text_testing::coveredPixels(*empty, 0, 0, 100, 100), 0);

    view->setText("HI");
    view->setTextFont(text::testing::testFont(20));
    view->setArc({ 20, { 50, 40 }, 0.5 * 180 / M_PI });
    auto one = text_testing::renderView(*view, 1);
    auto two = text_testing::renderView(*view, 2);
    int atOne = text_testing::coveredPixels(*one, 0, 0, 100, 100);
    int atTwo = text_testing::coveredPixels(*two, 0, 0, 200, 200);
    EXPECT_GT(atOne, 50);
    EXPECT_NEAR(atTwo, 4.0 * atOne, 0.15 * 4 * atOne);
}

} // namespace
