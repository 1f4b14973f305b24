/*
 * Sends requests through LMAPIHelper to a fake service and checks what reaches the completion: a
 * success flag and a JSON value that holds the answer or a failure text. Most tests install a
 * route or a failure first, then start a request, run the loop until the completion has been
 * called, and compare the outcome or the requests the service recorded. The answer handler is also
 * driven directly with ready-made responses, and refused addresses are checked without any wait
 * because they fail inside the call. The last test covers the helpers that encode and accept
 * addresses.
 */
#include "ServicesTestSupport.h"

#include "platform/base/Error.h"
#include "platform/base/Log.h"
#include "platform/net/Response.h"
#include "services/LMAPIHelper.h"
#include "services/ServiceRequest.h"
#include "tests/support/ReleaseRecorder.h"

namespace {

using base::Json;
using services::LMAPIHelper;
using services::LMParameterEncoding;
using services::LMResultType;
using testing_support::FakeRoute;
using testing_support::WebFailure;

class LMAPIHelperFrameTest : public services_testing::ServicesTest {
protected:
    // The called flag tells a finished request from one still pending, since success is false both
    // by default and after a failure.
    struct Outcome {
        bool called { false };
        bool success { false };
        Json value;
    };

    // Turns the asynchronous request into a blocking one. The completion writes into a local
    // through a reference, so the wait has to come before the return. If the wait ends without an
    // answer, the expectation records a failure and the caller gets the default outcome.
    Outcome send(const std::string& url, const std::string& method = "GET",
        std::optional<Json> parameters = std::nullopt, bool withToken = false,
        LMParameterEncoding encoding = LMParameterEncoding::URL)
    {
        Outcome outcome;
        LMAPIHelper::requestJSON(url, method, parameters, withToken, encoding, [&](bool success, const Json& value) {
            outcome = { true, success, value };
        });
        EXPECT_TRUE(runUntil([&] { return outcome.called; }));
        return outcome;
    }
};

// The body alone decides the result: "[]" with status 500 succeeds, while a null body with status
// 200 fails with the text "Error". An "Error" member means failure only when its value is text, so
// {"Error": 404} is handed over whole as a success.
TEST_F(LMAPIHelperFrameTest, AnswerHandlingIsStatusBlind)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string contentType;
        bool success;
        Json value;
    };
    const Case cases[] = {
        { "bare true", 200, "true", "application/json", true, Json(true) },
        { "bare number", 200, "42", "application/json", true, Json(42) },
        { "error text", 200, R"({"Error": "Bad tag"})", "application/json", false, Json("Bad tag") },
        { "error number", 200, R"({"Error": 404})", "application/json", true, Json { { "Error", 404 } } },
        { "empty object", 200, "{}", "application/json", true, Json::object() },
        { "server error with JSON", 500, "[]", "application/json", true, Json::array() },
        { "null body", 200, "null", "application/json", false, Json("Error") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto route = FakeRoute::json("GET", "/apiv2/frame", c.body, c.status);
        route.contentType = c.contentType;
        // Each pass adds a route for the same method and path, and the expected values rely on the
        // newest one answering.
        service.addRoute(route);
        auto outcome = send(LMAPIHelper::apiURL("/apiv2/frame"));
        EXPECT_EQ(c.success, outcome.success);
        EXPECT_EQ(c.value, outcome.value);
    }
}

// Covers the same rules without a network, and adds the case where there is no response at all.
TEST(HandleJSONResponseTest, CallsItsCompletionOnceWithWhatTheAnswerSays)
{
    // Wraps the response in Expected so that answers and transport errors fit in the same table.
    auto answer = [](int status, std::string body) {
        net::Response response;
        response.statusCode = status;
        response.body = std::move(body);
        return base::Expected<net::Response>(std::move(response));
    };
    struct Case {
        const char* name;
        base::Expected<net::Response> answer;
        bool success;
        Json value;
    };
    // The 502 page fails because it is not JSON, not because of its status: the fragment 42 with
    // status 500 succeeds. A transport error passes its own message on as the value.
    const Case cases[] = {
        { "no answer", base::makeError(base::ErrorCode::Network, "The network connection was lost."), false,
            Json("The network connection was lost.") },
        { "not JSON", answer(502, "<html>Bad Gateway</html>"), false,
            Json("The data couldn't be read because it isn't in the correct format.") },
        { "null", answer(200, "null"), false, Json("Error") },
        { "error text", answer(200, R"({"Error": "No such tag"})"), false, Json("No such tag") },
        { "error number", answer(200, R"({"Error": 404})"), true, Json { { "Error", 404 } } },
        { "fragment", answer(500, "42"), true, Json(42) },
    };
    // The empty sink drops the lines that the failing cases log.
    base::ScopedLogCapture quiet([](std::string_view) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // Starts as the opposite of what is expected, so a completion that never runs cannot pass
        // by accident.
        bool success = !c.success;
        Json value;
        // The handler calls its completion before it returns, which is why the checks follow with
        // no wait.
        LMAPIHelper::handleJSONResponse(c.answer, [&](bool ok, const Json& got) {
            ++calls;
            success = ok;
            value = got;
        });
        EXPECT_EQ(1, calls);
        EXPECT_EQ(c.success, success);
        EXPECT_EQ(c.value, value);
    }
}

TEST_F(LMAPIHelperFrameTest, FailuresPrintOnlyTheBodyAndReportADescription)
{
    std::vector<std::string> lines;
    // The capture lasts to the end of the test, so the final loop sees the lines of every failure
    // provoked here.
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    (void)credentials.setToken("userNewAccessToken", "secret-token");

    service.injectFailure("GET", "/apiv2/applications", WebFailure::of(WebFailure::Kind::HtmlBody));
    auto html = send(LMAPIHelper::apiURL("/apiv2/applications"), "GET", std::nullopt, true);
    EXPECT_FALSE(html.success);
    // Stops the test here if the value is not text, because get<std::string>() would throw on
    // another type.
    ASSERT_TRUE(html.value.is_string());
    EXPECT_FALSE(html.value.get<std::string>().empty());
    // Guards back(), which must not be called on an empty vector.
    ASSERT_FALSE(lines.empty());
    // A find result of 0 means that the line begins with this prefix, not merely that it contains
    // it.
    EXPECT_EQ(0u, lines.back().find("LMAPI Request Failed: "));
    EXPECT_NE(std::string::npos, lines.back().find("502 Bad Gateway"));

    // A long body is cut to its start.
    auto page = FakeRoute::json("GET", "/apiv2/applications",
        "<html><body><h1>503 Service Unavailable</h1>" + std::string(1 << 20, 'x') + "</body></html>", 503);
    page.contentType = "text/html";
    service.addRoute(page);
    EXPECT_FALSE(send(LMAPIHelper::apiURL("/apiv2/applications")).success);
    EXPECT_EQ(0u, lines.back().find("LMAPI Request Failed: <html><body><h1>503 Service Unavailable</h1>xxx"));
    // The body has more than 1,048,576 characters, yet the whole line, prefix included, must stay
    // under 400.
    EXPECT_GT(400u, lines.back().size());

    service.injectFailure("GET", "/apiv2/applications", WebFailure::of(WebFailure::Kind::ClosedConnection));
    EXPECT_FALSE(send(LMAPIHelper::apiURL("/apiv2/applications")).success);

    // The client waits 0.3 seconds and the answer is held back for 1.5, so the timeout comes
    // first. The field is set before install, which puts the changed settings into use.
    environment.timeoutSeconds = 0.3;
    installedEnvironment = services::WebServiceEnvironment::install(environment);
    auto late = WebFailure::of(WebFailure::Kind::Delay);
    late.delay = std::chrono::milliseconds(1500);
    service.injectFailure("GET", "/apiv2/applications", late);
    auto timedOut = send(LMAPIHelper::apiURL("/apiv2/applications"));
    EXPECT_FALSE(timedOut.success);

    testing_support::ClosedLoopbackPort closed;
    EXPECT_FALSE(send(closed.url("/apiv2/applications")).success);
    // The first request of this test was sent with the token, so its log line is the one most at
    // risk; the loop still checks every captured line.
    for (const auto& line : lines)
        EXPECT_EQ(std::string::npos, line.find("secret-token")) << line;
}

TEST_F(LMAPIHelperFrameTest, AnswersOverTheLimitFailBeforeTheyAreParsed)
{
    // A small limit: what is checked is where answers are stopped, which does not depend on its size.
    environment.maximumAnswerBytes = 64 * 1024;
    installedEnvironment = services::WebServiceEnvironment::install(environment);
    // Valid JSON of about that many bytes, so only the limit can make it fail.
    auto text = [](std::size_t bytes) { return "[\"" + std::string(bytes, 'a') + "\"]"; };
    // The limit is 65,536 bytes, and text() adds four characters around its filler.
    const std::size_t limit = environment.maximumAnswerBytes;
    struct Case {
        const char* name;
        FakeRoute route;
        bool success;
    };
    // The bodies are 32,772 bytes, 65,540 bytes (four over) and 1,048,580 bytes once inflated. A
    // run of one letter compresses to far less than the limit, so the last case can fail only if
    // the inflated bytes are counted.
    const Case cases[] = {
        { "within the limit", FakeRoute::json("GET", "/apiv2/large", text(limit / 2)), true },
        { "over the limit", FakeRoute::json("GET", "/apiv2/large", text(limit)), false },
        { "over the limit once inflated", FakeRoute::gzippedJson("GET", "/apiv2/large", text(16 * limit)), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.addRoute(c.route);
        auto framed = send(LMAPIHelper::apiURL("/apiv2/large"));
        EXPECT_EQ(c.success, framed.success);
        std::optional<base::Expected<Json>> plain;
        // The same route is read through the second entry point, since the limit has to hold for
        // both.
        services::sendServiceRequest(
            service.url("/apiv2/large"), {}, {}, [&](base::Expected<Json> value) { plain = std::move(value); });
        ASSERT_TRUE(runUntil([&] { return plain.has_value(); }));
        // The error is read only when there is no value. An unexpected success turns into Unknown,
        // which fails the comparison instead of reading an error that is not there.
        if (c.success)
            EXPECT_TRUE(plain->hasValue());
        else
            EXPECT_EQ(base::ErrorCode::TooLarge, plain->hasValue() ? base::ErrorCode::Unknown : plain->error().code);
        // LMAPIHelper reports failures as text, so the limit is recognised by its wording here,
        // while the plain request carries an error code.
        if (!c.success) {
            EXPECT_TRUE(framed.value.is_string()
                && framed.value.get<std::string>().find("larger than the limit") != std::string::npos);
        }
    }
}

TEST_F(LMAPIHelperFrameTest, CompletionsAreReleasedOnTheMainThread)
{
    // What a completion captures may belong to the main thread (a screen, a view), so the worker that read the
    // answer must keep no copy of it.
    using Probe = testing_support::ReleaseRecorder::Probe;
    service.addRoute(FakeRoute::json("GET", "/apiv2/frame", "[]"));
    struct Case {
        const char* name;
        // Each sender gets the probe by value and captures a copy in its completion, so the
        // recorder can follow the completion's copies through it.
        std::function<void(Probe, bool& done)> send;
    };
    const Case cases[] = {
        { "JSON request",
            [&](Probe probe, bool& done) {
                LMAPIHelper::requestJSON(LMAPIHelper::apiURL("/apiv2/frame"), "GET", std::nullopt, false,
                    LMParameterEncoding::URL, [probe, &done](bool, const Json&) { done = true; });
            } },
        { "outside service request",
            [&](Probe probe, bool& done) {
                services::sendServiceRequest(
                    service.url("/apiv2/frame"), {}, {}, [probe, &done](base::Expected<Json>) { done = true; });
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ReleaseRecorder recorder;
        bool done = false;
        c.send(recorder.probe(), done);
        // Waiting for done alone would be too early: it is set while the completion is still
        // running and its captures are alive. The release threads are complete only when no copy
        // is left.
        ASSERT_TRUE(runUntil([&] { return done && recorder.liveCopies() == 0; }));
        // The test body drives the loop, so its own thread id stands for the main thread.
        for (auto thread : recorder.releaseThreads())
            EXPECT_EQ(std::this_thread::get_id(), thread)
                << "a copy of the completion was released off the main thread";
    }
}

// The completion runs before requestJSON returns, so the outcome is checked without running the
// loop. Each address fails with the same text, whatever is wrong with it.
TEST_F(LMAPIHelperFrameTest, InvalidAddressesFailAtOnceWithoutARequest)
{
    struct Case {
        const char* name;
        std::string url;
    };
    const Case cases[] = {
        { "empty", "" },
        { "no scheme", "apiv2/applications" },
        { "plain http to another host", "http://example.invalid/apiv2/applications" },
        { "file", "file:///etc/passwd" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::pair<bool, Json>> outcome;
        LMAPIHelper::requestJSON(c.url, "GET", std::nullopt, true, LMParameterEncoding::URL,
            [&](bool success, const Json& value) { outcome = std::make_pair(success, value); });
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->first);
        EXPECT_EQ(Json("LMAPIHelper: Invalid URL"), outcome->second);
    }
    configure({ { "api_base_url", "" } });
    EXPECT_EQ("", LMAPIHelper::apiURL("/apiv2/applications"));
    std::optional<bool> typed;
    // The typed entry point passes the address failure on with its own text instead of reporting a
    // wrong answer type.
    LMAPIHelper::request(LMAPIHelper::apiURL("/apiv2/applications"), "GET", std::nullopt, true,
        LMParameterEncoding::URL, LMResultType::JSONArray, [&](bool success, const Json& value) {
            typed = success;
            EXPECT_EQ(Json("LMAPIHelper: Invalid URL"), value);
        });
    // An empty optional does not equal false, so this also proves that the completion ran.
    EXPECT_EQ(false, typed);
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(LMAPIHelperFrameTest, HeadersAndBodies)
{
    service.addRoute(FakeRoute::json("POST", "/apiv2/echo", "{}"));
    service.addRoute(FakeRoute::json("GET", "/apiv2/echo", "{}"));

    // Sent before a token is stored: the header still goes out, with the word and no token behind
    // it. The order of the three sends matters, because the checks below find them by index.
    send(LMAPIHelper::apiURL("/apiv2/echo"), "GET", std::nullopt, true);
    (void)credentials.setToken("userNewAccessToken", "t0k");
    send(LMAPIHelper::apiURL("/apiv2/echo"), "POST", Json { { "a", 1 }, { "b", "x y" } }, true,
        LMParameterEncoding::JSON);
    // Form encoding writes false as 0, keeps 2.5 as it is and escapes the ampersand in "a&b" as
    // %26, so the value cannot start a new parameter.
    send(LMAPIHelper::apiURL("/apiv2/echo"), "POST", Json { { "n", 2.5 }, { "flag", false }, { "s", "a&b" } }, false,
        LMParameterEncoding::URL);

    auto all = service.requests();
    ASSERT_EQ(3u, all.size());
    // The word alone: the server trims the blank that follows it.
    EXPECT_EQ("Bearer", all[0].header("Authorization"));
    EXPECT_EQ("Bearer t0k", all[1].header("Authorization"));
    // Comparing parsed values keeps the check independent of member order and spacing.
    EXPECT_EQ(Json({ { "a", 1 }, { "b", "x y" } }), base::parseJson(all[1].body).value());
    EXPECT_NE(std::string::npos, all[1].header("Content-Type").value_or("").find("application/json"));
    // A request made without the token flag has no Authorization header, although a token is
    // stored by then.
    EXPECT_FALSE(all[2].header("Authorization"));
    EXPECT_NE(std::string::npos, all[2].header("Content-Type").value_or("").find("x-www-form-urlencoded"));
    EXPECT_NE(std::string::npos, all[2].body.find("flag=0"));
    EXPECT_NE(std::string::npos, all[2].body.find("n=2.5"));
    EXPECT_NE(std::string::npos, all[2].body.find("s=a%26b"));
}

TEST_F(LMAPIHelperFrameTest, TypedRequestChecksTheAnswerType)
{
    struct Case {
        const char* body;
        LMResultType type;
        bool success;
    };
    // A string array is checked beyond its first element, so ["a", 2] fails. The last case is an
    // object as asked, but its "Error" text makes it a failure before the type can count.
    const Case cases[] = {
        { "[1, 2]", LMResultType::JSONArray, true },
        { "{\"a\": 1}", LMResultType::JSONArray, false },
        { "[\"a\", \"b\"]", LMResultType::StringArray, true },
        { "[\"a\", 2]", LMResultType::StringArray, false },
        { "{\"a\": 1}", LMResultType::Dictionary, true },
        { "{\"Error\": \"no\"}", LMResultType::Dictionary, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        service.addRoute(FakeRoute::json("GET", "/apiv2/typed", c.body));
        std::optional<bool> success;
        LMAPIHelper::request(LMAPIHelper::apiURL("/apiv2/typed"), "GET", std::nullopt, false, LMParameterEncoding::URL,
            c.type, [&](bool ok, const Json&) { success = ok; });
        ASSERT_TRUE(runUntil([&] { return success.has_value(); }));
        EXPECT_EQ(c.success, *success);
    }
}

TEST(UrlPartEncodingTest, VariablePartsCannotAddSegmentsOrParameters)
{
    struct Case {
        const char* text;
        const char* encoded;
    };
    // The percent sign is escaped too, so "%20" becomes "%2520". Callers must therefore pass raw
    // text, since a part that is already encoded would be encoded twice. Text outside ASCII is
    // escaped byte by byte, so é gives %C3%A9.
    const Case cases[] = {
        { "text style", "text%20style" },
        { "%20", "%2520" },
        { "a/b?c&d#e", "a%2Fb%3Fc%26d%23e" },
        { "cat*", "cat*" },
        { "caf\xC3\xA9", "caf%C3%A9" },
        { "A-Z_0.9~", "A-Z_0.9~" },
        { "x=1+2", "x%3D1%2B2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.encoded, services::encodeUrlPart(c.text));
    }
    // This one takes a whole address: the blank becomes %20, while the separators and the existing
    // %25 stay. It cannot replace encodeUrlPart for variable text, because a "?" or "&" inside
    // that text would pass through.
    EXPECT_EQ("https://h.test/a%20b?q=1&r=%25", services::escapeIllegalUrlCharacters("https://h.test/a b?q=1&r=%25"));
    EXPECT_TRUE(services::isAcceptableServiceUrl("https://api.test"));
    // Plain http is accepted for the loopback address and localhost, but not for another host, as
    // the api.test case below shows.
    EXPECT_TRUE(services::isAcceptableServiceUrl("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(services::isAcceptableServiceUrl("http://localhost/x"));
    EXPECT_FALSE(services::isAcceptableServiceUrl("http://api.test/x"));
    EXPECT_FALSE(services::isAcceptableServiceUrl("ftp://api.test/x"));
}

} // namespace
