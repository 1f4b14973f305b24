#include "shell/LegacyTokenExchange.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/TempHome.h"

namespace {

using shell::LegacyTokenExchange;
using testing_support::FakeRoute;

class LegacyTokenExchangeTest : public testing::Test {
protected:
    LegacyTokenExchange::Configuration configurationFor(const std::string& apiBaseUrl)
    {
        shell_testing::writeJson(home.path() / "remote-config-defaults.json", { { "api_base_url", apiBaseUrl } });
        remoteConfig = std::make_unique<cloud::RemoteConfig>(cloud::RemoteConfig::Configuration {
            home.path() / "remote-config-defaults.json", home.path() / "remote-config.json" });
        LegacyTokenExchange::Configuration configuration;
        configuration.remoteConfig = remoteConfig.get();
        configuration.credentials = &credentials;
        return configuration;
    }

    std::optional<bool> exchange(const std::string& token, const LegacyTokenExchange::Configuration& configuration)
    {
        std::optional<bool> result;
        LegacyTokenExchange::exchangeLegacyToken(
            token, [&](bool success) { result = success; }, configuration);
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }));
        return result;
    }

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    cloud::Credentials credentials { home.path() / "credentials.json" };
    std::unique_ptr<cloud::RemoteConfig> remoteConfig;
    testing_support::FakeWebService service;
};

TEST_F(LegacyTokenExchangeTest, StoresTheBearerTokenWithoutPrintingIt)
{
    service.addRoute(shell_testing::closing(
        FakeRoute::json("POST", "/apiv2/auth/legacytoken", R"({"access_token": "fresh-secret"})")));
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });

    EXPECT_EQ(true, exchange("legacy-secret", configurationFor(service.baseUrl() + "/")));
    EXPECT_EQ("fresh-secret", credentials.token("userNewAccessToken"));
    auto requests = service.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("legacy-secret", base::parseJson(requests[0].body).value()["legacyToken"]);
    EXPECT_EQ("application/json", requests[0].header("Content-Type"));
    EXPECT_FALSE(requests[0].header("Authorization"));
    for (auto& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
    }
}

TEST_F(LegacyTokenExchangeTest, FailuresStoreNothing)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    const Case cases[] = {
        { "error answer", 200, R"({"Error": "unknown token"})" },
        { "token of another type", 200, R"({"access_token": 5})" },
        { "no JSON", 200, "access_token" },
        { "server error carrying a token", 500, R"({"access_token": "x"})" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.addRoute(shell_testing::closing(FakeRoute::json("POST", "/apiv2/auth/legacytoken", c.body, c.status)));
        EXPECT_EQ(false, exchange("legacy", configurationFor(service.baseUrl())));
        EXPECT_FALSE(credentials.token("userNewAccessToken"));
    }
}

TEST_F(LegacyTokenExchangeTest, OffWithoutAServiceAddressOrToken)
{
    EXPECT_EQ(false, exchange("legacy", configurationFor("")));
    EXPECT_EQ(false, exchange("", configurationFor(service.baseUrl())));
    EXPECT_EQ(0u, service.requestCount());

    testing_support::ClosedLoopbackPort closed;
    EXPECT_EQ(false, exchange("legacy", configurationFor(closed.url(""))));
}

} // namespace
