/*
 * Checks the numbers that TextLayout reports for measuring, wrapping, truncation, alignment, hit
 * testing and glyph runs. Nearly all expected values are sums of the round advances of the test
 * font, so they can be worked out by hand. testString builds the text with its font and paragraph
 * style, containerOf sets the room and the limits, and the tests read lines, rectangles, indices
 * and glyphs back from the layout. Ranges are a start and a length in UTF-16 units, and y grows
 * downwards from the top of the first line.
 */
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

#include "tests/platform/text/TextTestSupport.h"

namespace text {
namespace {

    // With the test font at 10 pt: H 7, I 3, o 6, x 5, space 2.5, ellipsis 7.5 wide; ascent 8, descent 2,
    // leading 1, so a line is 10 tall (11 with leading).
    AttributedString testString(const char* utf8, ParagraphStyle style = {}, double size = 10)
    {
        TextAttributes attributes;
        attributes.font = testing::testFont(size);
        attributes.paragraphStyle = style;
        return AttributedString(utf8, attributes);
    }

    constexpr double kUnlimited = TextContainer::kUnlimitedExtent;

    // Compares edges and sizes within 1e-6, because wrapped and scaled widths are floating-point
    // sums; a failure prints the whole actual rectangle.
    void expectRect(gfx::Rect actual, gfx::Rect expected)
    {
        EXPECT_NEAR(actual.minX(), expected.minX(), 1e-6) << actual.toString();
        EXPECT_NEAR(actual.minY(), expected.minY(), 1e-6) << actual.toString();
        EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << actual.toString();
        EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << actual.toString();
    }

    TEST(TextLayoutTest, MeasuringWrapsAtTheWidth)
    {
        ParagraphStyle spaced;
        // Added between lines and not after the last one: two lines give 10 + 5 + 10 = 25, not 30.
        spaced.lineSpacing = 5;
        ParagraphStyle tall;
        // Each line becomes 10 * 1.5 = 15 tall, so two lines give 30.
        tall.lineHeightMultiple = 1.5;
        ParagraphStyle natural;
        // Zero stands for the natural height; taken as a factor it would collapse the lines to
        // nothing.
        natural.lineHeightMultiple = 0;
        ParagraphStyle minimum;
        // The minimum wins over the natural height of 10, so two lines give 24.
        minimum.minimumLineHeight = 12;
        ParagraphStyle chars;
        // With 20 of room the first line takes "HI H", 7 + 3 + 2.5 + 7 = 19.5. Word wrapping would
        // move "HHH" down whole and, as it is 21 wide, still have to split it, which makes three
        // lines.
        chars.lineBreakMode = LineBreakMode::CharWrapping;
        struct Case {
            const char* name;
            const char* text;
            ParagraphStyle style;
            double width;
            bool leading;
            // The width is that of the widest line without the space it wrapped at: "HH HH" in 20
            // gives 14, not 16.5. Seven H in 20 go two to a line, since a third would need 21, so
            // they take four lines.
            gfx::Size expected;
            // Empty text has no line at all, while text ending in a line break has one more line
            // after it.
            size_t lines;
        } cases[] = {
            { "one line", "HH HH", {}, kUnlimited, false, { 30.5, 10 }, 1 },
            { "exact fit", "HH HH", {}, 30.5, false, { 30.5, 10 }, 1 },
            { "wraps at the space", "HH HH", {}, 20, false, { 14, 20 }, 2 },
            { "over-long word breaks between characters", "HHHHHHH", {}, 20, false, { 14, 40 }, 4 },
            { "word wrapping moves the whole word", "HI HHH", {}, 20, false, { 14, 30 }, 3 },
            { "char wrapping fills the line", "HI HHH", chars, 20, false, { 19.5, 20 }, 2 },
            { "line breaks", "HH\nH\r\nHHH", {}, kUnlimited, false, { 21, 30 }, 3 },
            { "trailing line break adds an empty line", "HH\n", {}, kUnlimited, false, { 14, 20 }, 2 },
            { "empty text", "", {}, kUnlimited, false, { 0, 0 }, 0 },
            { "with font leading", "HH HH", {}, 20, true, { 14, 22 }, 2 },
            { "line spacing between lines", "HH HH", spaced, 20, false, { 14, 25 }, 2 },
            { "line height multiple", "HH HH", tall, 20, false, { 14, 30 }, 2 },
            { "multiple 0 is natural", "HH HH", natural, 20, false, { 14, 20 }, 2 },
            { "minimum line height", "HH HH", minimum, 20, false, { 14, 24 }, 2 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            TextContainer container;
            container.size = { c.width, kUnlimited };
            // Leading adds 1 to each line, the last one included: two lines give 22.
            container.usesFontLeading = c.leading;
            TextLayout layout(testString(c.text, c.style), container);
            EXPECT_EQ(layout.lines().size(), c.lines);
            expectRect(layout.usedRect(), { 0, 0, c.expected.width, c.expected.height });
            // The static measurement must agree with a full layout of the same text, width and
            // leading.
            expectRect(TextLayout::boundingRect(testString(c.text, c.style), { c.width, kUnlimited }, c.leading),
                layout.usedRect());
        }
    }

    TEST(TextLayoutTest, MeasurementsScaleLinearlyWithFontSize)
    {
        // The font fit searches sizes by measuring, and exports scale what was fitted: both rely on this.
        for (auto name : { "LiberationSans", "DejaVuSans-Bold", "IMPACT" }) {
            SCOPED_TRACE(name);
            // Returns the size of the same 29-character sentence for a font size and a wrapping
            // width.
            auto measure = [&](double size, double width) {
                TextAttributes attributes;
                attributes.font = Font::named(name, size);
                return TextLayout::boundingRect(
                    AttributedString("Keep calm and carry on, 2024!", attributes), { width, kUnlimited });
            };
            // The reference at 10 pt, unwrapped; the results below are compared with this one
            // times the factor.
            auto unit = measure(10, kUnlimited);
            for (double factor : { 0.5, 3.3, 15.25 }) {
                auto scaled = measure(10 * factor, kUnlimited);
                // Kerned pairs keep Pango's rounding (half of 1/1024 pt each); plain advances are exact.
                EXPECT_NEAR(scaled.width(), unit.width() * factor, 1e-6 + 29 * 0.5 / 1024 * std::max(1.0, factor));
                EXPECT_NEAR(scaled.height(), unit.height() * factor, 1e-9);
                // At 0.6 of its full width the sentence needs two lines. The width grows with the
                // font, so the break must fall alike at each size and the height must be exactly
                // twice that of one line.
                auto wrapped = measure(10 * factor, unit.width() * factor * 0.6);
                EXPECT_NEAR(wrapped.height(), unit.height() * factor * 2, 1e-9);
            }
        }
    }

    TEST(TextLayoutTest, AFontOfNoSizeOrLessTakesNoRoom)
    {
        // A stored design may give a text a negative size: it draws nothing rather than text of some other size.
        for (double size : { 0.0, -10.0, -1e5 }) {
            SCOPED_TRACE(size);
            // The text has four visible letters, so a zero width can only come from the size. The
            // height is left open.
            auto rect = TextLayout::boundingRect(testString("HIox", {}, size), { kUnlimited, kUnlimited });
            EXPECT_EQ(rect.width(), 0);
        }
    }

    TEST(TextLayoutTest, WidthsAreExactMultiplesOfTheAdvances)
    {
        // Widths rounded up to whole points must not gain a point from summed rounding.
        for (double size : { 1.0, 10.0, 37.0, 41.3, 97.0, 300.0 }) {
            SCOPED_TRACE(size);
            // Ten H of 0.7 em each make 7 times the size, for example 289.1 at 41.3 pt. A rounding
            // error per glyph would add up tenfold here.
            auto rect = TextLayout::boundingRect(testString("HHHHHHHHHH", {}, size), { kUnlimited, kUnlimited });
            EXPECT_NEAR(rect.width(), 7 * size, 1e-6);
            TextLayout layout(testString("HoIx HoIx", {}, size));
            auto runs = layout.glyphRuns();
            ASSERT_FALSE(runs.empty());
            // Starts from the first glyph and adds up advances: each glyph must stand exactly
            // where the ones before it end, so positions and advances cannot drift apart.
            double x = runs.front().glyphs().front().position.x;
            for (auto& glyph : runs.front().glyphs()) {
                EXPECT_NEAR(glyph.position.x, x, 1e-6);
                x += glyph.advance;
            }
            // Two words of 7 + 6 + 3 + 5 = 21 and a space of 2.5 make 44.5 at 10 pt, scaled to the
            // size.
            EXPECT_NEAR(layout.usedRect().width(), (7 + 6 + 3 + 5) * 2 * size / 10 + 2.5 * size / 10, 1e-6);
            // Text laid out in exactly its measured width stays on one line.
            TextContainer exact;
            // Feeds the measured width back as the limit. If it came out even slightly too small,
            // the second word would wrap.
            exact.size = { layout.usedRect().width(), kUnlimited };
            EXPECT_EQ(TextLayout(testString("HoIx HoIx", {}, size), exact).lines().size(), 1u);
        }
    }

    // A maximum of 0 lines means no limit, as the "no limit" case shows with its three lines.
    TextContainer containerOf(double width, double height = kUnlimited, size_t maximumLines = 0,
        LineBreakMode mode = LineBreakMode::WordWrapping)
    {
        TextContainer container;
        container.size = { width, height };
        container.maximumNumberOfLines = maximumLines;
        container.lineBreakMode = mode;
        return container;
    }

    TEST(TextLayoutTest, LineLimitsAndTruncation)
    {
        ParagraphStyle tailStyle;
        // Truncation asked for by the text instead of the container, whose own mode stays at word
        // wrapping in the case that uses this.
        tailStyle.lineBreakMode = LineBreakMode::TruncatingTail;
        struct Case {
            const char* name;
            const char* text;
            ParagraphStyle style;
            TextContainer container;
            // The last line's range takes in all the text that was cut: "HH HH HH" limited to two
            // lines gives { 3, 5 }, up to the end, although only part of it is drawn.
            std::vector<TextRange> ranges;
            // The ellipsis counts with 7.5. A tail cut keeps "H" and the ellipsis, 7 + 7.5 = 14.5,
            // because a second H would need 21.5 of the 20. The middle cut keeps the first H and
            // the last I, 7 + 7.5 + 3 = 17.5.
            std::vector<double> widths;
            // Also true when only the paragraph style cut a line: "HH HH HH" needs 47 of the 40,
            // so it becomes "HH HH" and an ellipsis, 30.5 + 7.5 = 38.
            bool truncated;
            // Character index of the first and last glyph of the last line.
            size_t firstGlyph;
            // An ellipsis carries the index of the first character it replaces: 4 after a tail cut
            // that keeps character 3, and 2, the line break, when a whole paragraph is left over.
            // In a line cut without an ellipsis the last glyph is the trailing space, which the
            // width leaves out.
            size_t lastGlyph;
        } cases[] = {
            { "no limit", "HH HH HH", {}, containerOf(20), { { 0, 3 }, { 3, 3 }, { 6, 2 } }, { 14, 14, 14 }, false, 6,
                7 },
            { "tail: the last line ends in an ellipsis", "HH HH HH", {},
                containerOf(20, kUnlimited, 2, LineBreakMode::TruncatingTail), { { 0, 3 }, { 3, 5 } }, { 14, 14.5 },
                true, 3, 4 },
            { "head: the ellipsis comes first", "HH HH HH", {},
                containerOf(20, kUnlimited, 2, LineBreakMode::TruncatingHead), { { 0, 3 }, { 3, 5 } }, { 14, 14.5 },
                true, 3, 7 },
            { "middle keeps both ends", "HI HI HI", {}, containerOf(20, kUnlimited, 1, LineBreakMode::TruncatingMiddle),
                { { 0, 8 } }, { 17.5 }, true, 0, 7 },
            { "wrapping modes cut without an ellipsis", "HH HH HH", {}, containerOf(20, kUnlimited, 2),
                { { 0, 3 }, { 3, 5 } }, { 14, 14 }, true, 3, 5 },
            { "lines that do not fit the height are dropped", "HH HH HH", {},
                containerOf(20, 25, 0, LineBreakMode::TruncatingTail), { { 0, 3 }, { 3, 5 } }, { 14, 14.5 }, true, 3,
                4 },
            { "the first line stays even when too tall", "HH HH HH", {}, containerOf(20, 5, 0, LineBreakMode::Clipping),
                { { 0, 8 } }, { 14 }, true, 0, 2 },
            { "later paragraphs count as left over", "HH\nHH", {},
                containerOf(40, kUnlimited, 1, LineBreakMode::TruncatingTail), { { 0, 5 } }, { 21.5 }, true, 0, 2 },
            { "paragraph style truncates each paragraph", "HH HH HH\nHH", tailStyle, containerOf(40),
                { { 0, 9 }, { 9, 2 } }, { 38, 14 }, true, 9, 10 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            TextLayout layout(testString(c.text, c.style), c.container);
            // Must stop the test on a mismatch, because the loop below indexes the lines by the
            // expected count.
            ASSERT_EQ(layout.lines().size(), c.ranges.size());
            for (size_t i = 0; i < c.ranges.size(); ++i) {
                EXPECT_EQ(layout.lines()[i].range, c.ranges[i]) << i;
                EXPECT_NEAR(layout.lines()[i].usedRect.width(), c.widths[i], 1e-6) << i;
            }
            EXPECT_EQ(layout.isTruncated(), c.truncated);
            // The visible range reaches as far as the last line's range, so it also includes text
            // hidden behind an ellipsis.
            EXPECT_EQ(layout.visibleRange().end(), c.ranges.back().end());
            auto runs = layout.glyphRuns();
            ASSERT_FALSE(runs.empty());
            std::vector<Glyph> lastLine;
            for (auto& run : runs) {
                for (auto& glyph : run.glyphs()) {
                    // A glyph's y is its baseline. The baseline of an earlier line lies above the
                    // top of the last line, for example 8 against 10, so this keeps the last
                    // line's glyphs only.
                    if (glyph.position.y > layout.lines().back().rect.minY())
                        lastLine.push_back(glyph);
                }
            }
            ASSERT_FALSE(lastLine.empty());
            EXPECT_EQ(lastLine.front().characterIndex, c.firstGlyph);
            EXPECT_EQ(lastLine.back().characterIndex, c.lastGlyph);
        }
    }

    TEST(TextLayoutTest, AlignmentPlacesLinesInTheContainer)
    {
        struct Case {
            const char* name;
            const char* text;
            TextAlignment alignment;
            // The left edge is what remains of 40 after the line's width: centred (40 - 30.5) / 2
            // = 4.75 and (40 - 14) / 2 = 13, right-aligned 9.5 and 26.
            std::vector<double> x;
            // Justifying widens the space of the first line from 2.5 to 12 to fill 40; the last
            // line keeps its 14.
            std::vector<double> widths;
        } cases[] = {
            { "left", "HH HH HH", TextAlignment::Left, { 0, 0 }, { 30.5, 14 } },
            { "natural left to right", "HH HH HH", TextAlignment::Natural, { 0, 0 }, { 30.5, 14 } },
            { "center", "HH HH HH", TextAlignment::Center, { 4.75, 13 }, { 30.5, 14 } },
            { "right", "HH HH HH", TextAlignment::Right, { 9.5, 26 }, { 30.5, 14 } },
            { "justified stretches all but the last line", "HH HH HH", TextAlignment::Justified, { 0, 0 }, { 40, 14 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            ParagraphStyle style;
            style.alignment = c.alignment;
            TextLayout layout(testString(c.text, style), containerOf(40));
            ASSERT_EQ(layout.lines().size(), c.x.size());
            for (size_t i = 0; i < c.x.size(); ++i) {
                EXPECT_NEAR(layout.lines()[i].usedRect.minX(), c.x[i], 1e-6) << i;
                EXPECT_NEAR(layout.lines()[i].usedRect.width(), c.widths[i], 1e-6) << i;
                // The line's rect spans the container whatever the alignment; only usedRect
                // follows the text.
                EXPECT_NEAR(layout.lines()[i].rect.width(), 40, 1e-6);
            }
        }

        // Right-to-left text aligns right naturally.
        TextAttributes hebrew;
        hebrew.font = Font::named("DejaVuSans", 10);
        TextLayout rtl(AttributedString("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", hebrew), containerOf(100));
        ASSERT_EQ(rtl.lines().size(), 1u);
        // Rules out an empty line, whose right edge could meet the next check without any text.
        EXPECT_GT(rtl.lines()[0].usedRect.width(), 0);
        EXPECT_NEAR(rtl.lines()[0].usedRect.maxX(), 100, 1e-6);
    }

    TEST(TextLayoutTest, LinesTakeTheTallestRunAndPutExtraHeightAbove)
    {
        auto string = testString("Hx");
        TextAttributes big;
        big.font = testing::testFont(20);
        // Only the x gets 20 pt, so one line holds two sizes: H is 7 wide and x is 10, together
        // 17.
        string.addAttributes(big, { 1, 1 });
        TextLayout layout(string);
        ASSERT_EQ(layout.lines().size(), 1u);
        // Ascent and descent come from the larger run, 0.8 and 0.2 of 20, and both runs share that
        // baseline.
        EXPECT_DOUBLE_EQ(layout.lines()[0].ascent, 16);
        EXPECT_DOUBLE_EQ(layout.lines()[0].descent, 4);
        EXPECT_DOUBLE_EQ(layout.lines()[0].baseline, 16);
        EXPECT_DOUBLE_EQ(layout.usedRect().height(), 20);
        EXPECT_DOUBLE_EQ(layout.usedRect().width(), 17);

        ParagraphStyle tall;
        tall.lineHeightMultiple = 2;
        TextLayout doubled(testString("H\nH", tall));
        ASSERT_EQ(doubled.lines().size(), 2u);
        // A doubled line is 20 tall, and the extra 10 goes above the text: the baseline is 10 + 8
        // = 18. Below it only the descent of 2 remains. The second line starts at 20, so its
        // baseline is at 38.
        EXPECT_DOUBLE_EQ(doubled.lines()[0].baseline, 18);
        EXPECT_DOUBLE_EQ(doubled.lines()[1].baseline, 38);
        EXPECT_DOUBLE_EQ(doubled.lines()[1].rect.minY(), 20);
    }

    TEST(TextLayoutTest, LetterSpacingGoesBetweenCharacters)
    {
        auto string = testString("HHx");
        TextAttributes spacing;
        spacing.kern = 1;
        string.addAttributes(spacing, { 0, 3 });
        // Pango spaces graphemes apart and adds nothing after the last one.
        EXPECT_NEAR(TextLayout(string).usedRect().width(), 21, 1e-6);
        // Zero must replace the earlier 1 and bring back the plain width of 7 + 7 + 5 = 19; with
        // two gaps of 1 it was 21.
        spacing.kern = 0;
        string.addAttributes(spacing, { 0, 3 });
        EXPECT_NEAR(TextLayout(string).usedRect().width(), 19, 1e-6);
    }

    TEST(TextLayoutTest, Utf16RangesWithEmojiAndCombiningMarks)
    {
        // "H", U+1F600 (two units), "x", " ", "e" + U+0301: fallback fonts draw the emoji and the accent.
        TextLayout layout(testString("H\xF0\x9F\x98\x80x e\xCC\x81"));
        ASSERT_EQ(layout.lines().size(), 1u);
        // Seven UTF-16 units: H at 0, the emoji at 1 and 2, x at 3, the space at 4, e at 5 and its
        // accent at 6.
        EXPECT_EQ(layout.lines()[0].range, TextRange(0, 7));
        std::vector<size_t> starts;
        for (auto& run : layout.glyphRuns()) {
            for (auto& glyph : run.glyphs())
                starts.push_back(glyph.characterIndex);
        }
        EXPECT_EQ(starts.front(), 0u);
        EXPECT_NE(std::find(starts.begin(), starts.end(), 1u), starts.end());
        EXPECT_NE(std::find(starts.begin(), starts.end(), 3u), starts.end());
        EXPECT_NE(std::find(starts.begin(), starts.end(), 5u), starts.end());
        // Index 2 is the second half of the emoji's surrogate pair, so no glyph may start there.
        EXPECT_EQ(std::find(starts.begin(), starts.end(), 2u), starts.end());

        auto emoji = layout.boundingRect({ 1, 2 });
        EXPECT_NEAR(emoji.minX(), 7, 1e-6);
        EXPECT_GT(emoji.width(), 5);
        double emojiMiddle = emoji.midX();
        // Taken from the laid out line because a fallback font can make it taller than 10.
        double lineMiddle = layout.lines()[0].rect.midY();
        EXPECT_EQ(layout.characterIndexAt({ emojiMiddle - 1, lineMiddle }), 1u);
        EXPECT_EQ(layout.insertionIndexAt({ emojiMiddle - 1, lineMiddle }), 1u);
        // Past the middle of the emoji the caret goes behind both units, from 1 straight to 3.
        EXPECT_EQ(layout.insertionIndexAt({ emojiMiddle + 1, lineMiddle }), 3u);

        auto accented = layout.boundingRect({ 5, 2 });
        EXPECT_GT(accented.width(), 0);
        EXPECT_EQ(layout.characterIndexAt({ accented.midX(), lineMiddle }), 5u);
        // Near the right edge the caret goes behind the letter and its accent, which is the end of
        // the text.
        EXPECT_EQ(layout.insertionIndexAt({ accented.maxX() - 0.5, lineMiddle }), 7u);
        // Half of a combining sequence is never a caret position.
        EXPECT_NE(layout.insertionIndexAt({ accented.midX() + 0.1, lineMiddle }), 6u);
    }

    TEST(TextLayoutTest, HitTestingFindsTheCharacterUnderAPoint)
    {
        // Lines "HH " (0..3) and "HH" (3..5), 10 tall; H is 7 wide.
        TextLayout layout(testString("HH HH"), containerOf(20));
        struct Case {
            gfx::Point point;
            size_t character;
            // The character is the one whose box holds the point, while the caret goes to the
            // nearer side of it: x 6 is inside the first H, 0 to 7, but past its middle at 3.5, so
            // the character is 0 and the caret 1. Points outside the text go to the nearest line
            // and then to its nearest end.
            size_t insertion;
        } cases[] = {
            { { 1, 5 }, 0, 0 },
            { { 6, 5 }, 0, 1 },
            { { 8, 5 }, 1, 1 },
            { { 1, 15 }, 3, 3 },
            { { 13, 15 }, 4, 5 },
            { { 100, 15 }, 4, 5 },
            { { -5, -5 }, 0, 0 },
            { { 1, 100 }, 3, 3 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.point.toString());
            EXPECT_EQ(layout.characterIndexAt(c.point), c.character);
            EXPECT_EQ(layout.insertionIndexAt(c.point), c.insertion);
        }

        // Right of a line that ends in a line break: the last character, and the caret before the break.
        TextLayout broken(testString("HH\nHH"));
        EXPECT_EQ(broken.characterIndexAt({ 100, 5 }), 1u);
        EXPECT_EQ(broken.insertionIndexAt({ 100, 5 }), 2u);
        // The last line has no break to stay in front of, so the caret goes to the very end.
        EXPECT_EQ(broken.insertionIndexAt({ 100, 15 }), 5u);

        TextLayout empty(testString(""));
        // With no characters there is nothing to find, and both queries answer 0.
        EXPECT_EQ(empty.characterIndexAt({ 3, 3 }), 0u);
        EXPECT_EQ(empty.insertionIndexAt({ 3, 3 }), 0u);
    }

    TEST(TextLayoutTest, RectsOfRangesAndCarets)
    {
        TextLayout layout(testString("HH HH"), containerOf(20));
        // Characters 1 to 3 lie on both lines, so the result is the union: x 7 to 14 above and 0
        // to 7 below give one box of 14 by 20.
        expectRect(layout.boundingRect({ 1, 3 }), { 0, 0, 14, 20 });
        expectRect(layout.boundingRect({ 4, 1 }), { 7, 10, 7, 10 });
        expectRect(layout.boundingRect({ 0, 5 }), { 0, 0, 14, 20 });
        // An empty range (this one clamped to the end) gives a zero-width band where it stands.
        expectRect(layout.boundingRect({ 9, 3 }), { 14, 10, 0, 10 });

        expectRect(layout.caretRect(0), { 0, 0, 0, 10 });
        // Index 4 stands between the two H of the second line, hence x 7 and y 10.
        expectRect(layout.caretRect(4), { 7, 10, 0, 10 });
        expectRect(layout.caretRect(5), { 14, 10, 0, 10 });
        // Empty text has no line to take a height from, so the caret uses the default font and not
        // the 10 pt font passed to testString.
        expectRect(TextLayout(testString("")).caretRect(0),
            { 0, 0, 0, Font::defaultFont().ascender() - Font::defaultFont().descender() });
    }

    TEST(TextLayoutTest, GlyphRunsGiveEachGlyphsAdvanceAndPosition)
    {
        TextLayout layout(testString("HI\nxo", {}, 20));
        auto runs = layout.glyphRuns();
        // One run per line here, since the font does not change within a line.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].font().fontName(), "VantorTest-Regular");
        EXPECT_DOUBLE_EQ(runs[0].font().pointSize(), 20);
        // The line break at index 2 belongs to no run's range here and has no glyph in the first
        // run.
        EXPECT_EQ(runs[0].characterRange(), TextRange(0, 2));
        ASSERT_EQ(runs[0].glyphCount(), 2u);
        EXPECT_DOUBLE_EQ(runs[0].glyphs()[0].advance, 14);
        EXPECT_DOUBLE_EQ(runs[0].glyphs()[1].advance, 6);
        EXPECT_DOUBLE_EQ(runs[0].width(), 20);
        EXPECT_EQ(runs[0].glyphs()[1].position, gfx::Point(14, 16));
        // Positions lie on the baseline: the second line starts at 20, and its ascent of 16 gives
        // 36.
        EXPECT_EQ(runs[1].glyphs()[0].position, gfx::Point(0, 36));
        EXPECT_EQ(runs[1].glyphs()[1].position, gfx::Point(10, 36));
        EXPECT_FALSE(runs[0].hasColorGlyphs());

        // The outline of H: a box from x 100 to 600 and y 0 to 700 per 1000 em.
        expectRect(runs[0].glyphPath(0, { 0, 16 }).bounds(), { 2, 2, 10, 14 });
        // Only an overlap is asked for: the area is the advance of x, 10 wide, directly above the
        // given baseline point.
        EXPECT_TRUE(runs[1].glyphPath(0, { 5, 5 }).bounds().intersects({ 5, -5, 10, 10 }));
    }

} // namespace
} // namespace text
