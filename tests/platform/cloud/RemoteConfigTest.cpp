/*
 * Checks how configuration values are layered, fetched, activated and watched. Tests write JSON to
 * a defaults file and a device file, build a config over them and read keys back; a device value
 * wins over a default. Fetches go to a fake web service named by the configuration itself, and
 * their outcome arrives through the loop. A change to the device file is announced to listeners at
 * the next periodic check, but readers see it only after activation.
 */
#include "platform/cloud/RemoteConfig.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Session.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using cloud::RemoteConfig;
using cloud::RemoteConfigFetchStatus;
using cloud::RemoteConfigSource;
using testing_support::FakeRoute;

struct FetchResult {
    RemoteConfigFetchStatus status;
    // Empty when the fetch succeeded.
    std::optional<base::Error> error;
};

class RemoteConfigTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Gives the tests a common set of defaults. The number 3 is there to check conversion to text,
    // and the empty remote_config_url means that no service is asked unless the device file names
    // one.
    RemoteConfigTest()
    {
        write(defaultsFile(),
            R"({"giphy_api_key": "", "tenor_api_key": "", "feature_count": 3, "remote_config_url": ""})");
    }

    std::filesystem::path defaultsFile() const { return home.path() / "bundle" / "remote-config-defaults.json"; }
    std::filesystem::path valuesFile() const { return home.path() / "remote-config.json"; }

    // ASSERT_TRUE leaves only this function: a failed write marks the test as failed, but the
    // caller carries on.
    static void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(base::writeFile(file, text).hasValue());
    }

    // The fixed 5 is the interval between checks of the device file, which the listener test
    // relies on; the last value limits how long a fetch may take.
    std::unique_ptr<RemoteConfig> makeConfig(double fetchTimeoutSeconds = 5)
    {
        return std::make_unique<RemoteConfig>(
            RemoteConfig::Configuration { defaultsFile(), valuesFile(), &m_session, 5, fetchTimeoutSeconds });
    }

    // Runs the loop until the callback arrives, then once more until idle, so that work queued
    // behind the callback is finished before the caller checks values or files.
    FetchResult fetchAndActivate(RemoteConfig& config)
    {
        std::optional<FetchResult> result;
        config.fetchAndActivate([&](auto status, auto error) { result = FetchResult { status, error }; });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        loop.runUntilIdle();
        // If the callback never came, the expectation above has already failed; the Error value
        // merely gives the caller something to compare.
        return result.value_or(FetchResult { RemoteConfigFetchStatus::Error, std::nullopt });
    }

    testing_support::FakeWebService m_service;
    net::Session m_session;
    base::ScopedLogCapture m_quiet { [](std::string_view) {} };
};

TEST_F(RemoteConfigTest, DeviceValuesWinOverBundleDefaults)
{
    write(valuesFile(), R"({"giphy_api_key": "g-key", "enabled": true, "ratio": 0.5})");
    auto config = makeConfig();

    struct Case {
        const char* key;
        std::string text;
        RemoteConfigSource source;
    };
    const Case cases[] = {
        { "giphy_api_key", "g-key", RemoteConfigSource::Remote },
        { "tenor_api_key", "", RemoteConfigSource::Default },
        { "feature_count", "3", RemoteConfigSource::Default },
        { "enabled", "true", RemoteConfigSource::Remote },
        { "ratio", "0.5", RemoteConfigSource::Remote },
        { "unknown", "", RemoteConfigSource::Static },
    };
    // Text is derived from the JSON value, so 3 reads as "3" and true as "true". Both
    // tenor_api_key and unknown read as empty text, and only the source tells them apart: Default
    // for a key the bundle names, Static for one found in neither file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(config->stringValue(c.key), c.text);
        EXPECT_EQ(config->configValue(c.key).source(), c.source);
    }
    EXPECT_TRUE(config->configValue("enabled").boolValue());
    EXPECT_DOUBLE_EQ(config->configValue("feature_count").numberValue(), 3);
    // A text such as "g-key" does not count as true.
    EXPECT_FALSE(config->configValue("giphy_api_key").boolValue());
}

TEST_F(RemoteConfigTest, BundleDefaultsNameEveryServiceKeyWithoutAValue)
{
    // Uses the bundle's own defaults file rather than the fixture's. No device file is written, so
    // the source Default proves that the bundle names the key, and the empty text that it ships
    // without a value.
    RemoteConfig config(RemoteConfig::Configuration {
        testing_support::bundlePath() / "remote-config-defaults.json", valuesFile(), &m_session });
    for (const char* key : { "giphy_api_key", "tenor_api_key", "bing_search_api_key", "unsplash_client_id",
             "cutoutpro_api_key", "api_base_url", "remote_config_url", "google_client_id" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(config.configValue(key).source(), RemoteConfigSource::Default);
        EXPECT_EQ(config.stringValue(key), "");
    }
}

TEST_F(RemoteConfigTest, UnreadableFilesCountAsEmpty)
{
    // One file is not JSON at all, the other is valid JSON but not an object. Both must count as
    // holding no keys, which leaves the source at Static.
    write(defaultsFile(), "not json");
    write(valuesFile(), R"(["an", "array"])");
    auto config = makeConfig();
    EXPECT_EQ(config->stringValue("giphy_api_key"), "");
    EXPECT_EQ(config->configValue("giphy_api_key").source(), RemoteConfigSource::Static);
}

TEST_F(RemoteConfigTest, WithoutAServiceFetchReadsTheDeviceFileAgain)
{
    auto config = makeConfig();
    // Written after the config was built, so the read below still gives the old value until a
    // fetch loads the file again.
    write(valuesFile(), R"({"tenor_api_key": "t-key"})");
    EXPECT_EQ(config->stringValue("tenor_api_key"), "");
    auto result = fetchAndActivate(*config);
    EXPECT_EQ(result.status, RemoteConfigFetchStatus::SuccessUsingPreFetchedData);
    EXPECT_EQ(config->stringValue("tenor_api_key"), "t-key");
}

TEST_F(RemoteConfigTest, FetchFromTheServiceIsActivatedAndKept)
{
    m_service.addRoute(
        FakeRoute::json("GET", "/config", R"({"giphy_api_key": "from-service", "bing_search_api_key": "b"})"));
    // The raw string is closed and reopened around the address, which puts the service's URL into
    // the JSON as the value of remote_config_url.
    write(valuesFile(), R"({"remote_config_url": ")" + m_service.url("/config") + R"(", "unsplash_client_id": "u"})");
    auto config = makeConfig();

    auto result = fetchAndActivate(*config);
    EXPECT_EQ(result.status, RemoteConfigFetchStatus::SuccessFetchedFromRemote);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(config->stringValue("giphy_api_key"), "from-service");
    // The service's answer does not mention this key. Fetched values are merged over the device's,
    // so "u" must survive.
    EXPECT_EQ(config->stringValue("unsplash_client_id"), "u");

    // The next launch starts with what this one activated.
    auto nextLaunch = makeConfig();
    // This config has fetched nothing, so the service's value can only have come from the device
    // file.
    EXPECT_EQ(nextLaunch->stringValue("giphy_api_key"), "from-service");
    EXPECT_EQ(nextLaunch->stringValue("unsplash_client_id"), "u");
}

TEST_F(RemoteConfigTest, FailedFetchesChangeNothing)
{
    testing_support::ClosedLoopbackPort closedPort;
    m_service.addRoute(FakeRoute::json("GET", "/down", R"({"giphy_api_key": "x"})", 503));
    m_service.addRoute(FakeRoute::bytes("/html", "<html>maintenance</html>", "text/html"));
    m_service.addRoute(FakeRoute::json("GET", "/array", R"(["giphy_api_key"])"));
    // Every byte comes well within the time limit, the whole answer well after it (a type the service does
    // not compress, which would hold the bytes back).
    auto drip = FakeRoute::bytes("/drip", R"({"giphy_api_key": "dripped"})", "application/octet-stream");
    // With 100 ms between chunks and a limit of 0.3 seconds, a limit on the gap alone would never
    // trigger. The limit has to cover the whole answer.
    drip.chunkPause = std::chrono::milliseconds(100);
    m_service.addRoute(drip);
    struct Case {
        const char* name;
        std::string url;
        // Applies to the cases that give no limit of their own.
        double fetchTimeoutSeconds { 5 };
    };
    const Case cases[] = {
        { "unreachable", closedPort.url("/config") },
        { "server error", m_service.url("/down") },
        { "not JSON", m_service.url("/html") },
        { "not an object", m_service.url("/array") },
        { "malformed URL", "http://exa mple.com/config" },
        { "slower than the time limit", m_service.url("/drip"), 0.3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as text so that the device file can be compared with it after the fetch: a failure
        // must leave the file unchanged, not just the value that readers see.
        std::string file = R"({"remote_config_url": ")" + c.url + R"(", "giphy_api_key": "kept"})";
        write(valuesFile(), file);
        auto config = makeConfig(c.fetchTimeoutSeconds);
        auto result = fetchAndActivate(*config);
        EXPECT_EQ(result.status, RemoteConfigFetchStatus::Error);
        EXPECT_TRUE(result.error.has_value());
        EXPECT_EQ(config->stringValue("giphy_api_key"), "kept");
        EXPECT_EQ(base::readFile(valuesFile()).value(), file);
    }
}

TEST_F(RemoteConfigTest, ListenersHearFileChangesUntilRemoved)
{
    write(valuesFile(), R"({"giphy_api_key": "old", "tenor_api_key": "t"})");
    auto config = makeConfig();
    // One set of changed keys for each announcement, so the size tells how many there were.
    std::vector<std::set<std::string>> updates;
    int errors = 0;
    auto listener = config->addOnConfigUpdateListener([&](auto update, auto error) {
        if (update)
            updates.push_back(update->updatedKeys);
        if (error)
            ++errors;
    });

    write(valuesFile(), R"({"giphy_api_key": "new", "cutoutpro_api_key": "c"})");
    // Just short of the interval of 5, so no check of the file is due yet; the further 0.1 reaches
    // it.
    loop.advance(4.9);
    EXPECT_TRUE(updates.empty());
    loop.advance(0.1);
    ASSERT_EQ(updates.size(), 1u);
    // Added and removed keys count as changed too: giphy_api_key has a new value,
    // cutoutpro_api_key is new and tenor_api_key is gone.
    EXPECT_EQ(updates[0], (std::set<std::string> { "cutoutpro_api_key", "giphy_api_key", "tenor_api_key" }));
    // Readers keep the activated value until the app activates the update.
    EXPECT_EQ(config->stringValue("giphy_api_key"), "old");
    bool changed = false;
    config->activate([&](bool didChange, auto) { changed = didChange; });
    loop.runUntilIdle();
    EXPECT_TRUE(changed);
    EXPECT_EQ(config->stringValue("giphy_api_key"), "new");
    EXPECT_EQ(config->stringValue("tenor_api_key"), "");

    // The same content is announced once; a broken file is an error for the listener.
    loop.advance(5);
    write(valuesFile(), "{ broken");
    loop.advance(5);
    // A second check of the same broken file must not report the error again, so the count stays
    // at 1.
    loop.advance(5);
    EXPECT_EQ(updates.size(), 1u);
    EXPECT_EQ(errors, 1);

    config->removeListener(listener);
    write(valuesFile(), R"({"giphy_api_key": "newest"})");
    // Covers two intervals, so a listener that was still registered would have heard of the new
    // value.
    loop.advance(10);
    EXPECT_EQ(updates.size(), 1u);
}

} // namespace
