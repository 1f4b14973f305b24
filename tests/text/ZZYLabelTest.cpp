#include "text/ZZYLabel.h"

#include <vector>

#include "platform/text/TextLayout.h"
#include "tests/text/TextTestSupport.h"

namespace {

// Text whose height is a given function of the size, with every probe recorded.
class CountingLabel : public ZZYLabel {
public:
    using ZZYLabel::ZZYLabel;
    std::function<double(double)> heightAt;
    mutable std::vector<double> probes;
    double textHeight(double size) const override
    {
        probes.push_back(size);
        return heightAt(size);
    }
};

TEST(ZZYLabelTest, FitProbesHalveTheRangeAndStopOneBelow)
{
    struct Case {
        const char* name;
        double labelHeight;
        double minimum;
        // Height as a function of the size: one line of 1.2 x size.
        std::vector<double> probes;
        double fitted;
    };
    const Case cases[] = {
        // 1.2 * 155 = 186 fits a 186-tall label exactly (within half a point): one below the probe.
        { "exact first probe", 186, 10, { 155 }, 154 },
        // Nothing fits above the minimum: the search ends one point below its last probe, under 10.
        { "below the minimum", 5, 10, { 155, 82, 45.5, 27.25, 18.125, 13.5625, 11.28125, 10.140625 }, 9.140625 },
        { "within half a point mid-search", 60, 10, { 155, 82, 45.5, 63.75, 54.625, 50.0625 }, 49.0625 },
        // The text object's bounds start at 152.5.
        { "text object bounds", 183, 5, { 152.5 }, 151.5 },
        { "large label", 1000, 10, { 155, 228, 264.5, 282.75, 291.875, 296.4375, 298.71875, 299.859375 }, 298.859375 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingLabel label(gfx::Rect { 0, 0, 200, c.labelHeight });
        label.setText("Hello");
        label.adjustMinimumFontSize = c.minimum;
        label.heightAt = [](double size) { return 1.2 * size; };
        auto font = label.fittingFont();
        EXPECT_EQ(label.probes, c.probes);
        EXPECT_DOUBLE_EQ(font.pointSize(), c.fitted);
        EXPECT_LE(label.probes.size(), 8u);
    }
}

TEST(ZZYLabelTest, FitWithoutTextKeepsTheFont)
{
    CountingLabel label(gfx::Rect { 0, 0, 200, 100 });
    label.heightAt = [](double size) { return size; };
    label.setFont(text::testing::testFont(23));
    EXPECT_DOUBLE_EQ(label.fittingFont().pointSize(), 23);
    EXPECT_TRUE(label.probes.empty());
}

TEST(ZZYLabelTest, MeasuredHeightFollowsTheFontAndTheWidth)
{
    ZZYLabel label(gfx::Rect { 0, 0, 1000, 100 });
    label.setFont(text::testing::testFont(10));
    label.setNumberOfLines(0);
    label.setText("HHHH HHHH");
    // The test font's line is exactly the size tall: one line at any size that fits the width.
    for (double size : { 10.0, 20.0, 55.5 })
        EXPECT_NEAR(label.textHeight(size), size, 1e-9) << size;
    // At 100 pt one word is 280 wide, both 630: narrower than that wraps into two lines.
    label.setFrame({ 0, 0, 400, 100 });
    EXPECT_NEAR(label.textHeight(100), 200, 1e-9);
    // Attributed runs all take the probe font.
    text::TextAttributes big;
    big.font = text::testing::testFont(40);
    text::AttributedString mixed("HH", {});
    mixed.addAttributes(big, { 0, 1 });
    label.setAttributedText(mixed);
    EXPECT_NEAR(label.textHeight(12), 12, 1e-9);
}

TEST(ZZYLabelTest, OutlineIsDrawnOutsideTheGlyphsAndDrawingLeavesNoTrace)
{
    auto label = ZZYLabel::create({ 0, 0, 120, 60 });
    label->setFont(text::testing::testFont(40));
    label->setText("I");
    label->setTextAlignment(text::TextAlignment::Center);
    label->setTextColor(ui::DynamicColor(gfx::Color::white()));
    label->outlineColor = gfx::Color { 1, 0, 0, 1 };
    label->outlineWidth = 8;
    label->setShadowOffset({ 3, 3 });
    auto image = text_testing::renderView(*label);
    // The outline shows red outside the white letter on both sides, half the outline width wide.
    int rowsWithOutlineOutside = 0;
    for (int y = 0; y < 60; ++y) {
        int firstRed = -1, firstWhite = -1, lastWhite = -1, lastRed = -1;
        for (int x = 0; x < 120; ++x) {
            auto p = image->pixelAt(x, y);
            bool red = p.a > 200 && p.r > 200 && p.g < 60;
            bool white = p.a > 200 && p.g > 200;
            if (red && firstRed < 0)
                firstRed = x;
            if (red)
                lastRed = x;
            if (white && firstWhite < 0)
                firstWhite = x;
            if (white)
                lastWhite = x;
        }
        if (firstWhite >= 0 && firstRed >= 0 && firstRed + 3 <= firstWhite && lastRed >= lastWhite + 3)
            ++rowsWithOutlineOutside;
    }
    EXPECT_GT(rowsWithOutlineOutside, 10);
    EXPECT_EQ(label->textColor().resolved(), gfx::Color::white());
    EXPECT_EQ(label->shadowOffset(), (gfx::Size { 3, 3 }));
}

// A label drawn, changed and drawn again shows what a label made in the changed state shows.
TEST(ZZYLabelTest, TheOutlineFollowsChangesBetweenDraws)
{
    auto make = [] {
        auto label = ZZYLabel::create({ 0, 0, 120, 60 });
        label->setFont(text::testing::testFont(40));
        label->setText("Ha");
        label->setTextColor(ui::DynamicColor(gfx::Color::white()));
        label->outlineColor = gfx::Color { 1, 0, 0, 1 };
        label->outlineWidth = 8;
        return label;
    };
    auto samePixels = [](const gfx::Image& a, const gfx::Image& b) {
        for (int y = 0; y < a.pixelHeight(); ++y)
            for (int x = 0; x < a.pixelWidth(); ++x)
                if (a.pixelAt(x, y) != b.pixelAt(x, y))
                    return false;
        return true;
    };
    struct Case {
        const char* name;
        std::function<void(ZZYLabel&)> change;
    } cases[] = {
        { "outline colour",
            [](ZZYLabel& label) {
                label.outlineColor = gfx::Color { 0, 0, 1, 1 };
            } },
        { "text", [](ZZYLabel& label) { label.setText("Oh"); } },
        { "text colour as the outline",
            [](ZZYLabel& label) {
                label.outlineColor = std::nullopt;
                label.setTextColor(ui::DynamicColor(gfx::Color { 0, 1, 0, 1 }));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = make();
        auto before = text_testing::renderView(*label);
        EXPECT_TRUE(samePixels(*before, *text_testing::renderView(*label)));
        c.change(*label);
        auto fresh = make();
        c.change(*fresh);
        auto expected = text_testing::renderView(*fresh);
        EXPECT_FALSE(samePixels(*before, *expected));
        EXPECT_TRUE(samePixels(*text_testing::renderView(*label), *expected));
    }
}

} // namespace
