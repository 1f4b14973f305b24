// Whatever a file's name holds, the hand-off tool says why it did not hand it over on one readable line on
// standard error and in a message box that fits the screen: control characters and bytes that are not UTF-8 are
// spelled out, and a very long path is shortened in the middle, keeping its start, its file name and the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "extensions/action/ActionCommandLine.h"
#include "extensions/action/ActionViewController.h"
#include "platform/base/Strings.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char* kReason = " is not a PNG, JPEG, GIF, MP4 or MOV file";
// The box's lines: no wider than fits a screen, and few enough that the reason is never pushed out of it.
constexpr size_t kWidestLine = 64;
constexpr size_t kMostLines = 4;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text as it reads across line breaks, which fall at spaces or after slashes.
std::string withoutBreaks(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
    return text;
}

TEST(ActionNamesTest, ANameShowsEscapedOnStandardErrorAndInTheBox)
{
    testing_support::TempHome home;
    // No desktop: the tool says it on standard error alone.
    testing_support::ScopedEnvironment noDisplay;
    noDisplay.set("DISPLAY", std::nullopt);
    noDisplay.set("WAYLAND_DISPLAY", std::nullopt);

    std::string deep = (home.path() / "deep").string();
    while (deep.size() < 4000)
        deep += "/a-folder-with-a-long-name";
    struct Case {
        const char* name;
        std::string folder;
        std::string file;
        // The file name as it is shown.
        std::string shown;
        // Whether the whole path is shown in the box (a long one is shortened there, never on standard error).
        bool wholeInTheBox;
    };
    const Case cases[] = {
        { "a plain name", home.path().string(), "note.txt", "note.txt", true },
        { "a newline", home.path().string(), "two\nlines.txt", "two\\nlines.txt", true },
        { "a tab", home.path().string(), "a\ttab.txt", "a\\ttab.txt", true },
        { "a raw control byte", home.path().string(), "bell\x01.txt", "bell\\x01.txt", true },
        { "delete", home.path().string(), "del\x7f.txt", "del\\x7f.txt", true },
        { "an escape sequence", home.path().string(), "red\x1b[31m.txt", "red\\x1b[31m.txt", true },
        { "invalid UTF-8", home.path().string(), "bad \xff\xfe.txt", "bad \\xff\\xfe.txt", true },
        { "accented letters", home.path().string(), "caf\xC3\xA9.txt", "caf\xC3\xA9.txt", true },
        { "a 4,000-character path", deep, "holiday.txt", "holiday.txt", false },
        { "a long path and a control byte", deep, "two\nlines.txt", "two\\nlines.txt", false },
        { "a long path and a long file name", deep, std::string(80, 'n') + ".txt", std::string(80, 'n') + ".txt",
            false },
    };
    auto program = testing_support::programBesideTests("vantor-action");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.folder);
        auto file = std::filesystem::path(c.folder) / c.file;
        std::ofstream(file) << "a note, not a picture\n";
        const std::string shownPath = base::printableText(c.folder) + "/" + c.shown;

        auto run = testing_support::runProgram(program, { file.string() }, home.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.standardError, "vantor-action: " + shownPath + kReason + "\n") << "one line, the name escaped";

        ActionViewController action;
        std::string message;
        ASSERT_EQ(action.handleInputItems(file, message), 1);
        auto box = ActionCommandLine::messageBoxText(message);
        auto lines = linesOf(box);
        EXPECT_LE(lines.size(), kMostLines) << box;
        for (const auto& line : lines) {
            EXPECT_LE(line.size(), kWidestLine) << line;
            EXPECT_EQ(base::printableText(line), line) << "nothing raw and whole characters only: " << line;
        }
        auto read = withoutBreaks(box);
        EXPECT_TRUE(read.ends_with(withoutBreaks("/" + c.shown + kReason + "."))) << box;
        EXPECT_TRUE(read.starts_with(withoutBreaks(shownPath.substr(0, 24)))) << box;
        EXPECT_EQ(read.find("…") == std::string::npos, c.wholeInTheBox) << box;
        std::filesystem::remove(file);
    }
}

} // namespace
