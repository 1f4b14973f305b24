/*
 * Checks the bridge between UTF-8 text and UTF-16 positions: lengths, offsets, substrings and
 * conversion both ways, plus counting and cutting by grapheme cluster. Bytes, UTF-16 units and
 * clusters are three different measures, and the texts are chosen so that they disagree. Offsets
 * that do not fall on a character boundary give no result instead of being rounded.
 */
#include "platform/base/Utf16.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16Test, LengthsAndClustersOfAwkwardText)
{
    struct Case {
        const char* name;
        std::string text;
        size_t utf16Length;
        size_t clusters;
    };
    // Characters beyond the basic plane take two units. The family is three such emoji plus two
    // joiners, 3 * 2 + 2 = 8 units, yet one cluster. Each malformed byte counts as one unit and
    // one cluster.
    const Case cases[] = {
        { "empty", "", 0, 0 },
        { "ascii", "meme", 4, 4 },
        { "accented", "caf\xC3\xA9", 4, 4 },
        { "combining acute", "cafe\xCC\x81", 5, 4 },
        { "emoji outside the basic plane",
            "a\xF0\x9F\x98\x80"
            "b",
            4, 3 },
        { "flag", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 4, 1 },
        { "family with joiners", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 8, 1 },
        { "skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4, 1 },
        { "hangul jamo", "\xE1\x84\x80\xE1\x85\xA1", 2, 1 },
        { "crlf", "\r\n", 2, 1 },
        { "malformed bytes count one each", "a\xFF\xC3", 3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::utf16Length(c.text), c.utf16Length);
        EXPECT_EQ(base::toUtf16(c.text).size(), c.utf16Length);
        EXPECT_EQ(base::graphemeClusterCount(c.text), c.clusters);
        // Cut after the text's own clusters, twice the text gives the text back, and never half a cluster.
        EXPECT_EQ(base::leadingGraphemes(c.text + c.text, c.clusters), c.text);
        EXPECT_EQ(base::leadingGraphemes(c.text, c.clusters + 1), c.text);
        EXPECT_EQ(base::leadingGraphemes(c.text, 0), "");
    }
}

TEST(Utf16Test, OffsetMappingBothWays)
{
    // "a😀é" + "e" + combining acute: bytes a(1) 😀(4) é(2) e(1) ◌́(2); units 1, 2, 1, 1, 1.
    std::string text = "a\xF0\x9F\x98\x80\xC3\xA9"
                       "e\xCC\x81";
    struct Case {
        size_t byteOffset;
        std::optional<size_t> unitOffset;
    };
    // Bytes 2, 4 and 6 lie inside a character and 11 is past the end. Byte 8, between "e" and its
    // accent, is valid: boundaries go by code point, not by cluster.
    const Case toUnits[] = { { 0, 0 }, { 1, 1 }, { 2, std::nullopt }, { 4, std::nullopt }, { 5, 3 },
        { 6, std::nullopt }, { 7, 4 }, { 8, 5 }, { 10, 6 }, { 11, std::nullopt } };
    for (const Case& c : toUnits) {
        SCOPED_TRACE(c.byteOffset);
        EXPECT_EQ(base::utf16OffsetFromUtf8(text, c.byteOffset), c.unitOffset);
    }
    const std::pair<size_t, std::optional<size_t>> toBytes[]
        = { { 0, 0 }, { 1, 1 }, { 2, std::nullopt }, { 3, 5 }, { 4, 7 }, { 5, 8 }, { 6, 10 }, { 7, std::nullopt } };
    for (auto [units, bytes] : toBytes) {
        SCOPED_TRACE(units);
        EXPECT_EQ(base::utf8OffsetFromUtf16(text, units), bytes);
    }
    // The range is a start and a length in units: { 1, 2 } covers units 1 to 3, which are bytes 1
    // to 5.
    EXPECT_EQ(base::utf8Substring(text, { 1, 2 }), "\xF0\x9F\x98\x80");
    EXPECT_EQ(base::utf8Substring(text, { 4, 2 }), "e\xCC\x81");
    // Starts between the two halves of the emoji's surrogate pair; the next range runs past the
    // end at unit 6.
    EXPECT_FALSE(base::utf8Substring(text, { 2, 1 }));
    EXPECT_FALSE(base::utf8Substring(text, { 5, 9 }));
}

TEST(Utf16Test, RoundTripsAndRepairsLoneSurrogates)
{
    std::string text = "x\xF0\x9F\x98\x80y\xE2\x82\xAC";
    EXPECT_EQ(base::toUtf8(base::toUtf16(text)), text);
    std::u16string lone = u"a";
    // A high half followed by "b", and later a low half with no high one before it. Each becomes
    // U+FFFD, EF BF BD in UTF-8.
    lone += char16_t(0xD83D);
    lone += u"b";
    lone += char16_t(0xDE00);
    EXPECT_EQ(base::toUtf8(lone),
        "a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD");
}

} // namespace
