// Long paragraphs and long runs of combining marks lay out as short ones do, for work that grows with their
// length rather than its square.
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/text/TextTestSupport.h"

namespace text {
namespace {

    constexpr double kNoHeightLimit = TextContainer::kUnlimitedExtent;

    TextAttributes longTextAttributes(const char* font = "VantorTest-Regular")
    {
        TextAttributes attributes;
        attributes.font = testing::testFont(10, font);
        return attributes;
    }

    AttributedString repeatedText(std::string_view piece, size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += piece;
        return AttributedString(text, longTextAttributes());
    }

    // "H" regular and bold in turn, one character each: a run, and a Pango item, per character. Made by doubling,
    // as adding a run at a time costs the square of the length.
    AttributedString alternatingWeightsText(size_t count)
    {
        AttributedString pair = repeatedText("H", 1);
        pair.append(AttributedString("H", longTextAttributes("VantorTest-Bold")));
        AttributedString string;
        for (size_t pairs = count / 2; pairs > 0; pairs /= 2) {
            if (pairs % 2 == 1)
                string.append(pair);
            pair.append(pair);
        }
        return string;
    }

    // At 10 pt, H is 7 wide (bold 8) and a space 2.5: a line 19 wide holds two H, or "HH " with its space hanging.
    TEST(LongTextLayoutTest, LongParagraphsBreakAsShortOnesDo)
    {
        struct Case {
            const char* name;
            AttributedString string;
            // What every line holds, its line break left out.
            std::string line;
            double lineWidth;
        } cases[] = {
            { "a word of 10,000 letters", repeatedText("H", 10000), "HH", 14 },
            { "10,000 characters of short words", repeatedText("HH ", 3334), "HH ", 14 },
            { "paragraphs of one long word", repeatedText(std::string(4999, 'H') + "H\n", 3), "HH", 14 },
            { "a run for every letter", alternatingWeightsText(10000), "HH", 15 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            TextContainer container;
            container.size = { 19, kNoHeightLimit };
            TextLayout layout(c.string, container);
            auto& lines = layout.lines();
            ASSERT_FALSE(lines.empty());
            size_t next = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                SCOPED_TRACE("line " + std::to_string(i));
                ASSERT_EQ(lines[i].range.location, next);
                std::string text = c.string.substring(lines[i].range);
                if (!text.empty() && text.back() == '\n')
                    text.pop_back();
                // A text ending in a line break ends with an empty line.
                if (text.empty() && i + 1 == lines.size())
                    break;
                ASSERT_EQ(text, c.line);
                // The last line's trailing space is not hung.
                if (i + 1 < lines.size()) {
                    ASSERT_NEAR(lines[i].usedRect.width(), c.lineWidth, 1e-6);
                }
                ASSERT_NEAR(lines[i].rect.minY(), 10.0 * static_cast<double>(i), 1e-6);
                next = lines[i].range.end();
            }
            EXPECT_EQ(next, c.string.length());
            // The glyphs are those of the lines, each where its line is.
            size_t glyphs = 0;
            for (auto& run : layout.glyphRuns())
                glyphs += run.glyphs().size();
            EXPECT_GE(glyphs, c.string.length() - lines.size());
            auto middle = lines.size() / 2;
            EXPECT_EQ(layout.characterIndexAt({ 1, lines[middle].rect.midY() }), lines[middle].range.location);
        }
    }

    // The work of breaking ten times the text is about ten times the work, however few places it can break at.
    TEST(LongTextLayoutTest, BreakingWorkGrowsWithTheLengthOfTheText)
    {
        struct Case {
            const char* name;
            std::function<AttributedString(size_t)> make;
        } cases[] = {
            { "one long word", [](size_t n) { return repeatedText("H", n); } },
            { "a run for every letter", alternatingWeightsText },
        };
        TextContainer container;
        container.size = { 100, kNoHeightLimit };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto shorter = TextLayout(c.make(4000), container).breakingWork();
            auto longer = TextLayout(c.make(40000), container).breakingWork();
            EXPECT_LE(longer.bytes, 2 * 40000u);
            EXPECT_LE(longer.scannedBytes, 12 * shorter.scannedBytes)
                << shorter.scannedBytes << " bytes scanned for 4,000 letters";
        }
    }

    TEST(LongTextLayoutTest, ALetterWithTensOfThousandsOfMarksIsShapedInBoundedRuns)
    {
        auto withMarks = [](size_t marks) {
            std::string text = "H";
            for (size_t i = 0; i < marks; ++i)
                text += "\xCC\x81"; // U+0301
            text += " H";
            return AttributedString(text, longTextAttributes());
        };
        auto few = TextLayout(withMarks(1000));
        auto many = TextLayout(withMarks(40000));

        EXPECT_EQ(many.breakingWork().longestMarkRun, few.breakingWork().longestMarkRun);
        // The letter with all its marks is one character to the caret, and what follows stays where it was.
        size_t length = many.attributedString().length();
        ASSERT_EQ(many.lines().size(), 1u);
        EXPECT_EQ(many.lines()[0].range, TextRange(0, length));
        auto after = many.boundingRect({ length - 1, 1 });
        EXPECT_NEAR(after.minX(), few.boundingRect({ few.attributedString().length() - 1, 1 }).minX(), 1e-6);
        EXPECT_EQ(many.characterIndexAt({ 8, many.lines()[0].rect.midY() }), length - 2);
        EXPECT_EQ(many.insertionIndexAt({ 1, many.lines()[0].rect.midY() }), 0u);
    }

} // namespace
} // namespace text
