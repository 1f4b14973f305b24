/*
 * Runs remote configuration through launches, fetches and live updates over files in a temporary
 * home. Two files matter: the bundle defaults, which can also name the address to fetch from, and
 * remote-config.json beside them, which tests rewrite to change what a client without such an
 * address fetches. On top of that LMAppConfig is checked for its one-time announcement, its
 * fallback keys and the activation of updates.
 */
#include "shell/LMAppConfig.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/NotificationNames.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

using shell::LMAppConfig;

class LMAppConfigTest : public testing::Test {
protected:
    LMAppConfigTest()
    {
        m_observer = base::NotificationCenter::defaultCenter().addObserver(
            shell::didFetchInitialRemoteConfigNotification, [this](const base::Notification&) { ++posts; });
    }
    // The observer captures this, and the default centre outlives the fixture, so the registration
    // must not stay behind.
    ~LMAppConfigTest() override { base::NotificationCenter::defaultCenter().removeObserver(m_observer); }

    // One launch: a fresh client over this device's files, fetching from `fetchUrl`.
    std::string launch(const std::string& fetchUrl)
    {
        shell_testing::writeJson(defaultsFile, { { "remote_config_url", fetchUrl }, { "giphy_api_key", "" } });
        cloud::RemoteConfig remoteConfig({ defaultsFile, home.path() / "remote-config.json" });
        LMAppConfig config(remoteConfig);
        bool handled = false;
        config.fetchRemoteConfig([&] { handled = true; });
        EXPECT_TRUE(loop.runUntil([&] { return handled; }));
        // Lets what is still queued run while the client and the config, both locals here, are
        // alive.
        loop.runUntilIdle();
        return config.remoteConfig().stringValue(LMAppConfig::kGiphyApiKey);
    }

    // The members depend on this order: the loop takes the clock, the scoped main loop takes the
    // loop, and defaultsFile is built from home.
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    std::filesystem::path defaultsFile = home.path() / "bundle-defaults.json";
    testing_support::FakeWebService service;
    int posts { 0 };

private:
    base::ObserverId m_observer;
};

TEST_F(LMAppConfigTest, FirstSuccessfulFetchIsMarkedAndAnnouncedOnce)
{
    service.addRoute(
        shell_testing::closing(testing_support::FakeRoute::json("GET", "/config", R"({"giphy_api_key": "g-1"})")));
    EXPECT_EQ("g-1", launch(service.url("/config")));
    EXPECT_EQ(1, posts);
    EXPECT_TRUE(base::UserDefaults::standard()->boolValue("AppIsFetchedRemoteConfig"));

    // A second launch over the same home finds the mark already set, so the count stays at one
    // although this launch fetches from a working route too.
    launch(service.url("/config"));
    EXPECT_EQ(1, posts);
}

TEST_F(LMAppConfigTest, FailedFetchWritesNothingUntilAnOnlineLaunch)
{
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::json("GET", "/config", "{}", 503)));
    EXPECT_EQ("", launch(service.url("/config")));
    EXPECT_EQ(0, posts);
    // Asks for the object and not for boolValue, which would also be false if false had been
    // written: the key must be missing altogether.
    EXPECT_FALSE(base::UserDefaults::standard()->object("AppIsFetchedRemoteConfig"));

    // Values fetched earlier only: not a fetch from the service.
    EXPECT_EQ("", launch(""));
    EXPECT_EQ(0, posts);

    // This route has the same path as the one answering 503; the launch below must get the new
    // answer.
    service.addRoute(
        shell_testing::closing(testing_support::FakeRoute::json("GET", "/config", R"({"giphy_api_key": "g-2"})")));
    EXPECT_EQ("g-2", launch(service.url("/config")));
    EXPECT_EQ(1, posts);
}

TEST_F(LMAppConfigTest, ServiceKeysFallBackToTheAppsOwn)
{
    shell_testing::writeJson(defaultsFile, { { "giphy_api_key", "app-key" }, { "tenor_api_key", "" } });
    cloud::RemoteConfig remoteConfig({ defaultsFile, home.path() / "remote-config.json" });
    // The third argument names the file with the app's own keys, here the same file the client
    // takes its defaults from.
    LMAppConfig config(remoteConfig, nullptr, defaultsFile);
    EXPECT_EQ("app-key", config.serviceKey(LMAppConfig::kGiphyApiKey));
    EXPECT_EQ("", config.serviceKey(LMAppConfig::kTenorApiKey));
    EXPECT_EQ("", config.serviceKey("unknown_key"));

    // A fetched empty key still leaves the app's own one; a fetched key wins over it.
    for (auto [fetched, expected] : { std::pair { "", "app-key" }, std::pair { "live-key", "live-key" } }) {
        // This test sets no remote_config_url, so fetchAndActivate finds the new key in this file.
        shell_testing::writeJson(home.path() / "remote-config.json", { { "giphy_api_key", fetched } });
        bool fetchedAll = false;
        remoteConfig.fetchAndActivate(
            [&](cloud::RemoteConfigFetchStatus, std::optional<base::Error>) { fetchedAll = true; });
        ASSERT_TRUE(loop.runUntil([&] { return fetchedAll; }));
        // The client itself reports the fetched key even when it is empty; falling back is the
        // work of serviceKey.
        EXPECT_EQ(fetched, remoteConfig.stringValue(LMAppConfig::kGiphyApiKey));
        EXPECT_EQ(expected, config.serviceKey(LMAppConfig::kGiphyApiKey));
    }
}

TEST_F(LMAppConfigTest, LiveUpdatesAreActivated)
{
    shell_testing::writeJson(defaultsFile, { { "giphy_api_key", "" } });
    cloud::RemoteConfig remoteConfig({ defaultsFile, home.path() / "remote-config.json" });
    LMAppConfig config(remoteConfig);
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    config.fetchRemoteConfig();
    loop.runUntilIdle();
    EXPECT_EQ("", remoteConfig.stringValue(LMAppConfig::kGiphyApiKey));

    shell_testing::writeJson(home.path() / "remote-config.json", { { "giphy_api_key", "g-3" } });
    // The changed file is noticed on this check, and the new value becomes current without another
    // call to fetchRemoteConfig.
    remoteConfig.checkForUpdates();
    loop.runUntilIdle();
    EXPECT_EQ("g-3", remoteConfig.stringValue(LMAppConfig::kGiphyApiKey));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Updated keys: [\"giphy_api_key\"]"), lines.end());
}

} // namespace
