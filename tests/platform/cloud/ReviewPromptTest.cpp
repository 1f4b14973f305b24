/*
 * Checks that the page for writing a store review is built from a configured host and an app id,
 * and that nothing opens when either is unusable. The fixture's web page records the command it
 * would launch instead of starting a browser. The host is read from a configuration file, so
 * configWithHost() writes that file before it builds the config.
 */
#include "platform/cloud/ReviewPrompt.h"

#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "tests/support/TempHome.h"

namespace {

class ReviewPromptTest : public testing::Test {
protected:
    // The host is pasted into the JSON without escaping, so it must not contain quotes or
    // backslashes. The defaults file is not created, which makes this value the only one.
    std::unique_ptr<cloud::RemoteConfig> configWithHost(const std::string& host)
    {
        auto values = m_home.path() / "remote-config.json";
        EXPECT_TRUE(base::writeFile(values, R"({"app_store_host": ")" + host + R"("})").hasValue());
        return std::make_unique<cloud::RemoteConfig>(
            cloud::RemoteConfig::Configuration { m_home.path() / "none.json", values });
    }

    testing_support::TempHome m_home;
    std::vector<std::vector<std::string>> m_launched;
    // Returns success, so the prompt behaves as if a browser had started, while m_launched keeps
    // the arguments for the test.
    cloud::WebPage m_webPage { [this](const std::vector<std::string>& argv) -> base::Expected<void> {
        m_launched.push_back(argv);
        return {};
    } };
};

TEST_F(ReviewPromptTest, WriteReviewPageOpensInTheBrowser)
{
    auto config = configWithHost("apps.example.com");
    cloud::ReviewPrompt prompt(config.get(), &m_webPage);
    EXPECT_FALSE(prompt.isSystemReviewAvailable());
    ASSERT_TRUE(prompt.openWriteReviewPage("1234567").hasValue());
    ASSERT_EQ(m_launched.size(), 1u);
    // Entry 0 is the program and entry 1 the address it is given.
    EXPECT_EQ(m_launched[0][1], "https://apps.example.com/app/id1234567?action=write-review");
}

TEST_F(ReviewPromptTest, NothingOpensWithoutAUsableAddress)
{
    struct Case {
        const char* name;
        std::string host;
        std::string appId;
    };
    // The last three cases would change where the address leads. The id "1/../../evil" climbs out
    // of the /app/ folder, a "?" in the host turns the rest into a query, and text before "@" is a
    // user name, which makes evil.example.com the real host.
    const Case cases[] = {
        { "no host configured", "", "1234567" },
        { "no app id", "apps.example.com", "" },
        { "app id with a path", "apps.example.com", "1/../../evil" },
        { "host with a path", "evil.example.com/phish?", "1234567" },
        { "host with a user part", "apps.example.com@evil.example.com", "1234567" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = configWithHost(c.host);
        cloud::ReviewPrompt prompt(config.get(), &m_webPage);
        EXPECT_FALSE(prompt.writeReviewUrl(c.appId).has_value());
        // Opening must report the failure to its caller rather than quietly do nothing.
        EXPECT_FALSE(prompt.openWriteReviewPage(c.appId).hasValue());
    }
    // Checked after the loop, so it covers the launches of all the cases together.
    EXPECT_TRUE(m_launched.empty());
}

} // namespace
