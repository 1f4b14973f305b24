// The app started from the command line by a link or a push message, as the desktop starts it: the search word
// each carries is searched on the home, which the analytics log shows.
#include <fstream>
#include <gtest/gtest.h>

#include "platform/base/Json.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

namespace {

// The words the home searched for, in the order of the log.
std::vector<std::string> searchedWords(const std::filesystem::path& home)
{
    std::vector<std::string> words;
    std::ifstream log(home / "Library" / "Logs" / "analytics.jsonl");
    for (std::string line; std::getline(log, line);) {
        auto event = base::parseJson(line);
        if (!event || (*event)["event"] != "content_search_query")
            continue;
        EXPECT_EQ((*event)["parameters"]["content_category"], "Start");
        words.push_back((*event)["parameters"]["content_name"].get<std::string>());
    }
    return words;
}

TEST(ProgramWaysInTest, LinksAndPushMessagesAtLaunchSearchTheHome)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> searched;
    };
    const Case cases[] = {
        { "search link", { "vantorphotoeditor://search?q=birthday%20cake" }, { "birthday cake" } },
        { "web site link", { "https://orvane.com/?search=dogs" }, { "dogs" } },
        { "push message", { "--push-payload", R"({"searchTag": "cats"})" }, { "cats" } },
        { "push message's second key, percent-encoded",
            { "--push-payload", R"({"searchTag": "", "search_tag": "hello%20world"})" }, { "hello world" } },
        { "push message without a word", { "--push-payload", R"({"badge": 1})" }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        auto script = home.path() / "start.vui";
        std::ofstream(script) << "wait 1.5\n";
        std::vector<std::string> arguments { "--headless", "--script", script.string() };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto run = testing_support::runProgram(testing_support::programBesideTests("vantor"), arguments, home.path());
        ASSERT_EQ(run.exitCode, 0) << run.standardError;
        EXPECT_EQ(searchedWords(home.path()), c.searched);
    }
}

} // namespace
