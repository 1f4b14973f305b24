/*
 * Checks how a label measures, wraps, truncates, shrinks and colours its text, with the expected
 * sizes worked out from the fixed advances of the test face. The layout tests build a label
 * through labelWith, set its limits, then read the size it asks for or what prepareText makes of
 * given bounds. The two tests at the end draw the label's layer and look at the pixels, one for
 * plain colours and one against a stored image.
 */
#include "platform/ui/controls/Label.h"

#include <gtest/gtest.h>

#include "platform/text/TextLayout.h"
#include "tests/platform/ui/controls/ControlTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/GoldenImage.h"

namespace ui::testing {
namespace {

    // At the default size one em is 10 points, so "HIox" is 7 + 3 + 6 + 5 = 21 points wide and a
    // line is 10 high.
    Ref<Label> labelWith(const std::string& text, double size = 10)
    {
        auto label = Label::create();
        label->setFont(testFont(size));
        label->setText(text);
        return label;
    }

    // Advances are summed exactly and only the total is rounded up: "HIox I" is 21 + 2.5 + 3 =
    // 26.5, reported as 27. Rounding down would leave a label too narrow for its own text. A line
    // count of 0 sets no limit, so three words at width 50 break after the second: 44.5 fits, 68
    // does not.
    TEST(LabelTest, MeasuresItsTextInWholePoints)
    {
        struct Case {
            const char* name;
            std::string text;
            size_t lines;
            double wrapWidth;
            gfx::Size intrinsic;
        };
        const Case cases[] = {
            { "one line", "HIox", 1, 0, { 21, 10 } },
            { "fractions round up", "HIox I", 1, 0, { 27, 10 } },
            { "one line ignores the width", "HIox HIox", 1, 30, { 45, 10 } },
            { "wraps at the preferred width", "HIox HIox HIox", 0, 50, { 45, 20 } },
            { "empty", "", 1, 0, { 0, 0 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto label = labelWith(c.text);
            label->setNumberOfLines(c.lines);
            label->setPreferredMaxLayoutWidth(c.wrapWidth);
            EXPECT_EQ(label->intrinsicContentSize(), c.intrinsic);
        }
    }

    // Two words take 44.5 of the 50 points, so five words need three lines and a limit of two has
    // to cut some off.
    TEST(LabelTest, LineLimitTruncatesTheLastLine)
    {
        auto label = labelWith("HIox HIox HIox HIox HIox");
        label->setNumberOfLines(2);
        label->setPreferredMaxLayoutWidth(50);
        EXPECT_EQ(label->intrinsicContentSize().height, 20);
        EXPECT_LE(label->intrinsicContentSize().width, 50);
        // The frame is far taller than two lines, so the truncation can only come from the line
        // limit.
        label->setFrame({ 0, 0, 50, 100 });
        EXPECT_TRUE(label->prepareText(label->bounds()).layout->isTruncated());
    }

    TEST(LabelTest, SizeThatFitsWrapsAtTheGivenWidthAndSizeToFitKeepsTheOrigin)
    {
        auto label = labelWith("HIox HIox HIox");
        label->setNumberOfLines(0);
        EXPECT_EQ(label->sizeThatFits({ 50, 5 }), gfx::Size(45, 20)) << "the height given is no limit";
        label->setFrame({ 7, 9, 50, 100 });
        label->sizeToFit();
        EXPECT_EQ(label->frame(), gfx::Rect(7, 9, 45, 20));
    }

    // The label has no frame here, as both calls work from the bounds passed in. A 10 point line
    // in a height of 30 leaves 20 over, half of it above the text.
    TEST(LabelTest, TextBlockIsCentredVertically)
    {
        auto label = labelWith("HIox");
        auto prepared = label->prepareText({ 0, 0, 100, 30 });
        EXPECT_EQ(prepared.origin, gfx::Point(0, 10));
        EXPECT_EQ(label->textRect({ 0, 0, 100, 30 }, 1), gfx::Rect(0, 10, 21, 10));
    }

    // The scale is the width at hand over the width needed, 10.5 / 21 = 0.5, held to the minimum
    // as a floor. At a floor of 0.75 the text is still 15.75 wide, too much for 10.5.
    TEST(LabelTest, ShrinksTheFontToFitButNotBelowTheMinimum)
    {
        auto label = labelWith("HIox");
        label->setFrame({ 0, 0, 10.5, 20 });
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.25);
        EXPECT_DOUBLE_EQ(label->prepareText(label->bounds()).fontScale, 0.5);
        label->setMinimumScaleFactor(0.75);
        auto prepared = label->prepareText(label->bounds());
        EXPECT_DOUBLE_EQ(prepared.fontScale, 0.75);
        EXPECT_TRUE(prepared.layout->isTruncated()) << "what still does not fit is truncated";
        label->setMinimumScaleFactor(0);
        EXPECT_DOUBLE_EQ(label->prepareText(label->bounds()).fontScale, 1) << "a minimum of 0 means no shrinking";
    }

    TEST(LabelTest, LabelWideSettingsApplyToAttributedText)
    {
        auto label = Label::create();
        text::TextAttributes red;
        red.foregroundColor = gfx::Color(1, 0, 0);
        red.font = testFont(10);
        text::AttributedString string("HIox", red);
        text::TextAttributes bigger;
        bigger.font = testFont(20);
        // Splits the string into two runs, "HI" at size 10 and "ox" at size 20, so the label-wide
        // setters below have differing runs to override. Index 3, read at the end, lies in the
        // second one.
        string.addAttributes(bigger, { 2, 2 });
        label->setAttributedText(string);
        label->setTextColor(gfx::Color(0, 0, 1));
        auto recoloured = label->attributedText();
        for (auto& run : recoloured.runs())
            EXPECT_EQ(run.attributes.foregroundColor, gfx::Color(0, 0, 1)) << "the text colour recolours every run";
        label->setFont(std::nullopt);
        EXPECT_EQ(label->font(), text::Font::defaultFont());
        EXPECT_EQ(label->attributedText().attributesAt(3).font, text::Font::defaultFont());
    }

    TEST(LabelTest, DynamicColourResolvesWhenDrawn)
    {
        auto label = labelWith("HIox");
        label->setTextColor(DynamicColor(gfx::Color(1, 0, 0), gfx::Color(0, 1, 0)));
        label->setFrame({ 0, 0, 21, 10 });
        // Draws the same untouched label under a given style. Pixel 3, 5 is inside the H, which
        // spans 0 to 7, so it shows the pure text colour.
        auto pixel = [&](InterfaceStyle style) {
            std::string result;
            TraitCollection::performAsCurrent(style, [&] {
                result = pixelString(*renderLayer(label->layer(), { 21, 10 }, 1), 3, 5);
            });
            return result;
        };
        EXPECT_EQ(pixel(InterfaceStyle::Light), "255,0,0,255");
        EXPECT_EQ(pixel(InterfaceStyle::Dark), "0,255,0,255");
    }

    TEST(LabelTest, GoldenText)
    {
        auto container = View::create({ 0, 0, 80, 50 });
        container->setBackgroundColor(gfx::Color::white());
        auto left = labelWith("HIox");
        left->setFrame({ 2, 2, 76, 14 });
        left->setTextColor(gfx::Color::black());
        container->addSubview(left);
        auto centred = labelWith("HIox HIox HIox");
        centred->setFrame({ 15, 18, 50, 30 });
        centred->setNumberOfLines(0);
        centred->setTextAlignment(text::TextAlignment::Center);
        centred->setTextColor(gfx::Color(0, 0.4, 1));
        centred->setBackgroundColor(gfx::Color::fromWhite(0.9));
        container->addSubview(centred);
        EXPECT_TRUE(
            testing_support::matchesGoldenImage(*renderLayer(container->layer(), { 80, 50 }, 2), "ui/label_text.png"));
    }

} // namespace
} // namespace ui::testing
