/*
 * Fetches JSON documents from a fake web service and checks what the completion receives and on
 * which thread. Each path goes through fetchJsonDocument, and the main loop runs until the
 * completion has stored its result and the captured probe has no live copies. A 404 still counts
 * as an answer, and whether the body was JSON or empty is told separately; the body over the size
 * limit gives an error instead.
 */
#include "shell/JsonDocumentFetch.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "tests/support/ReleaseRecorder.h"

namespace {

using testing_support::FakeRoute;

TEST(JsonDocumentFetchTest, HandsOverWhatCameOnTheMainThread)
{
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::FakeWebService service;
    using shell_testing::closing;
    service.addRoute(closing(FakeRoute::json("GET", "/doc.json", R"({"objects":[]})")));
    service.addRoute(closing(FakeRoute::json("GET", "/gone.json", R"({"error":1})", 404)));
    service.addRoute(closing(FakeRoute::json("GET", "/empty.json", "")));
    service.addRoute(closing(FakeRoute::json("GET", "/page.json", "<html></html>")));
    // The spaces alone fill the limit, so with two brackets and two quotes the body is four bytes
    // too long. It is sent gzipped, so the limit has to hold for the inflated size.
    service.addRoute(closing(FakeRoute::gzippedJson(
        "GET", "/huge.json", "[\"" + std::string(shell::kMaximumJsonDocumentBytes, ' ') + "\"]")));
    struct Case {
        const char* path;
        bool answered;
        int status;
        bool isJson;
        bool bodyIsEmpty;
    };
    const Case cases[] = {
        { "/doc.json", true, 200, true, false },
        { "/gone.json", true, 404, true, false },
        { "/empty.json", true, 200, false, true },
        { "/page.json", true, 200, false, false },
        { "/huge.json", false, 0, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Fresh for each path. The completion writes to the two optionals by reference, so the
        // wait below has to see it finished before they go out of scope.
        testing_support::ReleaseRecorder recorder;
        std::optional<base::Expected<shell::FetchedJsonDocument>> fetched;
        std::optional<std::thread::id> ranOn;
        shell::fetchJsonDocument(service.url(c.path),
            [probe = recorder.probe(), &fetched, &ranOn](base::Expected<shell::FetchedJsonDocument> document) {
                fetched = std::move(document);
                ranOn = std::this_thread::get_id();
            });
        // What the completion captured may belong to the main thread: no copy of it is left on a worker.
        ASSERT_TRUE(loop.runUntil([&] { return fetched && recorder.liveCopies() == 0; }));
        EXPECT_EQ(std::this_thread::get_id(), ranOn);
        for (auto thread : recorder.releaseThreads())
            EXPECT_EQ(std::this_thread::get_id(), thread);
        ASSERT_EQ(c.answered, fetched->hasValue());
        if (!c.answered) {
            EXPECT_EQ(base::ErrorCode::TooLarge, fetched->error().code);
            continue;
        }
        const auto& document = fetched->value();
        EXPECT_EQ(c.status, document.status);
        EXPECT_EQ(c.isJson, document.json.hasValue());
        EXPECT_EQ(c.bodyIsEmpty, document.bodyIsEmpty);
    }
}

} // namespace
