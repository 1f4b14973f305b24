/*
 * Checks that requests to certain hosts are answered by handlers inside the process and do not go
 * out to the network. A handler is installed for a host and stays in force as long as the returned
 * registration is held; the session then reaches it through its asynchronous and synchronous calls
 * alike. The later tests cover the boundary with the network library: which addresses count as
 * local, which are refused, and that a redirect cannot lead to a local one.
 */
#include "platform/net/LocalService.h"

#include <atomic>
#include <gtest/gtest.h>
#include <optional>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CurlTransfer.h"
#include "platform/net/Session.h"
#include "platform/net/WebUrl.h"
#include "tests/platform/net/NetTestSupport.h"

namespace {

using base::ErrorCode;
using net::LocalService;
using net::Request;
using net::Response;
using Result = base::Expected<Response>;

// The order of the members matters: the loop needs the clock, and the session comes last so that
// it is destroyed first, while the main loop it delivers to still exists.
class LocalServiceTest : public testing::Test {
protected:
    Result fetch(Request request) { return net_test::fetch(m_session, m_loop, std::move(request)); }

    // Puts the method and address into the body, so a test can read from the answer exactly what
    // the handler was given.
    static Response echo(const Request& request)
    {
        Response response;
        response.statusCode = 200;
        response.headers.set("Content-Type", "text/plain");
        response.body = request.method + " " + request.url;
        return response;
    }

    base::ManualClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    net::Session m_session;
};

TEST_F(LocalServiceTest, InstalledHostIsAnsweredInsideTheProcess)
{
    // Installed in mixed case and asked for in lower case: hosts are matched without regard to
    // case. The registration has to stay in a variable, because the handler goes when it does.
    auto registration = LocalService::install("Content.Example.Invalid", echo);
    auto result = fetch(Request::get("https://content.example.invalid/list?q=a%20b"));
    ASSERT_TRUE(result.hasValue()) << result.error().message;
    EXPECT_EQ(200, result.value().statusCode);
    // The handler sees the address with its escapes as written; "%20" is not turned into a space.
    EXPECT_EQ("GET https://content.example.invalid/list?q=a%20b", result.value().body);
    EXPECT_EQ("text/plain", result.value().headers.get("Content-Type"));
    EXPECT_EQ("https://content.example.invalid/list?q=a%20b", result.value().url);

    // The synchronous call reaches the same handler and returns without this thread running the
    // loop.
    auto waited = m_session.sendSynchronously(Request::post("https://content.example.invalid/p", "{}", "a/b"));
    ASSERT_TRUE(waited.hasValue());
    EXPECT_EQ("POST https://content.example.invalid/p", waited.value().body);
}

TEST_F(LocalServiceTest, ReservedHostsNeverLeaveTheMachine)
{
    // Without a handler, and once the handler's registration is gone, the request fails at once instead of
    // being looked up or sent.
    auto registration = LocalService::install("content.example.invalid", echo);
    // Ends the installation, so the first address below has a reserved name but no handler any
    // more.
    registration.reset();
    for (const char* url : { "https://content.example.invalid/a", "https://other.invalid/b", "http://invalid/c" }) {
        SCOPED_TRACE(url);
        // True does not promise an answer, it says the request is dealt with in the process. Names
        // ending in ".invalid", and the bare name "invalid", count even when no handler was ever
        // installed for them.
        EXPECT_TRUE(LocalService::servesRequest(Request::get(url)));
        auto result = fetch(Request::get(url));
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(ErrorCode::Network, result.error().code);
        auto waited = m_session.sendSynchronously(Request::get(url));
        ASSERT_FALSE(waited.hasValue());
        EXPECT_EQ(ErrorCode::Network, waited.error().code);
    }
    EXPECT_FALSE(LocalService::servesRequest(Request::get("https://example.org/a")));
    // An ordinary host and text that is no address both give an empty answer, which tells the
    // caller that this service has nothing to say.
    EXPECT_FALSE(LocalService::answer(Request::get("https://example.org/a")));
    EXPECT_FALSE(LocalService::answer(Request::get("not a url")));
}

TEST_F(LocalServiceTest, NewestInstallWinsAndEachHostKeepsItsOwn)
{
    auto first = LocalService::install("a.invalid", [](const Request&) {
        Response response;
        response.statusCode = 200;
        response.body = "first";
        return response;
    });
    auto other = LocalService::install("b.invalid", [](const Request&) {
        Response response;
        response.statusCode = 404;
        response.body = "other";
        return response;
    });
    {
        // Installed over the first handler for the same host and withdrawn at the end of this
        // block.
        auto second = LocalService::install("a.invalid", [](const Request&) {
            Response response;
            response.statusCode = 200;
            response.body = "second";
            return response;
        });
        EXPECT_EQ("second", fetch(Request::get("https://a.invalid/")).value().body);
    }
    // The older handler was only covered, not dropped, so it answers again once the newer
    // registration is gone.
    EXPECT_EQ("first", fetch(Request::get("https://a.invalid/")).value().body);
    auto answer = fetch(Request::get("https://b.invalid/"));
    ASSERT_TRUE(answer.hasValue());
    // A 404 from a handler is an answer with a status, just as it would be from a web server, and
    // not an error.
    EXPECT_EQ(404, answer.value().statusCode);
    EXPECT_EQ("other", answer.value().body);
}

TEST_F(LocalServiceTest, AnswersKeepTheRequestLimitsAndCancellation)
{
    auto registration = LocalService::install("big.invalid", [](const Request&) {
        Response response;
        response.statusCode = 200;
        response.body = std::string(100, 'x');
        return response;
    });
    auto request = Request::get("https://big.invalid/");
    // The body has 100 bytes, so 99 is one too few and 100 just enough: the limit is inclusive.
    request.maximumResponseBytes = 99;
    auto result = fetch(request);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(ErrorCode::TooLarge, result.error().code);
    request.maximumResponseBytes = 100;
    EXPECT_TRUE(fetch(request).hasValue());

    std::optional<Result> cancelled;
    auto task = m_session.dataTask(Request::get("https://big.invalid/"), [&](Result answer) { cancelled = answer; });
    task->resume();
    // Cancelled before the loop has run, so although the handler needs no network, its answer must
    // give way to the cancellation. The completion still has to arrive, and it arrives through the
    // loop.
    task->cancel();
    ASSERT_TRUE(m_loop.runUntil([&] { return cancelled.has_value(); }, 60));
    ASSERT_FALSE(cancelled->hasValue());
    EXPECT_EQ(ErrorCode::Cancelled, cancelled->error().code);
}

TEST_F(LocalServiceTest, AddressesAnsweredHereAreCheckedLikeAnyOther)
{
    // A local address is read as the service reads it; anything else still goes through the network library.
    auto registration = LocalService::install("content.example.com", echo);
    struct Case {
        const char* url;
        bool valid;
    };
    // The scheme has to be http or https, in any case of letters, for local hosts as for others. A
    // local host without a handler is still a valid address, as "other.invalid" shows, because
    // validity says nothing about who answers.
    const Case cases[] = {
        { "https://content.example.com/list", true },
        { "HTTP://Content.Example.Com/list", true },
        { "http://other.invalid/a", true },
        { "ftp://content.example.com/list", false },
        { "file://content.example.com/etc/passwd", false },
        { "https://example.org/list", true },
        { "ftp://example.org/list", false },
        { "http://exa mple.org/", false },
        { "https://", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto result = net::validateWebUrl(c.url);
        EXPECT_EQ(c.valid, result.hasValue());
        if (!result.hasValue()) {
            EXPECT_EQ(ErrorCode::InvalidArgument, result.error().code);
        }
    }
}

// An address of a service inside the app never reaches the network library, which would look its host up: it is
// answered here when the app reads it as such, and refused otherwise, whatever the library would make of it.
TEST_F(LocalServiceTest, NoAddressInsideTheAppGoesToTheResolver)
{
    auto registration = LocalService::install("content.example.invalid", echo);
    // Answered means the echo handler's response comes back; Refused means InvalidArgument from
    // each way of sending.
    enum class Outcome { Answered, Refused };
    struct Case {
        const char* url;
        Outcome outcome;
    };
    const Case cases[] = {
        { "https://content.example.invalid/list", Outcome::Answered },
        { "https://CONTENT.Example.INVALID/list", Outcome::Answered },
        // The root's dot makes the same name.
        { "https://content.example.invalid./list", Outcome::Answered },
        { "https://user@content.example.invalid/list", Outcome::Answered },
        // A stray "%" the app's parser refuses, where the library is lenient.
        { "https://content.example.invalid/search?q=%", Outcome::Refused },
        { "https://content.example.invalid/a%zz", Outcome::Refused },
        { "https://content.example.invalid/list#%", Outcome::Refused },
        { "https://other.invalid/search?q=50%", Outcome::Refused },
        // Hosts the library decodes into a name answered here are read so by the app too.
        { "https://content.example.%69nvalid/list", Outcome::Answered },
        { "https://content%2Eexample%2Einvalid/list", Outcome::Answered },
        { "https://content.example.invalid%2E/list", Outcome::Answered },
        { "https://example.org%2F@content.example.invalid/", Outcome::Answered },
        // Hosts the two could read apart.
        { "https://content.example.invalid%2F.example.org/", Outcome::Refused },
        { "https://content.example.invalid%00.example.org/", Outcome::Refused },
        { "https://content.example.invalid%20/", Outcome::Refused },
        { "https://content.example.invalid\\@example.org/", Outcome::Refused },
        { "https://example.org\\@content.example.invalid/", Outcome::Refused },
        // Nothing the app cannot read goes out at all, though another program may be handed it.
        { "https://example.org/a%zz", Outcome::Refused },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = Request::get(c.url);
        bool served = LocalService::servesRequest(request);
        EXPECT_EQ(c.outcome == Outcome::Answered, served);
        // Checked before anything is sent, so that a failure here sends nothing.
        if (c.outcome == Outcome::Answered) {
            EXPECT_TRUE(net::validateWebUrl(c.url).hasValue());
            // The failure is already recorded; going on would send the request out to the network.
            if (!served)
                continue;
            auto answer = m_session.sendSynchronously(request);
            ASSERT_TRUE(answer.hasValue()) << answer.error().message;
            // The handler gets the address as the caller wrote it, with "%69" or capitals kept,
            // although the host was matched in its decoded form.
            EXPECT_EQ("GET " + std::string(c.url), answer.value().body);
            continue;
        }
        // Builds the transfer directly, without the session, to show that the network library's
        // own entry refuses the address too. If it did not, the loop moves on without sending.
        auto transfer = net::CurlTransfer::create(request, {});
        if (transfer.hasValue()) {
            ADD_FAILURE() << "handed to the network library";
            continue;
        }
        EXPECT_EQ(ErrorCode::InvalidArgument, transfer.error().code);
        // Both calls run while the list is being built, before either result is looked at.
        for (const auto& result : { m_session.sendSynchronously(request), fetch(request) }) {
            ASSERT_FALSE(result.hasValue());
            EXPECT_EQ(ErrorCode::InvalidArgument, result.error().code) << result.error().message;
        }
    }
    // Nor does a web server's redirect lead there.
    for (const char* target : { "https://content.example.invalid/list", "https://content.example.invalid./list",
             "https://content.example.%69nvalid/list", "https://unserved.invalid/" }) {
        SCOPED_TRACE(target);
        // The first argument says the request carries nothing of its own, so the refusal can only
        // come from the target. The last target has no handler, which makes no difference.
        EXPECT_FALSE(net::mayFollowRedirect(false, "https://example.org/", target));
    }
    // The same call with an ordinary https target is allowed, so the refusals above are not a
    // blanket no.
    EXPECT_TRUE(net::mayFollowRedirect(false, "https://example.org/", "https://example.com/"));
}

} // namespace
