/*
 * Drives a session against a fake web service running in the test and checks what callers get
 * back: answers, errors, progress, cancellation, caching and redirects. A request becomes a task,
 * which runs once resumed and hands one result to its completion, on the main loop unless the
 * caller names a queue. The main loop moves only while a test runs it, so tests start a request,
 * run the loop until the result is there, and then look at it. Requests the service holds back let
 * a test act while a transfer is known to be under way.
 */
#include "platform/net/Session.h"

#include <atomic>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/net/UrlCache.h"
#include "platform/net/WebUrl.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace {

using base::ErrorCode;
using net::Request;
using net::Response;
using testing_support::FakeRoute;

using Result = base::Expected<Response>;

// The members are built in the order they need each other: the loop takes the clock, and
// configuration() reads the clock for the session. The session is last so that it is destroyed
// first, with the service and the main loop still there.
class SessionTest : public testing::Test {
protected:
    // The session reads the manual clock, so stored answers grow old when a test advances it and
    // not by themselves. Tests that need another time limit set it on the request.
    net::Session::Configuration configuration()
    {
        net::Session::Configuration configuration;
        configuration.clock = &m_clock;
        configuration.timeoutSeconds = 10;
        return configuration;
    }

    // Sends the request and runs the main loop until its completion ran.
    Result fetch(Request request) { return net_test::fetch(m_session, m_loop, std::move(request)); }

    base::ManualClock m_clock;
    base::RunLoop m_loop { m_clock };
    base::ScopedMainRunLoop m_mainLoop { m_loop };
    testing_support::FakeWebService m_service;
    net::Session m_session { configuration() };
};

TEST_F(SessionTest, GetDeliversStatusHeadersAndBodyOnTheMainThread)
{
    auto route = FakeRoute::json("GET", "/apiv2/list", R"([{"id":1}])");
    route.headers = { { "X-Request-Id", "42" } };
    m_service.addRoute(route);

    std::optional<Result> result;
    std::thread::id completionThread;
    // No queue is named, so the completion comes through the main loop. This thread runs that loop
    // below, which makes its own id the expected one.
    m_session.send(Request::get(m_service.url("/apiv2/list?page=2")), [&](Result answer) {
        completionThread = std::this_thread::get_id();
        result = std::move(answer);
    });
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    ASSERT_TRUE(result->hasValue()) << result->error().toString();
    const Response& response = result->value();
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, R"([{"id":1}])");
    // The service sends "X-Request-Id"; header names are looked up without regard to case.
    EXPECT_EQ(response.headers.get("x-request-id"), "42");
    EXPECT_EQ(response.headers.get("Content-Type"), "application/json");
    // The route was added without a query, so the service matches on the path alone and records
    // the query apart from it.
    EXPECT_EQ(m_service.requests().at(0).queryItem("page"), "2");
}

TEST_F(SessionTest, CompletionRunsOnTheQueueTheCallerNames)
{
    m_service.addRoute(FakeRoute::json("GET", "/a", "{}"));
    auto queue = base::DispatchQueue::makeSerial("test.completions");
    std::promise<bool> ranOnQueue;
    // The main loop is not run in this test, so the completion can arrive only if the named queue
    // really delivers it.
    m_session.send(
        Request::get(m_service.url("/a")), [&](Result) { ranOnQueue.set_value(queue->isCurrent()); }, queue.get());
    auto answer = ranOnQueue.get_future();
    // A limit in real time, so that a completion that never comes fails the test instead of
    // hanging it.
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(answer.get());
}

TEST_F(SessionTest, ErrorStatusesAreAnswersWithTheirBodies)
{
    for (int status : { 400, 401, 404, 500, 503 }) {
        SCOPED_TRACE(status);
        // Adds the same path again with the next status; the newest route has to win for each
        // round to see its own.
        m_service.addRoute(FakeRoute::json("GET", "/fail", R"({"Error":"bad"})", status));
        auto result = fetch(Request::get(m_service.url("/fail")));
        // An HTTP error status is still a complete answer, so the result has a value and
        // isSuccess() tells the two apart. Errors are for exchanges that gave no usable answer.
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
        EXPECT_EQ(result.value().statusCode, status);
        EXPECT_FALSE(result.value().isSuccess());
        EXPECT_EQ(result.value().body, R"({"Error":"bad"})");
    }
}

TEST_F(SessionTest, PostSendsBodyAndHeaders)
{
    auto route = FakeRoute::json("POST", "/apiv2/auth/google", R"([{"access_token":"t"}])");
    // The service answers 401 when this header is absent or different, so the 200 below also shows
    // that the header was sent.
    route.requiredHeaders = { { "Authorization", "Bearer abc" } };
    m_service.addRoute(route);

    auto request = Request::post(m_service.url("/apiv2/auth/google"), R"({"googleToken":"g"})", "application/json");
    request.headers.set("Authorization", "Bearer abc");
    auto result = fetch(request);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    EXPECT_EQ(result.value().statusCode, 200);
    auto recorded = m_service.requests().at(0);
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.body, R"({"googleToken":"g"})");
    // The type given to Request::post travels as a header, although it was never set among the
    // request's headers.
    EXPECT_EQ(recorded.header("Content-Type"), "application/json");

    // The same call without the token is refused by the service, and the refusal reaches the caller.
    auto unsigned_ = Request::post(m_service.url("/apiv2/auth/google"), "{}", "application/json");
    EXPECT_EQ(fetch(unsigned_).value().statusCode, 401);
}

TEST_F(SessionTest, BadExchangesEndInErrors)
{
    testing_support::ClosedLoopbackPort closedPort;
    auto truncated = FakeRoute::bytes("/truncated", std::string(100000, 'x'), "image/png");
    truncated.failure = FakeRoute::Failure::CloseMidBody;
    auto endless = FakeRoute::bytes("/endless", "", "video/mp4");
    endless.failure = FakeRoute::Failure::EndlessBody;
    auto held = FakeRoute::json("GET", "/slow", "{}");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    // Small on the wire, far over the limit once inflated.
    auto inflating = FakeRoute::gzippedJson("GET", "/inflating", "[\"" + std::string(8 << 20, 'a') + "\"]");
    for (const auto& route :
        { truncated, endless, held, inflating, FakeRoute::bytes("/big", std::string(5000, 'b'), "image/png") })
        m_service.addRoute(route);

    // Takes and returns the request by value, so a limit set for one case does not reach another.
    auto withLimit = [](Request request, std::size_t limit) {
        request.maximumResponseBytes = limit;
        return request;
    };
    auto withTimeout = [](Request request, double seconds) {
        request.timeoutSeconds = seconds;
        return request;
    };
    struct Case {
        const char* name;
        Request request;
        ErrorCode code;
    };
    // Three cases pass the limit in different ways: 5000 bytes against 4096 can be refused from
    // the announced size, the endless body has to be cut while it arrives, and the inflating one
    // is 8 MiB against a limit of 1 MiB that counts bytes after decompression. The addresses at
    // the end are refused for their form or scheme, before there is anything to connect to.
    const Case cases[] = {
        { "unreachable host", Request::get(closedPort.url("/x")), ErrorCode::Network },
        { "time-out", withTimeout(Request::get(m_service.url("/slow")), 0.2), ErrorCode::Timeout },
        { "truncated body", Request::get(m_service.url("/truncated")), ErrorCode::Network },
        { "announced size over the limit", withLimit(Request::get(m_service.url("/big")), 4096), ErrorCode::TooLarge },
        { "endless body over the limit", withLimit(Request::get(m_service.url("/endless")), 1 << 20),
            ErrorCode::TooLarge },
        { "compressed body over the limit once inflated", withLimit(Request::get(m_service.url("/inflating")), 1 << 20),
            ErrorCode::TooLarge },
        { "not a URL", Request::get("not a url"), ErrorCode::InvalidArgument },
        { "no host", Request::get("http://"), ErrorCode::InvalidArgument },
        { "space in host", Request::get("http://exa mple.com/"), ErrorCode::InvalidArgument },
        { "local file", Request::get("file:///etc/passwd"), ErrorCode::InvalidArgument },
        { "other scheme", Request::get("ftp://127.0.0.1/x"), ErrorCode::InvalidArgument },
        { "empty", Request::get(""), ErrorCode::InvalidArgument },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = fetch(c.request);
        ASSERT_FALSE(result.hasValue()) << "status " << result.value().statusCode;
        EXPECT_EQ(result.error().code, c.code) << result.error().toString();
        EXPECT_FALSE(result.error().message.empty());
    }
    // Looked at once after all the cases: no failed exchange may leave a part of its body in the
    // cache.
    EXPECT_EQ(m_session.cache().currentBytes(), 0u);
}

TEST_F(SessionTest, SlowAnswerWithinTheTimeLimitArrives)
{
    auto slow = FakeRoute::json("GET", "/slow", R"({"late":true})");
    // The answer starts a tenth of a second late, well inside the 5 seconds allowed.
    slow.delay = std::chrono::milliseconds(100);
    m_service.addRoute(slow);
    auto request = Request::get(m_service.url("/slow"));
    request.timeoutSeconds = 5;
    auto result = fetch(request);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    EXPECT_EQ(result.value().body, R"({"late":true})");
}

TEST_F(SessionTest, IdleTimeOutSparesSteadyTransfersAndResourceTimeOutDoesNot)
{
    auto trickle = FakeRoute::bytes("/video.mp4", std::string(1000, 'v'), "video/mp4");
    trickle.chunkPause = std::chrono::milliseconds(60);
    m_service.addRoute(trickle);

    // About 0.6 s in all, but never more than 0.06 s without bytes.
    auto steady = Request::get(m_service.url("/video.mp4"));
    // This limit counts time without bytes and starts anew whenever some arrive. A pause is 0.06
    // s, so 0.3 s is never reached although the whole takes about twice that.
    steady.timeoutSeconds = 0.3;
    auto result = fetch(steady);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    EXPECT_EQ(result.value().body, std::string(1000, 'v'));

    auto capped = steady;
    // This one counts from the start and is not renewed by arriving bytes: 0.3 s runs out about
    // halfway through the 0.6 s transfer. The idle limit is copied from the request that
    // succeeded, so the difference is due to this line alone.
    capped.resourceTimeoutSeconds = 0.3;
    auto cut = fetch(capped);
    ASSERT_FALSE(cut.hasValue());
    EXPECT_EQ(cut.error().code, ErrorCode::Timeout);
}

TEST_F(SessionTest, NonJsonBodiesArriveUntouched)
{
    // The length is given because the text holds zero bytes, and counting up to the first would
    // lose the last 3 of the 11. The body is announced as JSON below but is not, so it must pass
    // through without being parsed.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\xff", 11);
    m_service.addRoute(FakeRoute::bytes("/blob", bytes, "application/json"));
    auto result = fetch(Request::get(m_service.url("/blob")));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().body, bytes);
}

TEST_F(SessionTest, CancelEndsTheTaskOnceWithCancelled)
{
    auto held = FakeRoute::json("GET", "/slow", "{}");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    m_service.addRoute(held);

    int completions = 0;
    std::optional<Result> result;
    auto task = m_session.send(Request::get(m_service.url("/slow")), [&](Result answer) {
        ++completions;
        result = std::move(answer);
    });
    // Waits until the service has the request, so that the cancellation meets a transfer under way
    // and not one still waiting to start.
    ASSERT_TRUE(m_service.waitForRequests(1));
    task->cancel();
    // A second cancel must do nothing; the count of completions below would show a second
    // delivery.
    task->cancel();
    // Lets the service answer after the cancellation, to show that a late answer does not run the
    // completion again.
    m_service.releaseHeldRequests();
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    // Another request through the same session proves the worker moved on; the cancelled one stays silent.
    m_service.addRoute(FakeRoute::json("GET", "/next", "{}"));
    EXPECT_TRUE(fetch(Request::get(m_service.url("/next"))).hasValue());
    // Delivers whatever is still queued on the loop, so that the count is final when it is
    // checked.
    m_loop.runUntilIdle();

    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(result->hasValue());
    EXPECT_EQ(result->error().code, ErrorCode::Cancelled);
    // A cancelled task ends in the same state as one that was answered; only its result tells them
    // apart.
    EXPECT_EQ(task->state(), net::DataTask::State::Completed);
}

TEST_F(SessionTest, ATaskIsUnfinishedFromResumeUntilItsCompletionHasRun)
{
    // Tasks of earlier tests have ended.
    ASSERT_TRUE(testing_support::waitUntilIdle(m_loop));
    auto held = FakeRoute::json("GET", "/held", "{}");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    m_service.addRoute(held);

    // dataTask makes a task without starting it, whereas send starts it at once. This one stays
    // suspended until it is cancelled near the end.
    auto suspended = m_session.dataTask(Request::get(m_service.url("/held")), [](Result) {});
    EXPECT_EQ(net::DataTask::unfinishedCount(), 0u) << "not resumed";
    std::optional<size_t> countInCompletion;
    std::optional<Result> result;
    m_session.send(Request::get(m_service.url("/held")), [&](Result answer) {
        countInCompletion = net::DataTask::unfinishedCount();
        result = std::move(answer);
    });
    EXPECT_EQ(net::DataTask::unfinishedCount(), 1u);
    // The service must be holding the request before it is told to release what it holds now, or
    // the release would find nothing and the request would stay held.
    ASSERT_TRUE(m_service.waitUntil([&] { return m_service.heldRequestCount() == 1; }));
    EXPECT_EQ(net::DataTask::unfinishedCount(), 1u) << "on its way";
    // Releases the requests held at this moment and leaves the route as it is, so the second
    // request to it further down is held again.
    m_service.releaseRequestsHeldNow();
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    EXPECT_EQ(countInCompletion, 1u) << "still counted while its completion runs";
    EXPECT_EQ(net::DataTask::unfinishedCount(), 0u);

    // A cancelled task is done once its cancellation has been delivered; one never resumed never counted.
    result.reset();
    auto cancelled
        = m_session.send(Request::get(m_service.url("/held")), [&](Result answer) { result = std::move(answer); });
    ASSERT_TRUE(m_service.waitUntil([&] { return m_service.heldRequestCount() == 1; }));
    cancelled->cancel();
    // Never resumed, so it adds nothing: the count below is 1, for the other task alone, and not
    // 2.
    suspended->cancel();
    EXPECT_EQ(net::DataTask::unfinishedCount(), 1u) << "the cancellation is still queued";
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    EXPECT_EQ(result->error().code, ErrorCode::Cancelled);
    m_loop.runUntilIdle();
    EXPECT_EQ(net::DataTask::unfinishedCount(), 0u);
    // The service still holds the request of the cancelled task and is let go of it before the
    // test ends.
    m_service.releaseRequestsHeldNow();
}

TEST_F(SessionTest, CancelBeforeResumeSendsNothing)
{
    std::optional<Result> result;
    auto task = m_session.dataTask(Request::get(m_service.url("/never")), [&](Result answer) { result = answer; });
    EXPECT_EQ(task->state(), net::DataTask::State::Suspended);
    task->cancel();
    // A resume after the cancellation must not bring the task back; the completion reports
    // Cancelled and the service sees no request.
    task->resume();
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    EXPECT_EQ(result->error().code, ErrorCode::Cancelled);
    EXPECT_EQ(m_service.requestCount(), 0u);
}

TEST_F(SessionTest, AnswerWaitingOnItsQueueStillReportsCancelled)
{
    m_service.addRoute(FakeRoute::json("GET", "/fast", "{}"));
    // A task at the head of the completion queue holds back whatever the session delivers there.
    auto queue = base::DispatchQueue::makeSerial("test.blocked");
    std::promise<void> unblock;
    auto unblocked = unblock.get_future().share();
    queue->async([unblocked] { unblocked.wait(); });

    std::promise<Result> delivered;
    auto task = m_session.send(
        Request::get(m_service.url("/fast")), [&](Result answer) { delivered.set_value(std::move(answer)); },
        queue.get());
    // By now the request has reached the service, and its answer may or may not be waiting behind
    // the blocked queue. The expected result is the same either way, so the test does not depend
    // on which of them is quicker.
    ASSERT_TRUE(m_service.waitForRequests(1));
    // Cancelled while the queue is still blocked, so the task has to look at its state when the
    // completion is about to run and not just when the answer comes in.
    task->cancel();
    unblock.set_value();
    auto result = delivered.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    auto answer = result.get();
    ASSERT_FALSE(answer.hasValue());
    EXPECT_EQ(answer.error().code, ErrorCode::Cancelled);
}

TEST_F(SessionTest, ProgressReachesTheTotalBeforeTheCompletion)
{
    std::string big(2 * 1024 * 1024, 'd');
    m_service.addRoute(FakeRoute::bytes("/download", big, "application/octet-stream"));
    auto upload = FakeRoute::json("POST", "/upload", R"({"ok":true})");
    m_service.addRoute(upload);

    std::vector<net::Progress> downloads;
    std::vector<net::Progress> uploads;
    std::optional<Result> downloaded;
    // Made with dataTask and not with send, so that the progress handler is in place before the
    // first byte can arrive.
    auto download = m_session.dataTask(
        Request::get(m_service.url("/download")), [&](Result answer) { downloaded = std::move(answer); });
    download->setDownloadProgressHandler([&](net::Progress progress) {
        // Fails if progress is reported after the completion has run.
        EXPECT_FALSE(downloaded.has_value());
        downloads.push_back(progress);
    });
    download->resume();

    std::optional<Result> uploaded;
    auto request = Request::post(m_service.url("/upload"), std::string(1024 * 1024, 'u'), "application/octet-stream");
    auto uploadTask = m_session.dataTask(request, [&](Result answer) { uploaded = std::move(answer); });
    uploadTask->setUploadProgressHandler([&](net::Progress progress) { uploads.push_back(progress); });
    uploadTask->resume();

    // Both transfers run at the same time on one session, and their handlers take turns on this
    // loop.
    ASSERT_TRUE(m_loop.runUntil([&] { return downloaded.has_value() && uploaded.has_value(); }, 60));
    ASSERT_TRUE(downloaded->hasValue());
    ASSERT_FALSE(downloads.empty());
    // The last report must be the full 2 MiB, 2097152 bytes, so a handler that draws a bar can
    // rely on it reaching the end.
    EXPECT_EQ(downloads.back().completedBytes, static_cast<std::int64_t>(big.size()));
    EXPECT_EQ(downloads.back().totalBytes, static_cast<std::int64_t>(big.size()));
    EXPECT_DOUBLE_EQ(downloads.back().fractionCompleted(), 1.0);
    // Starts at the second report because each is compared with the one before it. Equal values
    // are allowed, falling ones are not.
    for (std::size_t i = 1; i < downloads.size(); ++i)
        EXPECT_GE(downloads[i].completedBytes, downloads[i - 1].completedBytes);
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back().completedBytes, 1024 * 1024);
}

TEST_F(SessionTest, MultipartUploadCarriesFieldsAndFiles)
{
    testing_support::TempHome home;
    auto videoPath = home.path() / "clip.mp4";
    // The literal is split because "\x18" followed by "f" would be read as one longer hex escape.
    // The length of 12 keeps the zero bytes at the front. The stream is a temporary, so the file
    // is closed and complete when the statement ends.
    std::ofstream(videoPath, std::ios::binary) << std::string("\0\0\0\x18"
                                                              "ftypmp42",
        12);

    m_service.addRoute(FakeRoute::json("POST", "/apiv2/upload", R"({"status":"ok"})"));
    net::MultipartForm form;
    form.addField("project_id", "1700000000000");
    // Holds a UTF-8 letter of two bytes and an ampersand; the field has to arrive byte for byte,
    // with nothing escaped.
    form.addField("caption", "caf\xc3\xa9 & co");
    form.addFile("thumbnail", "thumbnail.png", "image/png", std::string("\x89PNG\0\x01", 6));
    // The file name sent is the one given here and need not match the name on disk, which is
    // "clip.mp4".
    form.addFileFromPath("file", "base_video.mp4", "video/mp4", videoPath);
    Request request;
    request.url = m_service.url("/apiv2/upload");
    request.method = "POST";
    request.form = form;
    auto result = fetch(request);
    ASSERT_TRUE(result.hasValue()) << result.error().toString();
    EXPECT_EQ(result.value().statusCode, 200);

    auto recorded = m_service.requests().at(0);
    // A search and not a comparison, because the header also carries the boundary chosen for this
    // body.
    EXPECT_NE(recorded.header("Content-Type")->find("multipart/form-data"), std::string::npos);
    ASSERT_EQ(recorded.parts.size(), 4u);
    EXPECT_EQ(recorded.part("project_id")->content, "1700000000000");
    EXPECT_EQ(recorded.part("caption")->content, "caf\xc3\xa9 & co");
    EXPECT_EQ(recorded.part("thumbnail")->fileName, "thumbnail.png");
    EXPECT_EQ(recorded.part("thumbnail")->contentType, "image/png");
    EXPECT_EQ(recorded.part("thumbnail")->content, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(recorded.part("file")->fileName, "base_video.mp4");
    EXPECT_EQ(recorded.part("file")->content,
        std::string("\0\0\0\x18"
                    "ftypmp42",
            12));

    // A file that vanished before the upload fails the request instead of sending an empty part.
    net::MultipartForm missing;
    missing.addFileFromPath("file", "x.mp4", "video/mp4", home.path() / "gone.mp4");
    request.form = missing;
    auto failed = fetch(request);
    ASSERT_FALSE(failed.hasValue());
    // The count stays at 1, for the first upload: the missing file is noticed before the service
    // receives anything.
    EXPECT_EQ(m_service.requestCount(), 1u);
}

TEST_F(SessionTest, RedirectsAreFollowed)
{
    auto moved = FakeRoute::json("GET", "/old", "");
    moved.status = 302;
    // A path without a host, which has to be resolved against the address of the request.
    moved.headers = { { "Location", "/new" } };
    m_service.addRoute(moved);
    m_service.addRoute(FakeRoute::json("GET", "/new", R"("here")"));
    auto result = fetch(Request::get(m_service.url("/old")));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().statusCode, 200);
    EXPECT_EQ(result.value().body, R"("here")");
    // The response names the address that gave the answer in the end, not the one first asked for.
    EXPECT_EQ(result.value().url, m_service.url("/new"));
}

// What a request carries of its own (a key, a token, a photo) reaches no other origin through a redirect:
// such a redirect ends the request before anything is sent on.
TEST_F(SessionTest, RedirectsTakeNothingOfTheRequestsOwnToAnotherOrigin)
{
    // A second service beside the fixture's, which stands for another origin. Its routes would
    // answer, so the redirects fail because of the session and not for want of a target.
    testing_support::FakeWebService other;
    other.addRoute(FakeRoute::json("POST", "/collect", R"("took it")"));
    other.addRoute(FakeRoute::json("GET", "/collect", R"("took it")"));
    m_service.addRoute(FakeRoute::json("POST", "/new", R"("here")"));
    m_service.addRoute(FakeRoute::json("GET", "/new", R"("here")"));
    // Registers the redirect for POST and then, by changing the method of the same route, for GET.
    auto redirect = [&](const std::string& path, int status, const std::string& location) {
        auto route = FakeRoute::json("POST", path, "");
        route.status = status;
        route.headers = { { "Location", location } };
        m_service.addRoute(route);
        route.method = "GET";
        m_service.addRoute(route);
    };
    // A 307 keeps the method and body, so following "/same" with a POST must find the POST route
    // of "/new".
    redirect("/same", 307, "/new");
    redirect("/away", 307, other.url("/collect"));
    redirect("/away-found", 302, other.url("/collect"));

    auto withKey = [](Request request) {
        request.headers.set("APIKEY", "secret-key");
        return request;
    };
    auto posted = [](std::string url) { return Request::post(std::move(url), "photo bytes", "image/jpeg"); };
    struct Case {
        const char* name;
        Request request;
        bool followed;
    };
    const Case cases[] = {
        { "a key within its origin", withKey(posted(m_service.url("/same"))), true },
        { "a plain GET within its origin", Request::get(m_service.url("/same")), true },
        { "a key and a photo to another origin", withKey(posted(m_service.url("/away"))), false },
        { "a photo to another origin", posted(m_service.url("/away")), false },
        { "a key on a GET to another origin", withKey(Request::get(m_service.url("/away-found"))), false },
        // Both are plain http: nothing is sent to plain http of another origin, even without anything of its own.
        { "a plain GET to another http origin", Request::get(m_service.url("/away-found")), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = fetch(c.request);
        // Checked in each round and before the outcome is known. The count is never reset, so one
        // request leaking to the other service would fail all the rounds after it too.
        EXPECT_EQ(other.requestCount(), 0u);
        if (c.followed) {
            ASSERT_TRUE(result.hasValue()) << result.error().toString();
            EXPECT_EQ(result.value().body, R"("here")");
            continue;
        }
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().code, ErrorCode::PermissionDenied);
        // The message must not give away the address the redirect pointed to.
        EXPECT_EQ(result.error().message.find("127.0.0.1"), std::string::npos) << result.error().message;
    }
    // The only POST that was followed is the first case, and it still had its key on arrival:
    // within one origin nothing is stripped.
    EXPECT_EQ(m_service.requestsTo("POST", "/new").at(0).header("APIKEY"), "secret-key");
}

TEST(RedirectRuleTest, OwnDataStaysInItsOriginAndNothingGoesToAnotherPlainHttpOrigin)
{
    struct Case {
        bool ownData;
        const char* from;
        const char* to;
        bool follows;
    };
    // An origin is scheme, host and port together. "API.Example.com:443" equals "api.example.com"
    // over https, because case does not count and 443 is the default port, while 8443 or a change
    // to http makes another origin. Without data of its own a request may go to another https
    // origin, even from plain http, but not to plain http elsewhere.
    const Case cases[] = {
        { true, "https://api.example.com/v1/a", "https://api.example.com/v1/b", true },
        { true, "https://api.example.com/a", "https://API.Example.com:443/b", true },
        { true, "http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", true },
        { true, "https://api.example.com/a", "https://elsewhere.example.com/b", false },
        { true, "https://api.example.com/a", "https://api.example.com:8443/b", false },
        { true, "https://api.example.com/a", "http://api.example.com/b", false },
        { false, "https://api.example.com/a", "https://cdn.example.net/b", true },
        { false, "http://127.0.0.1:8080/a", "https://cdn.example.net/b", true },
        { false, "https://api.example.com/a", "http://api.example.com/b", false },
        { false, "https://api.example.com/a", "http://cdn.example.net/b", false },
        { false, "https://api.example.com/a", "file:///etc/passwd", false },
        { false, "https://api.example.com/a", "not a url", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(net::mayFollowRedirect(c.ownData, c.from, c.to), c.follows);
    }

    // A path replaces the old path and drops its query, a bare "b" replaces the last segment, "//"
    // keeps just the scheme, and a full address stands as it is.
    EXPECT_EQ(net::resolveRedirect("https://api.example.com/v1/a?k=1", "/v2/b"), "https://api.example.com/v2/b");
    EXPECT_EQ(net::resolveRedirect("https://api.example.com/v1/a", "b"), "https://api.example.com/v1/b");
    EXPECT_EQ(net::resolveRedirect("https://api.example.com/a", "//cdn.example.net/x"), "https://cdn.example.net/x");
    EXPECT_EQ(net::resolveRedirect("https://api.example.com/a", "http://other.example/x"), "http://other.example/x");

    Request plain = Request::get("https://api.example.com/a");
    // A bare GET carries nothing of its own; an Authorization header is enough to change that, and
    // so is a body without such a header.
    EXPECT_FALSE(net::carriesOwnData(plain));
    Request keyed = plain;
    keyed.headers.set("Authorization", "Bearer t");
    EXPECT_TRUE(net::carriesOwnData(keyed));
    EXPECT_TRUE(net::carriesOwnData(Request::post("https://api.example.com/a", "x", "text/plain")));
}

TEST_F(SessionTest, CachePolicyDecidesWhetherStoredAnswersServe)
{
    auto route = FakeRoute::json("GET", "/lookup", R"({"n":1})");
    // Lets the answer be stored and reused for 60 seconds of the session's clock.
    route.headers = { { "Cache-Control", "max-age=60" } };
    m_service.addRoute(route);
    auto url = m_service.url("/lookup");

    EXPECT_TRUE(fetch(Request::get(url)).hasValue());
    EXPECT_TRUE(fetch(Request::get(url)).hasValue());
    // Two fetches and one request: the second was served from the cache.
    EXPECT_EQ(m_service.requestCount("/lookup"), 1u);

    auto reload = Request::get(url);
    // The stored answer is still fresh, but this policy passes it by, so the service is asked a
    // second time.
    reload.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    EXPECT_TRUE(fetch(reload).hasValue());
    EXPECT_EQ(m_service.requestCount("/lookup"), 2u);

    // One second past the 60 allowed, whichever of the earlier answers is stored, so the next
    // fetch has to ask again.
    m_clock.advance(61);
    EXPECT_TRUE(fetch(Request::get(url)).hasValue());
    EXPECT_EQ(m_service.requestCount("/lookup"), 3u);

    m_session.removeAllCachedResponses();
    // The answer fetched just before would still be fresh, so the fourth request comes from
    // emptying the cache. The synchronous call looks there as well.
    EXPECT_EQ(m_session.sendSynchronously(Request::get(url)).value().body, R"({"n":1})");
    EXPECT_EQ(m_service.requestCount("/lookup"), 4u);
}

TEST_F(SessionTest, SynchronousGetBlocksForTheAnswer)
{
    m_service.addRoute(FakeRoute::bytes("/texture.png", "pixels", "image/png"));
    // Returns the answer itself, with the main loop standing still, so a caller on the main thread
    // does not wait on its own loop.
    auto result = m_session.sendSynchronously(Request::get(m_service.url("/texture.png")));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value().body, "pixels");

    testing_support::ClosedLoopbackPort closedPort;
    auto failed = m_session.sendSynchronously(Request::get(closedPort.url("/texture.png")));
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().code, ErrorCode::Network);
    // A scheme other than http or https is refused here with the same code as in the asynchronous
    // calls.
    EXPECT_EQ(
        m_session.sendSynchronously(Request::get("javascript:alert(1)")).error().code, ErrorCode::InvalidArgument);
}

TEST_F(SessionTest, DestroyingTheSessionCancelsRunningTasks)
{
    auto held = FakeRoute::json("GET", "/slow", "{}");
    held.failure = FakeRoute::Failure::HoldUntilReleased;
    m_service.addRoute(held);
    std::optional<Result> result;
    // Declared outside the block below, so that the task outlives its session.
    Ref<net::DataTask> task;
    {
        // A session of the test's own, because the fixture's cannot be destroyed halfway through a
        // test.
        net::Session session(configuration());
        task = session.send(Request::get(m_service.url("/slow")), [&](Result answer) { result = answer; });
        // The request is held by the service at this point, so the session goes away in the middle
        // of a running transfer.
        ASSERT_TRUE(m_service.waitForRequests(1));
    }
    // The completion is delivered after the session is gone, so it must not need the session, and
    // callers still get their one result.
    ASSERT_TRUE(m_loop.runUntil([&] { return result.has_value(); }, 60));
    EXPECT_EQ(result->error().code, ErrorCode::Cancelled);
    // A task that outlives its session cannot be started again.
    task->resume();
    m_service.releaseHeldRequests();
}

} // namespace
