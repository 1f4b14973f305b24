/*
 * Checks the scanner as pure functions from text to found elements, with no label or view
 * involved. Sample strings go through the signed-word, link and custom-pattern scans, and each
 * result is compared by word and by UTF-16 range. A word and its range can differ in extent,
 * because a range may also take in the sign and the character before it. The link scan also hands
 * back the text to display, and once links are shortened the ranges refer to that text, not the
 * input.
 */
#include "controls/TagLinkElementScanner.h"

#include <gtest/gtest.h>

#include "platform/base/Utf16.h"

namespace controls {
namespace {

    // Counts UTF-16 units, not bytes: "x #café_2" is 9 units but 10 bytes, so size() would give a
    // range running past the end.
    base::Utf16Range whole(std::string_view text)
    {
        return { 0, base::utf16Length(text) };
    }

    struct Expected {
        std::string word;
        size_t location;
        size_t length;
    };

    // The size assertion guards the indexing below. A failed ASSERT returns from this helper
    // alone, so the calling test carries on with its next case.
    void expectElements(const std::vector<FoundElement>& found, const std::vector<Expected>& expected)
    {
        ASSERT_EQ(found.size(), expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(found[i].element.text, expected[i].word);
            EXPECT_EQ(found[i].range, (base::Utf16Range { expected[i].location, expected[i].length }));
        }
    }

    TEST(TagLinkElementScannerTest, SignedWords)
    {
        // Expected ranges include the character before the sign. In "#love #dog" the second match
        // starts at the space, 5, and runs for 5 units, though its word is just "dog". This also
        // explains the one-letter cases: "#a" at the start spans 2 units and is dropped, while "
        // #a" spans 3 and is kept.
        struct Case {
            const char* name;
            std::string text;
            TagLinkType type;
            std::vector<Expected> expected;
        } cases[] = {
            { "two hashtags, the second with its space", "#love #dog", TagLinkType::hashtag(),
                { { "love", 0, 5 }, { "dog", 5, 5 } } },
            { "one letter at the start is too short", "#a", TagLinkType::hashtag(), {} },
            { "one letter after a space", "x #a", TagLinkType::hashtag(), { { "a", 1, 3 } } },
            { "no hashtag inside a word", "a#tag", TagLinkType::hashtag(), {} },
            { "a hyphen ends a hashtag", "#re-use", TagLinkType::hashtag(), { { "re", 0, 3 } } },
            { "letters of any script", "x #café_2", TagLinkType::hashtag(), { { "café_2", 1, 8 } } },
            { "a mention after a full stop", "see.@joe", TagLinkType::mention(), { { "joe", 3, 5 } } },
            { "no mention right after a letter", "a@joe", TagLinkType::mention(), {} },
            // An emoji before the tag takes two UTF-16 units.
            { "ranges count UTF-16 units", "\xF0\x9F\x98\x80 #tag", TagLinkType::hashtag(), { { "tag", 2, 5 } } },
            { "a repeated hashtag keeps each range", "#go #go", TagLinkType::hashtag(),
                { { "go", 0, 3 }, { "go", 3, 4 } } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            expectElements(TagLinkElementScanner::scanSignedWords(c.text, c.type, whole(c.text)), c.expected);
        }
    }

    TEST(TagLinkElementScannerTest, FilterDropsWords)
    {
        // The filter sees the bare word without its sign, and returning false leaves the element
        // out.
        auto found = TagLinkElementScanner::scanSignedWords("#keep #drop", TagLinkType::hashtag(), whole("#keep #drop"),
            [](const std::string& word) { return word != "drop"; });
        expectElements(found, { { "keep", 0, 5 } });
    }

    TEST(TagLinkElementScannerTest, Links)
    {
        struct Case {
            const char* name;
            std::string text;
            // With no maximum length the range again starts at the space before the link: 1 + 19
            // units for the first case. In the third case the parenthesis takes that leading
            // place, so it appears in both the word and the range.
            std::vector<Expected> expected;
        } cases[] = {
            { "prefixes in any letter case", "go to HTTPS://Example.com now", { { "HTTPS://Example.com", 5, 20 } } },
            { "a sentence's full stop is not part of it", "see www.example.com.", { { "www.example.com", 3, 16 } } },
            { "an opening parenthesis stays in the word", "x (http://a.io/b) y", { { "(http://a.io/b", 2, 14 } } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto [found, text] = TagLinkElementScanner::scanURLs(c.text, whole(c.text), std::nullopt);
            expectElements(found, c.expected);
            // Without a limit the text comes back unchanged.
            EXPECT_EQ(text, c.text);
        }
    }

    TEST(TagLinkElementScannerTest, LongLinksAreShortenedWhereTheyStand)
    {
        std::string link = "https://example.com/abc"; // 23 characters
        // The limit counts the characters kept, and the dots come on top: 10 + 3 = 13 units. The
        // range starts at the link itself, 2, without the space at 1. The full link stays in text
        // while trimmed holds what is shown.
        auto [found, text] = TagLinkElementScanner::scanURLs("a " + link + " b", whole("a " + link + " b"), 10);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(text, "a https://ex... b");
        EXPECT_EQ(found[0].element.text, link);
        EXPECT_EQ(found[0].element.trimmed, "https://ex...");
        EXPECT_EQ(found[0].range, (base::Utf16Range { 2, 13 }));

        std::string exact = "http://a.io/bc"; // 14 characters
        // A link exactly as long as the limit is left whole; shortening starts one character
        // later.
        auto [kept, same] = TagLinkElementScanner::scanURLs(exact, whole(exact), 14);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(same, exact);
        EXPECT_EQ(kept[0].element.trimmed, exact);

        // A limit of zero still yields an element, shown as the dots alone.
        auto [none, dots] = TagLinkElementScanner::scanURLs("www.a.io", whole("www.a.io"), 0);
        ASSERT_EQ(none.size(), 1u);
        EXPECT_EQ(dots, "...");
    }

    TEST(TagLinkElementScannerTest, RepeatedLinkOccurrencesGetTheirOwnRanges)
    {
        std::string text = "https://example.com/abc and https://example.com/abc";
        // Both links shorten to the same 8 units, so searching for the first occurrence would give
        // both the range at 0. The second must start at 8 + 5 = 13, after the first shortened link
        // and " and ".
        auto [found, shortened] = TagLinkElementScanner::scanURLs(text, whole(text), 5);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(shortened, "https... and https...");
        EXPECT_EQ(found[0].range, (base::Utf16Range { 0, 8 }));
        EXPECT_EQ(found[1].range, (base::Utf16Range { 13, 8 }));

        // Setting a limit changes the ranges even when nothing is cut: the second link starts at
        // 9, past the space at 8.
        auto [plain, unchanged] = TagLinkElementScanner::scanURLs("www.a.io www.a.io", whole("www.a.io www.a.io"), 40);
        ASSERT_EQ(plain.size(), 2u);
        EXPECT_EQ(plain[0].range, (base::Utf16Range { 0, 8 }));
        EXPECT_EQ(plain[1].range, (base::Utf16Range { 9, 8 }));
    }

    TEST(TagLinkElementScannerTest, CustomPatterns)
    {
        auto single = TagLinkType::custom("[a-z]");
        // A match must be longer than the given minimum, so one-letter matches fail against 1.
        EXPECT_TRUE(TagLinkElementScanner::scanMatches("abc", single, whole("abc"), 1).empty());
        auto words = TagLinkType::custom("\\bfoo\\w*");
        expectElements(
            TagLinkElementScanner::scanMatches("x foobar", words, whole("x foobar"), 1), { { "foobar", 2, 6 } });
        auto invalid = TagLinkType::custom("([");
        // Counted after valid patterns have been scanned, so the comparison isolates the invalid
        // one: it finds nothing and adds no cache entry. The hashtag scan afterwards shows that
        // the failure doesn't disturb later scans.
        auto before = TagLinkElementScanner::cachedExpressionCountForTesting();
        EXPECT_TRUE(TagLinkElementScanner::scanMatches("abc", invalid, whole("abc"), 1).empty());
        EXPECT_EQ(TagLinkElementScanner::cachedExpressionCountForTesting(), before);
        expectElements(
            TagLinkElementScanner::scanSignedWords("#ok", TagLinkType::hashtag(), whole("#ok")), { { "ok", 0, 3 } });
    }

    TEST(TagLinkElementScannerTest, TypesCompareAndHashByKindAndPattern)
    {
        EXPECT_EQ(TagLinkType::custom("a"), TagLinkType::custom("a"));
        EXPECT_NE(TagLinkType::custom("a"), TagLinkType::custom("b"));
        // The same pattern under another kind is a different type, so handlers and colours set for
        // one don't apply to the other.
        EXPECT_NE(TagLinkType::url(), TagLinkType::custom(TagLinkType::urlExpression()));
        // Negative values converted to size_t wrap round to the top of its range, which is well
        // defined for unsigned types.
        EXPECT_EQ(TagLinkType::mention().hash(), size_t(-1));
        EXPECT_EQ(TagLinkType::url().hash(), size_t(-3));
        // The byte count exceeds the UTF-16 count by two because the pattern contains non-ASCII
        // characters. Together the two lengths catch an accidental change of its encoding.
        EXPECT_EQ(base::utf16Length(TagLinkType::urlExpression()), 124u);
        EXPECT_EQ(TagLinkType::urlExpression().size(), 126u);
    }

} // namespace
} // namespace controls
