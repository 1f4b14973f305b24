#include "shell/AlertRequest.h"

#include <gtest/gtest.h>

namespace {

// A text too long for an alert box, in characters or in bytes, is cut after whole user-perceived characters and
// says so with an ellipsis; only a character longer than the byte limit by itself is cut, between its code points.
TEST(AlertRequestTest, CutWithEllipsisKeepsWholeCharacters)
{
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"; // two regional indicators: one flag
    const std::string accent = "\xCC\x81"; // a combining acute accent
    const std::string accented = "e" + accent;
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman, joiner, girl
    auto marked = [&](size_t marks) {
        std::string text = "e";
        for (size_t i = 0; i < marks; ++i)
            text += accent;
        return text;
    };
    constexpr size_t kAnyLength = 1000;
    struct Case {
        const char* name;
        std::string text;
        size_t most;
        size_t bytes;
        std::string cut;
    };
    const Case cases[] = {
        { "short", "Party hats", 20, kAnyLength, "Party hats" },
        { "exactly the limit", "abcde", 5, kAnyLength, "abcde" },
        { "one over", "abcdef", 5, kAnyLength, "abcd…" },
        { "empty", "", 5, kAnyLength, "" },
        { "two-byte letters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, kAnyLength, "\xC3\xA9\xC3\xA9…" },
        { "flags", flag + flag + flag, 2, kAnyLength, flag + "…" },
        { "a combining accent", "ab" + accented + accented, 4, kAnyLength, "ab" + accented + accented },
        { "a combining accent cut after", "ab" + accented + accented + "x", 4, kAnyLength, "ab" + accented + "…" },
        { "a joined emoji", "a" + family + family, 2, kAnyLength, "a…" },
        { "a joined emoji kept", family + "bc", 2, kAnyLength, family + "…" },
        { "nothing left", "abc", 0, kAnyLength, "" },
        // The byte limit, with the ellipsis's three bytes inside it.
        { "exactly the bytes", "abcdef", 10, 6, "abcdef" },
        { "bytes before characters", "abcdefgh", 10, 6, "abc…" },
        { "whole flags within the bytes", flag + flag + flag, 10, 20, flag + flag + "…" },
        { "a flag not cut in two", flag + flag, 10, 14, flag + "…" },
        { "a joined emoji not cut in two", "a" + family + "b", 10, 12, "a…" },
        { "marks kept with their letter", "ab" + marked(3), 10, 8, "ab…" },
        // One character larger than the limit is cut between its code points.
        { "one long character", marked(30'000), 10, 10, "e" + accent + accent + accent + "…" },
        { "one long character, not inside a mark", marked(30'000), 10, 9, "e" + accent + accent + "…" },
        { "one long flag", flag, 5, 7, "\xF0\x9F\x87\xAB…" },
        { "no room but for the ellipsis", marked(10), 10, 3, "…" },
        { "no room at all", marked(10), 10, 2, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cut = shell::cutWithEllipsis(c.text, c.most, c.bytes);
        EXPECT_EQ(cut, c.cut);
        EXPECT_LE(cut.size(), c.bytes);
    }
}

TEST(AlertRequestTest, CutToFitLimitsTitleAndMessage)
{
    shell::AlertRequest request;
    request.title = std::string(300, 't');
    request.message = std::string(60 * 1024, 'w');
    request.cutToFit();
    EXPECT_EQ(request.title, std::string(shell::AlertRequest::kMostTitleCharacters - 1, 't') + "…");
    EXPECT_EQ(request.message, std::string(shell::AlertRequest::kMostMessageCharacters - 1, 'w') + "…");

    // One character of 60 KB: a letter under 30,000 combining marks.
    std::string marked = "e";
    while (marked.size() < 60 * 1024)
        marked += "\xCC\x81";
    request.title = marked;
    request.message = "Sale! " + marked;
    request.cutToFit();
    EXPECT_LE(request.title.size(), shell::AlertRequest::kMostTitleBytes);
    EXPECT_GT(request.title.size(), shell::AlertRequest::kMostTitleBytes - 4);
    EXPECT_EQ(request.title.substr(request.title.size() - 3), "…");
    ASSERT_TRUE(request.message);
    EXPECT_EQ(*request.message, "Sale! …") << "the long character is dropped whole when others come before it";

    request.message.reset();
    request.title = "Short";
    request.cutToFit();
    EXPECT_EQ(request.title, "Short");
    EXPECT_FALSE(request.message);
}

} // namespace
