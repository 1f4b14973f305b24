/*
 * Pins down the text helpers with literal inputs and outputs: trimming, case, replacing,
 * splitting, number parsing and printing, formatting, Base64, and making text fit or print on one
 * line. Most tests walk a table and trace the current case, so a failure names its row. Non-ASCII
 * input is mostly written as UTF-8 byte escapes, which keeps the exact bytes under test visible.
 */
#include "platform/base/Strings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(StringsTest, TrimCaseAndReplace)
{
    // The last three bytes are U+2003, an em space, so trimming covers Unicode whitespace as well
    // as ASCII. The space between the words stays.
    EXPECT_EQ(base::trimmingWhitespaceAndNewlines(" \t\n meme text \r\n\xE2\x80\x83"), "meme text");
    EXPECT_EQ(base::trimmingWhitespaceAndNewlines(" \n "), "");
    // The literal is split because a hex escape takes in every hex digit after it, and the "e" is
    // one. Uppercasing may lengthen text: one sharp s becomes two letters.
    EXPECT_EQ(base::uppercased("stra\xC3\x9F"
                               "e"),
        "STRASSE");
    EXPECT_EQ(base::lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    // Bytes outside ASCII stay as they are, valid UTF-8 or not.
    EXPECT_EQ(base::asciiLowercased("\xC3\x89T.TTF\xFF"), "\xC3\x89t.ttf\xFF");
    EXPECT_EQ(base::replacingOccurrences("{STROKE-WIDTH} and {STROKE-WIDTH}", "{STROKE-WIDTH}", "2.5"), "2.5 and 2.5");
    // Matches are taken from the left without overlapping: the first two letters become "b" and
    // the third has no partner left.
    EXPECT_EQ(base::replacingOccurrences("aaa", "aa", "b"), "ba");
    EXPECT_EQ(base::replacingOccurrences("abc", "", "x"), "abc");
    EXPECT_EQ(
        base::splitDroppingEmpty("  funny  cat meme ", ' '), (std::vector<std::string> { "funny", "cat", "meme" }));
    EXPECT_TRUE(base::splitDroppingEmpty("", ' ').empty());
}

TEST(StringsTest, ShortestDescriptionAlwaysShowsItIsReal)
{
    struct Case {
        double value;
        const char* text;
    };
    // A whole number gains ".0", but 1e+16 does not, as its exponent already marks it as real. One
    // third shows just enough digits to read back as the same double.
    for (Case c : { Case { 2.5, "2.5" }, Case { 3, "3.0" }, Case { -0.0, "-0.0" }, Case { 0.1, "0.1" },
             Case { 1e16, "1e+16" }, Case { 1.0 / 3, "0.3333333333333333" } }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::shortestDescription(c.value), c.text);
    }
    EXPECT_EQ(base::shortestDescription(NAN), "nan");
    EXPECT_EQ(base::shortestDescription(-INFINITY), "-inf");
}

TEST(StringsTest, WholeTextNumberParsing)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        { "1.5", 1.5 },
        { "-2", -2 },
        { "+4", 4 },
        { "1e3", 1000 },
        { ".5", 0.5 },
        { "0x1p3", 8 },
        { "3", 3 },
        { " 1.5", std::nullopt },
        { "1.5 ", std::nullopt },
        { "1,5", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
        { "1.5abc", std::nullopt },
    };
    // The number must take up the whole text, so a space at either end fails just as trailing
    // letters do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::parseWholeDouble(c.text), c.value);
    }
    EXPECT_TRUE(std::isinf(*base::parseWholeDouble("inf")));
    // Reading as a 32-bit float loses precision the way the documents expect.
    EXPECT_EQ(base::parseWholeFloat("0.1"), 0.1f);
    EXPECT_NE(static_cast<double>(*base::parseWholeFloat("0.1")), 0.1);
    EXPECT_FALSE(base::parseWholeFloat("\t2"));
}

TEST(StringsTest, FormattingAndBase64)
{
    EXPECT_EQ(base::formatted("%03d", 7), "007");
    EXPECT_EQ(base::formatted("#%02X%02X%02X%02X", 255, 0, 16, 128), "#FF001080");
    // Builds another format string: "%%" becomes a percent sign and "%d" becomes 4, leaving
    // "%04d".
    EXPECT_EQ(base::formatted("%%0%dd", 4), "%04d");
    // The double nearest 1.005 lies slightly below it, so two decimals round down.
    EXPECT_EQ(base::formatted("%.2f", 1.005), "1.00");
    // A long result must come back whole rather than cut to a fixed buffer size.
    EXPECT_EQ(base::formatted("%s", std::string(1000, 'x').c_str()).size(), 1000u);
    struct Case {
        const char* bytes;
        const char* encoded;
    };
    for (Case c : { Case { "", "" }, Case { "f", "Zg==" }, Case { "fo", "Zm8=" }, Case { "foo", "Zm9v" },
             Case { "foobar", "Zm9vYmFy" }, Case { "\xFF\xFE", "//4=" } }) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(base::base64Encode(c.bytes), c.encoded);
    }
}

TEST(StringsTest, PrintableTextSpellsOutWhatWouldChangeTheLine)
{
    // Holds std::string rather than a C string so that a row can contain a zero byte; that row
    // passes its length, 3 + 1 + 4 = 8.
    struct Case {
        std::string text;
        std::string printed;
    };
    std::vector<Case> cases {
        { "photo 1.png", "photo 1.png" },
        { "caf\xC3\xA9 \xF0\x9F\x98\x80.gif", "caf\xC3\xA9 \xF0\x9F\x98\x80.gif" },
        { "two\nlines.png", "two\\nlines.png" },
        { "a\tb\rc", "a\\tb\\rc" },
        { "\x1b[31mred", "\\x1b[31mred" },
        { std::string("nul\0byte", 8), "nul\\x00byte" },
        { "del\x7f", "del\\x7f" },
        { "c1 \xC2\x85 next line", "c1 \\u{0085} next line" },
        { "gnp.\xE2\x80\xAEtxt", "gnp.\\u{202E}txt" },
        { "line\xE2\x80\xA8sep", "line\\u{2028}sep" },
        { "bad \xFF byte", "bad \\xff byte" },
        { "cut \xE2\x82", "cut \\xe2\\x82" },
        { "overlong \xC0\xAF", "overlong \\xc0\\xaf" },
        { "surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80" },
    };
    // Valid but disruptive characters beyond ASCII are spelled by code point, while bytes that are
    // not valid UTF-8 are spelled one by one, so a cut sequence of two bytes gives two escapes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(base::printableText(c.text), c.printed);
    }
}

TEST(StringsTest, ShortenedInTheMiddleKeepsBothEndsByCharacter)
{
    struct Case {
        std::string text;
        size_t most;
        std::string shortened;
    };
    // The limit counts the ellipsis too. Eleven letters held to 10 leave nine to keep, and the odd
    // one goes to the front: five, the ellipsis, four.
    std::vector<Case> cases {
        { "short.png", 20, "short.png" },
        { "abcdefghij", 10, "abcdefghij" },
        { "abcdefghijk", 10, "abcde…hijk" },
        { "/home/a/very/long/folder/name.png", 15, "/home/a…ame.png" },
        // Characters, not bytes: a letter of two bytes is never cut in half.
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9\xC3\xA9…\xC3\xA9\xC3\xA9" },
        { "abc", 1, "…" },
        { "abc", 0, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::shortenedInTheMiddle(c.text, c.most), c.shortened);
    }
}

} // namespace
