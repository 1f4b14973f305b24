#include "extensions/action/ActionCommandLine.h"

#include <fstream>
#include <gtest/gtest.h>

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

} // namespace
