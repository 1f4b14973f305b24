/*
 * Runs the browser sign-in from the first page to the stored refresh token, against a fake web
 * service and a simulated browser. Signing in launches m_webPage, which calls openInBrowser();
 * that takes the redirect address out of the page's URL and sends the test's chosen answer back to
 * it. The code in that answer is then exchanged at the fake token endpoint. Completions arrive
 * through the loop, and run() turns them into return values.
 */
#include "platform/cloud/GoogleSignIn.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/net/Digest.h"
#include "platform/net/Session.h"
#include "platform/net/UrlEncoding.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using cloud::GoogleSignIn;
using cloud::GoogleSignInResult;
using testing_support::FakeRoute;

using Result = base::Expected<GoogleSignInResult>;

// Encodes bytes as URL-safe Base64 without padding, so that the test can work out the PKCE
// challenge independently. For the single byte 0xFF the loop emits 255 >> 2 = 63, "_", and keeps
// two bits; the tail emits (255 << 4) & 63 = 48, "w", giving "_w".
std::string base64Url(const std::string& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char byte : bytes) {
        // The buffer is never cleared. Bits already used move up and finally fall off the unsigned
        // value, which is well defined, and the mask 63 ignores them. At most 5 + 8 = 13 bits are
        // waiting at a time.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text += alphabet[(buffer >> bits) & 63];
        }
    }
    // Two or four bits can be left over; they are shifted up to fill a last group of six. A
    // 32-byte SHA-256 digest has 256 bits: 42 full groups and four bits over, so 43 characters.
    if (bits > 0)
        text += alphabet[(buffer << (6 - bits)) & 63];
    return text;
}

// What the user's browser does: shows the page, then goes back to the app's loopback address with the
// answer the test chose.
struct Browser {
    // Gets the query of the opened page and returns the query to send to the redirect address.
    // Left empty, the browser opens the page and never comes back.
    std::function<net::QueryItems(const net::QueryItems& page)> answer;
    // Stays empty until a page is opened, which lets a test prove that no browser was launched.
    std::optional<net::QueryItems> page;
    // Makes the browser ask the loopback address for an icon before it brings the answer, as real
    // browsers often do.
    bool requestFavicon { false };
};

class GoogleSignInTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    GoogleSignInTest() { configure(m_service.url("/o/oauth2/auth"), m_service.url("/token")); }

    // Writes the device configuration, then builds the config and the sign-in that read it. A test
    // may call it again with other addresses: the sign-in refers to its config by pointer, so the
    // two are replaced together. The defaults file "none.json" is not created, which leaves the
    // values written here as the only ones.
    void configure(const std::string& authorizationUrl, const std::string& tokenUrl)
    {
        auto values = home.path() / "remote-config.json";
        base::Json json = {
            { "google_client_id", "client-1" },
            { "google_client_secret", "not-so-secret" },
            { "google_authorization_url", authorizationUrl },
            { "google_token_url", tokenUrl },
        };
        EXPECT_TRUE(base::writeFile(values, base::dumpPretty(json)).hasValue());
        m_config = std::make_unique<cloud::RemoteConfig>(
            cloud::RemoteConfig::Configuration { home.path() / "none.json", values, &m_session });
        m_signIn = std::make_unique<GoogleSignIn>(
            GoogleSignIn::Configuration { m_config.get(), &m_credentials, &m_session, &m_webPage, 20 });
    }

    // Stands in for launching a browser. The answer is sent before this function returns, so the
    // loopback address must already be accepting requests when the page is opened.
    base::Expected<void> openInBrowser(const std::vector<std::string>& argv)
    {
        const std::string& url = argv.at(1);
        // Without a "?" the search gives npos, and npos + 1 wraps to 0, so the whole URL would be
        // parsed as a query.
        auto page = net::parseQuery(url.substr(url.find('?') + 1));
        m_browser.page = page;
        std::string redirect = net::queryValue(page, "redirect_uri").value_or("");
        // The icon request must get a 404 and must not be taken for the answer: the sign-in has to
        // keep waiting for the real one.
        if (m_browser.requestFavicon) {
            auto favicon = m_session.sendSynchronously(net::Request::get(redirect + "/favicon.ico"));
            EXPECT_EQ(favicon.value().statusCode, 404);
        }
        if (m_browser.answer) {
            auto back = m_session.sendSynchronously(
                net::Request::get(redirect + "/?" + net::formEncode(m_browser.answer(page))));
            EXPECT_EQ(back.value().statusCode, 200);
        }
        return {};
    }

    // Starts an operation through a member pointer, so signing in and restoring share the same
    // waiting code. A completion that does not arrive in time fails the expectation and comes back
    // as an Unknown error, so callers can go on to check the result.
    Result run(void (GoogleSignIn::*operation)(GoogleSignIn::Completion))
    {
        std::optional<Result> result;
        (m_signIn.get()->*operation)([&](Result answer) { result = std::move(answer); });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, 60));
        if (!result)
            return base::makeError(base::ErrorCode::Unknown, "no completion");
        return std::move(*result);
    }

    // Echoes the state from the page, as a genuine redirect does; the "foreign state" case shows
    // that another value is refused.
    static net::QueryItems approve(const net::QueryItems& page)
    {
        return { { "state", net::queryValue(page, "state").value() }, { "code", "one-time-code" } };
    }

    testing_support::FakeWebService m_service;
    net::Session m_session;
    cloud::Credentials m_credentials { home.path() / "credentials.json" };
    Browser m_browser;
    cloud::WebPage m_webPage { [this](const std::vector<std::string>& argv) { return openInBrowser(argv); } };
    std::unique_ptr<cloud::RemoteConfig> m_config;
    // Declared after the objects it points to, so it is destroyed before them.
    std::unique_ptr<GoogleSignIn> m_signIn;
};

TEST_F(GoogleSignInTest, BrowserSignInEndsWithTheIdToken)
{
    m_service.addRoute(
        FakeRoute::json("POST", "/token", R"({"id_token":"id.token.value","refresh_token":"refresh-1"})"));
    m_browser.requestFavicon = true;
    m_browser.answer = approve;

    auto result = run(&GoogleSignIn::signIn);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    EXPECT_EQ(result.value().idToken, "id.token.value");
    EXPECT_EQ(m_credentials.token(GoogleSignIn::kRefreshTokenKey), "refresh-1");

    const auto& page = *m_browser.page;
    EXPECT_EQ(net::queryValue(page, "client_id"), "client-1");
    EXPECT_EQ(net::queryValue(page, "response_type"), "code");
    EXPECT_EQ(net::queryValue(page, "code_challenge_method"), "S256");
    // The port is not known in advance, so the test checks the beginning of the address here and
    // compares the whole of it with the token request below.
    EXPECT_TRUE(net::queryValue(page, "redirect_uri")->starts_with("http://127.0.0.1:"));

    // The icon request and the redirect go to the app's loopback address, not to the fake service,
    // so the token exchange is the first request the service sees.
    auto exchange = m_service.requests().at(0);
    auto form = net::parseQuery(exchange.body);
    EXPECT_EQ(exchange.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(net::queryValue(form, "grant_type"), "authorization_code");
    EXPECT_EQ(net::queryValue(form, "code"), "one-time-code");
    EXPECT_EQ(net::queryValue(form, "redirect_uri"), net::queryValue(page, "redirect_uri"));
    EXPECT_EQ(net::queryValue(form, "client_secret"), "not-so-secret");
    // PKCE: the verifier sent now must hash to the challenge the page was given.
    auto verifier = net::queryValue(form, "code_verifier").value();
    // PKCE requires a verifier of at least 43 characters.
    EXPECT_GE(verifier.size(), 43u);
    EXPECT_EQ(base64Url(net::Digest::bytes(net::Digest::Algorithm::Sha256, verifier)),
        net::queryValue(page, "code_challenge"));
}

TEST_F(GoogleSignInTest, UnusableAnswersFailTheSignIn)
{
    // The token endpoint refuses with status 400, which the last case expects as a Network error.
    // The other cases expect codes that follow from the browser's answer itself.
    m_service.addRoute(FakeRoute::json("POST", "/token", R"({"error":"invalid_grant"})", 400));
    struct Case {
        const char* name;
        std::function<net::QueryItems(const net::QueryItems&)> answer;
        base::ErrorCode code;
    };
    const Case cases[] = {
        { "declined",
            [](const auto& page) {
                return net::QueryItems { { "state", *net::queryValue(page, "state") }, { "error", "access_denied" } };
            },
            base::ErrorCode::Cancelled },
        { "foreign state",
            [](const auto&) {
                // A code is present here, yet the answer is refused because its state is not the
                // one given to the page.
                return net::QueryItems { { "state", "forged" }, { "code", "c" } };
            },
            base::ErrorCode::PermissionDenied },
        { "no code",
            [](const auto& page) {
                return net::QueryItems { { "state", *net::queryValue(page, "state") } };
            },
            base::ErrorCode::Parse },
        { "code refused by the service", approve, base::ErrorCode::Network },
    };
    // The cases share one sign-in object, so a failed attempt must leave it ready to start
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_browser.answer = c.answer;
        auto result = run(&GoogleSignIn::signIn);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().code, c.code) << result.error().toString();
    }
    // None of the failures may leave a refresh token behind, or a later restore would try to use
    // it.
    EXPECT_FALSE(m_credentials.token(GoogleSignIn::kRefreshTokenKey).has_value());
}

TEST_F(GoogleSignInTest, BrowserThatNeverComesBackTimesOut)
{
    // Rebuilt with a limit of 0.2 instead of the fixture's 20 to keep the wait short. No answer is
    // set, so the page opens successfully and nothing ever reaches the redirect address.
    m_signIn = std::make_unique<GoogleSignIn>(
        GoogleSignIn::Configuration { m_config.get(), &m_credentials, &m_session, &m_webPage, 0.2 });
    auto result = run(&GoogleSignIn::signIn);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().code, base::ErrorCode::Timeout);
}

TEST_F(GoogleSignInTest, RestoreUsesTheStoredRefreshToken)
{
    // Nothing is stored yet, so there is no token to restore from and the completion reports
    // NotFound.
    auto missing = run(&GoogleSignIn::restorePreviousSignIn);
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, base::ErrorCode::NotFound);
    EXPECT_EQ(missing.error().message, "The user has not signed in before or they have since signed out.");

    // This reply has no new refresh token; an ID token alone is enough for the restore to succeed.
    m_service.addRoute(FakeRoute::json("POST", "/token", R"({"id_token":"fresh.id.token"})"));
    ASSERT_TRUE(m_credentials.setToken(GoogleSignIn::kRefreshTokenKey, "refresh-1").hasValue());
    auto restored = run(&GoogleSignIn::restorePreviousSignIn);
    ASSERT_TRUE(restored.hasValue()) << restored.error().toString();
    EXPECT_EQ(restored.value().idToken, "fresh.id.token");
    auto form = net::parseQuery(m_service.requests().at(0).body);
    EXPECT_EQ(net::queryValue(form, "grant_type"), "refresh_token");
    EXPECT_EQ(net::queryValue(form, "refresh_token"), "refresh-1");

    // Signing out has to delete the stored refresh token: the next restore ends in NotFound, just
    // as it did before the first sign-in.
    m_signIn->signOut();
    EXPECT_EQ(run(&GoogleSignIn::restorePreviousSignIn).error().code, base::ErrorCode::NotFound);
}

TEST_F(GoogleSignInTest, WithoutConfigurationNothingHappens)
{
    // The client id and secret are still set; the empty addresses alone make the configuration
    // unusable.
    configure("", "");
    EXPECT_FALSE(m_signIn->hasConfiguration());
    EXPECT_FALSE(m_signIn->handleUrl("vantorphotoeditor://oauth?code=x"));
    auto result = run(&GoogleSignIn::signIn);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().code, base::ErrorCode::Unsupported);
    // The refusal must come before any outside effect: no page opened and no request sent.
    EXPECT_FALSE(m_browser.page.has_value());
    EXPECT_EQ(m_service.requestCount(), 0u);
}

} // namespace
