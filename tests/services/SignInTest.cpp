/*
 * Checks how the web client trades a legacy token or an Apple token for an access token: what it
 * sends, what it stores and what it reports on failure. The tests call the client against the fake
 * web service, run the main loop until a callback has filled a local variable, and then read the
 * recorded requests and the stored token. Routes, credentials and configuration belong to the
 * fixture, so a change made by one step stays in force for the later steps of the same test.
 */
#include "ServicesTestSupport.h"

#include "platform/base/Log.h"
#include "services/LMAPIHelper.h"
#include "shell/LegacyTokenExchange.h"

namespace {

using base::Json;
using services::LMAPIHelper;
using testing_support::FakeRoute;
using testing_support::WebFailure;

class SignInTest : public services_testing::ServicesTest {
protected:
    // An empty result means that the callback had not run when runUntil gave up, so comparing with
    // true or false also fails for an answer that never came.
    std::optional<bool> exchange(const std::optional<std::string>& token)
    {
        std::optional<bool> result;
        LMAPIHelper::exchangeLegacyToken(token, [&](bool success) { result = success; });
        runUntil([&] { return result.has_value(); });
        return result;
    }

    // What the sign-in handler was last given. `called` tells an answer without texts from no
    // answer at all.
    struct Handled {
        bool called { false };
        Json answer;
        std::optional<std::string> title;
        std::optional<std::string> message;
    };
};

TEST_F(SignInTest, LegacyExchangeStoresTheNewTokenWithoutPrintingIt)
{
    std::vector<std::string> lines;
    // The capture has to be in place before the exchange, so that lines logged on the way are
    // collected. The token sent contains "secret", which is the word the loop at the end looks
    // for.
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(true, exchange("legacy-secret"));
    EXPECT_EQ("fake-access-token", credentials.token("userNewAccessToken"));
    auto requests = service.requestsTo("POST", "/apiv2/auth/legacytoken");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(Json({ { "legacyToken", "legacy-secret" } }), base::parseJson(requests[0].body).value());
    // This request is the one that obtains the bearer token, so it goes out without one.
    EXPECT_FALSE(requests[0].header("Authorization"));
    for (const auto& line : lines)
        EXPECT_EQ(std::string::npos, line.find("secret")) << line;
}

TEST_F(SignInTest, LegacyExchangeAnswers)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool success;
        std::optional<std::string> stored;
    };
    // `stored` separates an empty string that was kept from nothing kept: the first case succeeds
    // and stores "", while the number 5 fails and stores nothing.
    const Case cases[] = {
        { "empty token stored as it is", 200, R"({"access_token": ""})", true, "" },
        { "token of another type", 200, R"({"access_token": 5})", false, std::nullopt },
        { "error answer", 200, R"({"Error": "unknown token"})", false, std::nullopt },
        { "not JSON", 200, "access_token", false, std::nullopt },
        // The frame reads JSON whatever the status.
        { "error status carrying a token", 500, R"({"access_token": "x"})", true, "x" },
    };
    // Each case starts with the token removed, otherwise the "" kept by the first case would still
    // be found when the second expects none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)credentials.removeToken("userNewAccessToken");
        service.addRoute(FakeRoute::json("POST", "/apiv2/auth/legacytoken", c.body, c.status));
        EXPECT_EQ(c.success, exchange("legacy"));
        EXPECT_EQ(c.stored, credentials.token("userNewAccessToken"));
    }
    // A missing token, an empty token and an empty base address each report false without a
    // request, which the unchanged count proves. The address is cleared last because that holds
    // for the rest of the test.
    auto before = service.requestCount();
    EXPECT_EQ(false, exchange(std::nullopt));
    EXPECT_EQ(false, exchange(""));
    configure({ { "api_base_url", "" } });
    EXPECT_EQ(false, exchange("legacy"));
    EXPECT_EQ(before, service.requestCount());
}

TEST_F(SignInTest, TheShellExchangeSpeaksThroughTheClient)
{
    auto sender = LMAPIHelper::installLegacyTokenSender();
    // A second credentials file in the same home shows where the token goes: the store named in
    // the configuration gets it, and the environment's own stays without one.
    cloud::Credentials other { home.path() / "other-credentials.json" };
    shell::LegacyTokenExchange::Configuration configuration;
    configuration.credentials = &other;
    std::optional<bool> result;
    shell::LegacyTokenExchange::exchangeLegacyToken(
        "old", [&](bool ok) { result = ok; }, configuration);
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ("fake-access-token", other.token("userNewAccessToken"));
    EXPECT_FALSE(credentials.token("userNewAccessToken"));
    EXPECT_EQ(1u, service.requestsTo("POST", "/apiv2/auth/legacytoken").size());
    sender.reset();

    // Later requests carry the exchanged token.
    LMAPIHelper::exchangeLegacyToken("old", nullptr);
    // The exchange was given no callback, so the stored token serves as the sign that it has
    // finished. A search sent earlier would have no token to carry.
    runUntil([&] { return credentials.token("userNewAccessToken").has_value(); });
    bool done = false;
    LMAPIHelper::searchAssets("cat", [&](const auto&, bool) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ("Bearer fake-access-token", service.requests().back().header("Authorization"));
}

TEST_F(SignInTest, AppleSignInRequestAndAnswers)
{
    Handled handled;
    auto handler = [&](const Json& answer, std::optional<std::string> title, std::optional<std::string> message) {
        handled = { true, answer, title, message };
    };
    LMAPIHelper::signInWithApple(std::string("apple-jwt"), std::nullopt, std::nullopt, handler);
    ASSERT_TRUE(runUntil([&] { return handled.called; }));
    auto requests = service.requestsTo("POST", "/apiv2/auth/apple");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(Json({ { "appleToken", "apple-jwt" }, { "name", "" }, { "email", "" } }),
        base::parseJson(requests[0].body).value());
    EXPECT_FALSE(requests[0].header("Authorization"));
    // The handler gets the failure texts even though this answer holds a usable token. Whether the
    // sign-in worked is learned from storeAuthResponse, not from the texts.
    EXPECT_EQ("Failure", handled.title);
    EXPECT_EQ("Try again later!", handled.message);
    EXPECT_TRUE(LMAPIHelper::storeAuthResponse(handled.answer));
    EXPECT_EQ("fake-apple-token", credentials.token("userNewAccessToken"));

    struct Case {
        const char* answer;
        bool stores;
    };
    // The accepted shape is a list whose first object has a non-empty access_token. A bare object,
    // an empty list and a string are refused, while the last case stores "t2" in spite of the
    // empty second object.
    const Case cases[] = {
        { R"({"access_token": "single object"})", false },
        { R"([{"access_token": ""}])", false },
        { R"([])", false },
        { R"("Error")", false },
        { R"([{"access_token": "t2"}, {}])", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(c.stores, LMAPIHelper::storeAuthResponse(base::parseJson(c.answer).value()));
    }

    // Cleared because the first sign-in left `called` set. Without an Apple token the handler runs
    // before the call returns, so no loop is needed, and the request count stays at one.
    handled = {};
    LMAPIHelper::signInWithApple(std::nullopt, std::string("Ann"), std::string("a@b.test"), handler);
    EXPECT_TRUE(handled.called);
    EXPECT_EQ(Json("Error"), handled.answer);
    EXPECT_EQ("Failure", handled.title);
    EXPECT_EQ(1u, service.requestsTo("POST", "/apiv2/auth/apple").size());
}

TEST_F(SignInTest, AppleSignInOfflineShowsOneAlert)
{
    setOnline(false);
    Handled handled;
    LMAPIHelper::signInWithApple(std::string("apple-jwt"), std::nullopt, std::nullopt,
        [&](const Json& answer, std::optional<std::string> title, std::optional<std::string> message) {
            handled = { true, answer, title, message };
        });
    // Read without running the main loop: offline, the handler is called before signInWithApple
    // returns.
    EXPECT_TRUE(handled.called);
    EXPECT_EQ(Json("Error"), handled.answer);
    // No texts: the screen only ends its wait, so the offline alert stays the only one.
    EXPECT_FALSE(handled.title);
    EXPECT_FALSE(handled.message);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_EQ("Error", alerts[0].title);
    EXPECT_EQ(0u, service.requestCount());
}

} // namespace
