/*
 * Pins down how fonts are found by name, how their metrics scale and how traits and weights pick a
 * face. The exact figures come from the small test family, while the scaling test also runs over
 * other named faces and the system font. Lookups that can fail give an optional-like result, so
 * the tests check it before reading through it.
 */
#include "platform/text/Font.h"

#include <gtest/gtest.h>

#include "tests/platform/text/TextTestSupport.h"

namespace text {
namespace {

    TEST(FontTest, MetricsComeFromTheFaceWithoutHinting)
    {
        // At 20 points the line height is the ascender, the depth of the descender and the leading
        // added up: 16 + 4 + 2 = 22. The descender is negative because it lies below the baseline.
        Font font = testing::testFont(20);
        EXPECT_EQ(font.fontName(), "VantorTest-Regular");
        EXPECT_EQ(font.familyName(), "Vantor Test");
        EXPECT_EQ(font.faceName(), "Regular");
        EXPECT_DOUBLE_EQ(font.pointSize(), 20);
        EXPECT_DOUBLE_EQ(font.ascender(), 16);
        EXPECT_DOUBLE_EQ(font.descender(), -4);
        EXPECT_DOUBLE_EQ(font.leading(), 2);
        EXPECT_DOUBLE_EQ(font.lineHeight(), 22);
        EXPECT_DOUBLE_EQ(font.capHeight(), 14);
        EXPECT_DOUBLE_EQ(font.xHeight(), 10);
    }

    TEST(FontTest, MetricsScaleLinearlyWithSize)
    {
        // The loop looks faces up by name itself, so they are registered first.
        testing::registerTestFonts();
        for (auto name : { "VantorTest-Regular", "LiberationSans", "LiberationSans-Bold", "DejaVuSans", "IMPACT" }) {
            SCOPED_TRACE(name);
            auto unit = Font::named(name, 1);
            ASSERT_TRUE(unit);
            EXPECT_GT(unit->ascender(), 0);
            EXPECT_LT(unit->descender(), 0);
            EXPECT_GT(unit->capHeight(), 0);
            EXPECT_GT(unit->xHeight(), 0);
            // Metrics at 1 point act as factors per point. Fractional sizes such as 45.5 would
            // expose an ascender or line height rounded to whole units.
            for (double size : { 5.0, 13.0, 45.5, 152.5, 300.0 }) {
                Font font = unit->withSize(size);
                EXPECT_DOUBLE_EQ(font.ascender(), unit->ascender() * size);
                EXPECT_DOUBLE_EQ(font.descender(), unit->descender() * size);
                EXPECT_DOUBLE_EQ(font.lineHeight(), unit->lineHeight() * size);
                EXPECT_DOUBLE_EQ(font.capHeight(), unit->capHeight() * size);
                EXPECT_DOUBLE_EQ(font.xHeight(), unit->xHeight() * size);
            }
        }
        Font system = Font::systemFont(1);
        EXPECT_DOUBLE_EQ(Font::systemFont(17).lineHeight(), system.lineHeight() * 17);
    }

    TEST(FontTest, UnknownNamesGiveNoFont)
    {
        // An unknown name must give an empty result, not a fallback face.
        EXPECT_FALSE(Font::named("Definitely-Not-A-Font", 12));
    }

    TEST(FontTest, ArialStandInKeepsArialMetrics)
    {
        // Liberation Sans shares Arial's metrics, so documents keep their line breaks and heights.
        auto arial = Font::named("Arial", 100);
        ASSERT_TRUE(arial);
        // Ascender and descender span about 111.7 at 100 points; the line height of 115.0 leaves
        // about 3.3 for leading.
        EXPECT_NEAR(arial->ascender(), 90.5, 0.05);
        EXPECT_NEAR(arial->descender(), -21.2, 0.05);
        EXPECT_NEAR(arial->lineHeight(), 115.0, 0.05);
    }

    TEST(FontTest, TraitsAreReplacedWithinTheFamily)
    {
        Font regular = testing::testFont(30);
        struct Case {
            FontTraits traits;
            const char* expected;
        } cases[] = {
            { { true, false }, "VantorTest-Bold" },
            { { false, true }, "VantorTest-Italic" },
            { { false, false }, "VantorTest-Regular" },
            { { true, true }, nullptr },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.traits.bold ? "bold" : "") + (c.traits.italic ? "italic" : ""));
            auto font = regular.withTraits(c.traits);
            if (!c.expected) {
                EXPECT_FALSE(font);
                continue;
            }
            ASSERT_TRUE(font);
            EXPECT_EQ(font->fontName(), c.expected);
            EXPECT_DOUBLE_EQ(font->pointSize(), 30);
            EXPECT_EQ(font->traits(), c.traits);
        }
        // From bold, asking for plain goes back to the regular face: traits are replaced, not added.
        EXPECT_EQ(testing::testFont(30, "VantorTest-Bold").withTraits({})->fontName(), "VantorTest-Regular");
    }

    TEST(FontTest, SystemFontWeights)
    {
        Font regular = Font::systemFont(17);
        Font bold = Font::boldSystemFont(13);
        Font semibold = Font::systemFont(18, FontWeight::Semibold);
        EXPECT_DOUBLE_EQ(regular.pointSize(), 17);
        EXPECT_DOUBLE_EQ(bold.pointSize(), 13);
        EXPECT_FALSE(regular.isBold());
        EXPECT_TRUE(bold.isBold());
        // A lower bound, so the face chosen for semibold may be any weight from 500 up.
        EXPECT_GE(semibold.face().weight(), 500);
        EXPECT_EQ(Font::defaultFont(), regular);
        // Equality takes in the size, so the same face at 17 and 18 points differs.
        EXPECT_NE(regular, regular.withSize(18));
    }

} // namespace
} // namespace text
