#include "extensions/action/ActionCommandLine.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempHome.h"

namespace {

// Only a leading `--` ends the options: a file named with a leading dash is handed over after it, or by a path
// that does not start with the dash, or by its own name when it exists.
TEST(ActionCommandLineTest, ReadsTheFileAndTheOptions)
{
    testing_support::TempHome home;
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(home.path());
    std::ofstream("-dash.png") << "x";
    struct Case {
        std::vector<std::string_view> arguments;
        bool help;
        std::string file;
        const char* error;
    };
    const Case cases[] = {
        { { "photo.png" }, false, "photo.png", nullptr },
        { { "--help" }, true, "", nullptr },
        { { "-h" }, true, "", nullptr },
        { { "--", "-dash.png" }, false, "-dash.png", nullptr },
        { { "--", "--help" }, false, "--help", nullptr },
        { { "./-dash.png" }, false, "./-dash.png", nullptr },
        { { "-dash.png" }, false, "-dash.png", nullptr },
        { { "-missing.png" }, false, "", "unknown option -missing.png" },
        { {}, false, "", "no file given" },
        { { "--" }, false, "", "no file given" },
        { { "" }, false, "", "the file name is empty" },
        { { "a.png", "b.png" }, false, "", "only one file can be handed over" },
    };
    for (const auto& c : cases) {
        std::string trace;
        for (auto word : c.arguments)
            trace += std::string(word) + " ";
        SCOPED_TRACE(trace);
        auto parsed = ActionCommandLine::parse(c.arguments);
        if (c.error) {
            ASSERT_FALSE(parsed.hasValue());
            EXPECT_NE(parsed.error().message.find(c.error), std::string::npos) << parsed.error().message;
            continue;
        }
        ASSERT_TRUE(parsed.hasValue()) << parsed.error().toString();
        EXPECT_EQ(parsed.value().help, c.help);
        EXPECT_EQ(parsed.value().file, c.file);
    }
    std::filesystem::current_path(previous);
}

// What the message box shows of a reason: one sentence whatever the name holds, no line wider than a box that
// fits a screen, the start of a long path and its file name kept.
TEST(ActionCommandLineTest, TheMessageBoxShowsAnyNameOnReadableLines)
{
    auto lines = [](const std::string& text) {
        std::vector<std::string> result;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    };
    EXPECT_EQ(ActionCommandLine::messageBoxText("not a file: /tmp/a.png"), "Not a file: /tmp/a.png.");

    std::string deep = "/home/me";
    while (deep.size() < 4000)
        deep += "/folder";
    std::string text = ActionCommandLine::messageBoxText("cannot read " + deep + "/holiday.png: Permission denied");
    for (const auto& line : lines(text))
        EXPECT_LE(line.size(), 64u) << line;
    std::string joined;
    for (const auto& line : lines(text))
        joined += line;
    EXPECT_TRUE(joined.starts_with("Cannot read /home/me/folder")) << text;
    EXPECT_TRUE(joined.ends_with("/holiday.png: Permission denied.")) << text;
    EXPECT_NE(joined.find("\xE2\x80\xA6"), std::string::npos) << text;
    EXPECT_LT(joined.size(), 200u);

    // A line break or an escape sequence in a name is spelled out, never obeyed.
    text = ActionCommandLine::messageBoxText("not a file: /tmp/two\nlines\x1b[2J.png");
    EXPECT_EQ(text, "Not a file: /tmp/two\\nlines\\x1b[2J.png.");
    EXPECT_EQ(ActionCommandLine::messageBoxText(""), "");
}

} // namespace
