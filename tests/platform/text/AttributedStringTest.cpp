/*
 * Checks a string type that takes and returns UTF-8 text, addresses it in UTF-16 code units and
 * carries text attributes as runs. A range is a start and a length, and the runs cover the text in
 * order without gaps, with neighbours of equal attributes joined into one. Many tests edit a
 * string through setAttributes, addAttributes or replaceCharacters and then compare runs() as a
 * whole, so both the attributes and the exact run borders are checked. The colored and kerned
 * helpers each fill a single attribute and leave the rest at their defaults.
 */
#include "platform/text/AttributedString.h"

#include <gtest/gtest.h>

#include "tests/platform/text/TextTestSupport.h"

namespace text {
namespace {

    using testing::kBlue;
    using testing::kRed;

    TextAttributes colored(gfx::Color color)
    {
        TextAttributes attributes;
        attributes.foregroundColor = color;
        return attributes;
    }

    TextAttributes kerned(double kern)
    {
        TextAttributes attributes;
        attributes.kern = kern;
        return attributes;
    }

    using Runs = std::vector<AttributedString::Run>;

    // A character beyond U+FFFF takes two units, and a combining mark or joiner takes one. The
    // family emoji is thus 2 + 1 + 2 = 5, and "cafe" with a combining accent is 5 while the
    // precomposed form is 4.
    TEST(AttributedStringTest, LengthsAndRangesAreInUtf16CodeUnits)
    {
        struct Case {
            const char* name;
            const char* utf8;
            size_t length;
        } cases[] = {
            { "ascii", "Hello", 5 },
            { "latin accents", "caf\xC3\xA9", 4 },
            { "combining acute", "cafe\xCC\x81", 5 },
            { "emoji outside the BMP",
                "a\xF0\x9F\x98\x80"
                "b",
                4 },
            { "family emoji with joiners", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 5 },
            { "invalid bytes become U+FFFD",
                "a\xFF"
                "b",
                3 },
            { "empty", "", 0 },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            AttributedString string(c.utf8);
            EXPECT_EQ(string.length(), c.length);
        }

        AttributedString string("a\xF0\x9F\x98\x80"
                                "b");
        // The units are a at 0, the emoji at 1 and 2, b at 3; in bytes the emoji fills 1 to 4 and
        // b is at 5. So unit 3 and byte 5 name the same place.
        EXPECT_EQ(string.substring({ 1, 2 }), "\xF0\x9F\x98\x80");
        EXPECT_EQ(string.substring({ 3, 1 }), "b");
        EXPECT_EQ(string.utf8Offset(3), 5u);
        EXPECT_EQ(string.utf16Offset(5), 3u);
        // Inside the pair: the pair's start.
        EXPECT_EQ(string.utf8Offset(2), 1u);
    }

    TEST(AttributedStringTest, AttributeRunEditing)
    {
        struct Case {
            const char* name;
            // A plain function pointer, so the edits must be lambdas without captures.
            void (*edit)(AttributedString&);
            Runs expected;
        } cases[] = {
            { "set in the middle splits the run",
                [](AttributedString& s) {
                    // Covers units 2, 3 and 4, which leaves the plain runs { 0, 2 } and { 5, 5 }.
                    s.setAttributes(colored(kRed), { 2, 3 });
                },
                { { { 0, 2 }, {} }, { { 2, 3 }, colored(kRed) }, { { 5, 5 }, {} } } },
            { "set over the whole text",
                [](AttributedString& s) {
                    s.setAttributes(colored(kRed), { 0, 10 });
                },
                { { { 0, 10 }, colored(kRed) } } },
            { "range past the end is clamped",
                [](AttributedString& s) {
                    // Only units 8 and 9 exist from here on, so a length of 100 is cut to 2.
                    s.setAttributes(colored(kRed), { 8, 100 });
                },
                { { { 0, 8 }, {} }, { { 8, 2 }, colored(kRed) } } },
            { "equal neighbours merge",
                [](AttributedString& s) {
                    s.setAttributes(colored(kRed), { 0, 3 });
                    // Touches the first range at 3 with the same colour, so runs() must show one
                    // run { 0, 6 } and not two of length 3.
                    s.setAttributes(colored(kRed), { 3, 3 });
                },
                { { { 0, 6 }, colored(kRed) }, { { 6, 4 }, {} } } },
            { "add keeps the other attributes",
                [](AttributedString& s) {
                    s.setAttributes(colored(kRed), { 0, 6 });
                    // The added kern covers 4 to 7 and the red 0 to 5, so they overlap on 4 and 5
                    // only: those get both, while 6 and 7 get the kern alone.
                    s.addAttributes(kerned(2), { 4, 4 });
                },
                { { { 0, 4 }, colored(kRed) },
                    { { 4, 2 },
                        [] {
                            auto a = colored(kRed);
                            a.kern = 2;
                            return a;
                        }() },
                    { { 6, 2 }, kerned(2) }, { { 8, 2 }, {} } } },
            { "add replaces the same attribute",
                [](AttributedString& s) {
                    s.setAttributes(colored(kRed), { 0, 10 });
                    s.addAttributes(colored(kBlue), { 0, 5 });
                },
                { { { 0, 5 }, colored(kBlue) }, { { 5, 5 }, colored(kRed) } } },
            { "set replaces every attribute",
                [](AttributedString& s) {
                    s.addAttributes(kerned(1), { 0, 10 });
                    s.setAttributes(colored(kRed), { 0, 10 });
                },
                { { { 0, 10 }, colored(kRed) } } },
            { "remove an attribute",
                [](AttributedString& s) {
                    auto both = colored(kRed);
                    both.kern = 3;
                    s.setAttributes(both, { 0, 10 });
                    // Takes the kern from the second half only, so the single run splits at 5 and
                    // the colour stays on both sides.
                    s.removeAttribute(AttributeKey::Kern, { 5, 5 });
                },
                { { { 0, 5 },
                      [] {
                          auto a = colored(kRed);
                          a.kern = 3;
                          return a;
                      }() },
                    { { 5, 5 }, colored(kRed) } } },
            { "empty range changes nothing",
                [](AttributedString& s) {
                    s.setAttributes(colored(kRed), { 4, 0 });
                },
                { { { 0, 10 }, {} } } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            AttributedString string("0123456789");
            c.edit(string);
            EXPECT_EQ(string.runs(), c.expected) << string.toString();
        }
    }

    TEST(AttributedStringTest, AttributesAtIndexReportTheLongestEffectiveRange)
    {
        AttributedString string("0123456789", colored(kRed));
        string.setAttributes(colored(kBlue), { 3, 4 });
        // The same colour inside the blue run must not split it, so index 5 still reports { 3, 4 }
        // below and not { 5, 1 }.
        string.setAttributes(colored(kBlue), { 5, 1 });
        TextRange range;
        EXPECT_EQ(string.attributesAt(0, &range), colored(kRed));
        EXPECT_EQ(range, TextRange(0, 3));
        EXPECT_EQ(string.attributesAt(5, &range), colored(kBlue));
        EXPECT_EQ(range, TextRange(3, 4));
        // An index equal to the length is allowed and gives no attributes and an empty range at
        // the end.
        EXPECT_EQ(string.attributesAt(10, &range), TextAttributes {});
        EXPECT_EQ(range, TextRange(10, 0));
    }

    TEST(AttributedStringTest, ReplacedCharactersTakeTheFirstReplacedCharactersAttributes)
    {
        struct Case {
            const char* name;
            TextRange range;
            const char* replacement;
            const char* text;
            Runs expected;
        } cases[] = {
            { "replace across runs", { 2, 4 }, "xy", "01xy6789",
                { { { 0, 4 }, colored(kRed) }, { { 4, 4 }, colored(kBlue) } } },
            { "replace the start of the blue run", { 5, 2 }, "XYZ", "01234XYZ789",
                { { { 0, 5 }, colored(kRed) }, { { 5, 6 }, colored(kBlue) } } },
            { "insert takes the character before", { 5, 0 }, "ab", "01234ab56789",
                { { { 0, 7 }, colored(kRed) }, { { 7, 5 }, colored(kBlue) } } },
            { "insert at the start takes the first character", { 0, 0 }, "ab", "ab0123456789",
                { { { 0, 7 }, colored(kRed) }, { { 7, 5 }, colored(kBlue) } } },
            { "delete", { 3, 4 }, "", "012789", { { { 0, 3 }, colored(kRed) }, { { 3, 3 }, colored(kBlue) } } },
            { "replace everything", { 0, 10 }, "new", "new", { { { 0, 3 }, colored(kRed) } } },
            { "emoji replacement counts two units", { 0, 1 }, "\xF0\x9F\x98\x80",
                "\xF0\x9F\x98\x80"
                "123456789",
                { { { 0, 6 }, colored(kRed) }, { { 6, 5 }, colored(kBlue) } } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            AttributedString string("0123456789", colored(kRed));
            // Red covers 0 to 4 and blue 5 to 9. Replacing { 2, 4 } removes 2 to 5, and "xy" takes
            // the red of unit 2: red is then 2 + 2 = 4 long and blue keeps 6 to 9, also 4.
            string.setAttributes(colored(kBlue), { 5, 5 });
            string.replaceCharacters(c.range, c.replacement);
            EXPECT_EQ(string.string(), c.text);
            EXPECT_EQ(string.runs(), c.expected) << string.toString();
        }
    }

    TEST(AttributedStringTest, EditsNeverSplitASurrogatePair)
    {
        AttributedString string("a\xF0\x9F\x98\x80"
                                "b");
        // Replacing the low half alone removes the whole emoji.
        string.replaceCharacters({ 2, 1 }, "-");
        EXPECT_EQ(string.string(), "a-b");
        EXPECT_EQ(string.length(), 3u);

        AttributedString other("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
        // The range starts on the low half of the first emoji and ends on the high half of the
        // second, so it widens to both whole pairs.
        EXPECT_EQ(other.attributedSubstring({ 1, 2 }).string(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    }

    TEST(AttributedStringTest, ReplacingWithAnAttributedStringKeepsItsRuns)
    {
        AttributedString string("0123456789", colored(kRed));
        AttributedString insert("AB", colored(kBlue));
        string.replaceCharacters({ 4, 2 }, insert);
        EXPECT_EQ(string.string(), "0123AB6789");
        EXPECT_EQ(string.runs(),
            (Runs { { { 0, 4 }, colored(kRed) }, { { 4, 2 }, colored(kBlue) }, { { 6, 4 }, colored(kRed) } }));

        // The red "!" joins the red run { 6, 4 } before it, making { 6, 5 }.
        string.append(AttributedString("!", colored(kRed)));
        EXPECT_EQ(string.length(), 11u);
        EXPECT_EQ(string.runs().back(), (AttributedString::Run { { 6, 5 }, colored(kRed) }));

        // Runs of a substring count from its own start, so the blue run at 4 in the source is at 1
        // here.
        auto sub = string.attributedSubstring({ 3, 4 });
        EXPECT_EQ(sub.string(), "3AB6");
        EXPECT_EQ(sub.runs(),
            (Runs { { { 0, 1 }, colored(kRed) }, { { 1, 2 }, colored(kBlue) }, { { 3, 1 }, colored(kRed) } }));
    }

} // namespace
} // namespace text
