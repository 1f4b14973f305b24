/*
 * Checks matching, capture groups, replacement and error reporting of the regex wrapper. Text goes
 * in as UTF-8 while the ranges come back as start and length in UTF-16 units, so the expected
 * numbers differ from byte offsets wherever the text is not ASCII.
 */
#include "platform/base/Regex.h"

#include <gtest/gtest.h>

namespace {

std::vector<base::Utf16Range> rangesOf(const std::vector<base::Regex::Match>& matches)
{
    std::vector<base::Utf16Range> ranges;
    for (auto& match : matches)
        ranges.push_back(match.range);
    return ranges;
}

TEST(RegexTest, AllNonOverlappingMatchesInUtf16Units)
{
    struct Case {
        const char* name;
        const char* pattern;
        base::Regex::CaseSensitivity sensitivity;
        std::string text;
        std::vector<base::Utf16Range> ranges;
    };
    // The emoji is four bytes but two UTF-16 units, so with the five units of " see " the first
    // link starts at 7. In "aaaaa" the search resumes where the last match ended, leaving the
    // fifth letter over. An empty match moves on by one and also occurs at the end of the text.
    // The composed pattern does not match e plus a combining accent, but those two units and the
    // space put the capital at 3.
    const Case cases[] = {
        { "links after an emoji", "https?://\\S+", base::Regex::CaseSensitivity::Insensitive,
            "\xF0\x9F\x98\x80 see HTTPS://a.io and http://b.io/x", { { 7, 12 }, { 24, 13 } } },
        { "case sensitive misses upper case", "https?://\\S+", base::Regex::CaseSensitivity::Sensitive, "HTTPS://a.io",
            {} },
        { "non-overlapping", "aa", base::Regex::CaseSensitivity::Sensitive, "aaaaa", { { 0, 2 }, { 2, 2 } } },
        { "empty matches advance", "x*", base::Regex::CaseSensitivity::Sensitive, "ab",
            { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { "combining marks stay in the count", "\xC3\xA9", base::Regex::CaseSensitivity::Insensitive,
            "e\xCC\x81 \xC3\x89", { { 3, 1 } } },
        { "no match", "z", base::Regex::CaseSensitivity::Sensitive, "abc", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto regex = base::Regex::create(c.pattern, c.sensitivity);
        ASSERT_TRUE(regex.hasValue()) << regex.error().toString();
        EXPECT_EQ(rangesOf(regex.value().matches(c.text)), c.ranges);
    }
}

TEST(RegexTest, CaptureGroups)
{
    auto regex = base::Regex::create("(\\d+)x(\\d+)?");
    ASSERT_TRUE(regex.hasValue());
    auto match = regex.value().firstMatch("\xF0\x9F\x8E\xA8 1080x and 20x30");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->range, (base::Utf16Range { 3, 5 }));
    // A group that took no part still has its entry, without a range, so the positions of the
    // groups stay fixed.
    ASSERT_EQ(match->groups.size(), 2u);
    EXPECT_EQ(match->groups[0], (base::Utf16Range { 3, 4 }));
    EXPECT_FALSE(match->groups[1]);
    EXPECT_FALSE(regex.value().firstMatch("none"));
}

TEST(RegexTest, ReplacesMatches)
{
    auto regex = base::Regex::create("cat", base::Regex::CaseSensitivity::Insensitive);
    ASSERT_TRUE(regex.hasValue());
    EXPECT_EQ(
        regex.value().replacingMatches("Cat, CAT, dog", "\xF0\x9F\x90\xB1"), "\xF0\x9F\x90\xB1, \xF0\x9F\x90\xB1, dog");
    auto swap = base::Regex::create("(\\w+)@(\\w+)");
    // The replacement is a template: $1 and $2 stand for the captured groups, so a@b becomes b@a.
    EXPECT_EQ(swap.value().replacingMatches("a@b c@d", "$2@$1"), "b@a d@c");
}

TEST(RegexTest, InvalidPatternsReportAnError)
{
    // Bad patterns, such as a repeat whose minimum of 2 exceeds its maximum of 1, must come back
    // as a parse error from create, before any text is matched.
    for (const char* pattern : { "(", "[a-", "*", "a{2,1}", "(?<name" }) {
        SCOPED_TRACE(pattern);
        auto regex = base::Regex::create(pattern);
        ASSERT_FALSE(regex.hasValue());
        EXPECT_EQ(regex.error().code, base::ErrorCode::Parse);
    }
}

} // namespace
