#include "shell/AlertRequest.h"

#include <gtest/gtest.h>

namespace {

// A text too long for an alert box is cut after whole user-perceived characters, never inside one, and says so
// with an ellipsis.
TEST(AlertRequestTest, CutWithEllipsisKeepsWholeCharacters)
{
    const std::string flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"; // two regional indicators: one flag
    const std::string accented = "e\xCC\x81"; // "e" and a combining acute accent
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // woman, joiner, girl
    struct Case {
        const char* name;
        std::string text;
        size_t most;
        std::string cut;
    };
    const Case cases[] = {
        { "short", "Party hats", 20, "Party hats" },
        { "exactly the limit", "abcde", 5, "abcde" },
        { "one over", "abcdef", 5, "abcd…" },
        { "empty", "", 5, "" },
        { "two-byte letters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9…" },
        { "flags", flag + flag + flag, 2, flag + "…" },
        { "a combining accent", "ab" + accented + accented, 4, "ab" + accented + accented },
        { "a combining accent cut after", "ab" + accented + accented + "x", 4, "ab" + accented + "…" },
        { "a joined emoji", "a" + family + family, 2, "a…" },
        { "a joined emoji kept", family + "bc", 2, family + "…" },
        { "nothing left", "abc", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shell::cutWithEllipsis(c.text, c.most), c.cut);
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

    request.message.reset();
    request.title = "Short";
    request.cutToFit();
    EXPECT_EQ(request.title, "Short");
    EXPECT_FALSE(request.message);
}

} // namespace
