/*
 * Checks that a web address reaches the program that opens it as one untouched argument, so that
 * no shell can act on what it contains. One test puts a recorder in the launcher's place and looks
 * at what gets through; the other starts a real script and compares the arguments it wrote down.
 */
#include "platform/cloud/WebPage.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/base/FileSystem.h"
#include "tests/support/TempHome.h"

namespace {

using cloud::WebPage;

TEST(WebPageTest, OnlyWebPagesReachTheLauncherAsOneArgument)
{
    std::vector<std::vector<std::string>> launched;
    WebPage page([&](const std::vector<std::string>& argv) -> base::Expected<void> {
        launched.push_back(argv);
        return {};
    });

    std::string tricky = "https://example.com/a?q=$(touch%20x);rm&x=`id`|y";
    ASSERT_TRUE(page.open(tricky).hasValue());
    ASSERT_TRUE(page.open("http://example.com/").hasValue());
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "-e", "", "vantorphotoeditor://edit" }) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(page.open(refused).hasValue());
    }
    // Two launches after seven calls: the five refused strings must fail before the launcher is
    // reached.
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string> { "xdg-open", tricky }));
}

TEST(WebPageTest, SpawnedProgramGetsTheArgumentsVerbatim)
{
    testing_support::TempHome home;
    auto output = home.path() / "arguments.txt";
    auto program = home.path() / "print-arguments";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << output.string() << "'\n";
    }
    chmod(program.c_str(), 0755);

    // Under a shell the semicolon would end the address, and touch would create the file the last
    // check looks for.
    std::string url = "https://example.com/?a=1;touch " + (home.path() / "pwned").string() + "&b=$(id)";
    auto pid = WebPage::spawnProcess({ program.string(), url });
    ASSERT_TRUE(pid.hasValue()) << pid.error().toString();
    int status = 0;
    // The script must have ended before its output is read.
    ASSERT_EQ(waitpid(pid.value(), &status, 0), pid.value());
    EXPECT_EQ(base::readFile(output).value(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "pwned"));

    EXPECT_FALSE(WebPage::spawnProcess({ "vantor-no-such-program" }).hasValue());
    EXPECT_FALSE(WebPage::spawnProcess({}).hasValue());
}

} // namespace
