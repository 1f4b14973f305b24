/*
 * Drives two GIF engines, an image search and its on-disk cache against a fake web service,
 * checking both the answers and the requests that were sent. Most tests start a call with a
 * completion, run the loop until that completion sets a flag, and then read the last request or
 * the request count from the fixture's `service`. Routes, injected failures and configuration have
 * to be in place before the call they are meant to affect, and the request count keeps growing
 * within a test, so later expectations build on earlier steps. The answer handler test needs no
 * loop, because it hands ready answers straight to the parsers.
 */
#include "ServicesTestSupport.h"

#include <fstream>

#include "platform/store/Database.h"
#include "platform/store/Row.h"
#include "platform/store/Value.h"
#include "services/LMBingAPI.h"
#include "services/LMBingDB.h"
#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"

namespace {

using base::Json;
using services::LMGiphyEngine;
using services::LMTenorEngine;
using testing_support::FakeRoute;
using testing_support::WebFailure;

// Adds the waiting that completions need. Both helpers return the result of runUntil, so callers
// assert on it before they read the count or the answer, which would otherwise still hold old or
// default values.
class MediaServicesTest : public services_testing::ServicesTest {
protected:
    // One trending page from a GIF engine; `count` is the length of the list it hands back.
    template<class Engine> bool loadTrending(Engine& engine, bool loadMore, std::size_t& count)
    {
        bool done = false;
        // The completion can run inside this call, as it does for an engine without a key. The
        // flag is then already true when runUntil first looks, so one path covers both immediate
        // and later answers.
        engine.getTrendingGIFs(loadMore, [&](const auto& list) {
            count = list.size();
            done = true;
        });
        return runUntil([&] { return done; });
    }

    // What a search hands its completion: the records, the next page and the error.
    template<class Records, class Next> struct Answer {
        // The list is itself optional: an absent list means the search failed or was not made,
        // while a present but empty one is a page without hits.
        Records records;
        std::optional<Next> next;
        std::optional<services::LMServiceError> error;
    };
    // Starts a search through `start`, given the completion, and runs the loop until it answers.
    template<class Records, class Next, class Start> bool search(Start start, Answer<Records, Next>& answer)
    {
        bool done = false;
        // The parameters are generic because the engines disagree on the type of the next page:
        // one gives an integer offset, the other a string position.
        start([&](auto records, auto next, auto error) {
            answer.records = records;
            answer.next = next;
            answer.error = error;
            done = true;
        });
        return runUntil([&] { return done; });
    }

    // Held as a member so the registration lasts as long as the fixture. The framework builds a
    // new fixture for each test, so LMBingDB::shared() starts without rows, which the request
    // counts in the image search test depend on.
    base::SharedInstance<services::LMBingDB>::Registration bingStore = services::LMBingDB::installFreshForTesting();
};

TEST_F(MediaServicesTest, GiphyParsingAndRequests)
{
    LMGiphyEngine engine;
    Answer<LMGiphyEngine::Records, std::int64_t> found;
    // The blanks and the newline around the text are deliberate: the query below must arrive
    // trimmed, as "happy cat", while the 40 must arrive as the offset.
    ASSERT_TRUE(
        search([&](auto done) { engine.search(LMGiphyEngine::Kind::stickers, "  happy cat\n", 40, done); }, found));
    auto& [records, next, error] = found;
    ASSERT_TRUE(records);
    ASSERT_EQ(2u, records->size());
    EXPECT_EQ(480, (*records)[0]->width);
    EXPECT_EQ(270, (*records)[0]->height);
    EXPECT_TRUE((*records)[0]->mp4Url);
    // The next offset comes from the paging data in the answer, not from the request: counting on
    // from the 40 that was asked could never give 2.
    EXPECT_EQ(2, next);
    auto request = service.requests().back();
    EXPECT_EQ("/v1/stickers/search", request.path);
    services_testing::expectQueryItems(request,
        { { "q", "happy cat" }, { "limit", "20" }, { "rating", "g" }, { "offset", "40" }, { "api_key", "giphy-key" } });

    // Only the small rendition has a URL here, so it serves as both thumbnail and full image. The
    // size follows it too: 480 rather than the original's 9. A number written as a string is read,
    // and a null height becomes 0.
    auto fallback = services::LMGiphyObject::initWithJSON(base::parseJson(R"({"images": {"original": {"width": 9},
        "fixed_height": {"url": "https://g.test/t.gif", "width": "480", "height": null}}})")
                                                              .value());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->thumbURL, fallback->url);
    EXPECT_EQ(480, fallback->width);
    EXPECT_EQ(0, fallback->height);
    // Without "images" there is nothing to show, so no object is built at all.
    EXPECT_FALSE(services::LMGiphyObject::initWithJSON(base::parseJson(R"({"type": "gif"})").value()));
}

TEST_F(MediaServicesTest, GiphyAnswerShapesAndPagingEnd)
{
    struct Case {
        const char* name;
        const char* body;
        bool hasRecords;
        // Empty when there is no further page to ask for.
        std::optional<std::int64_t> next;
        std::optional<services::LMServiceError::Kind> error;
    };
    // The next offset is offset plus count, so 40 and 20 give 60. A count of 0 would give 40 again
    // and repeat the same page without end, so it counts as the last page. A non-empty "Error"
    // beats everything else in the object. "data" of the wrong type still gives a list rather than
    // an error.
    const Case cases[] = {
        { "pagination", R"({"data": [], "pagination": {"offset": 40, "count": 20}})", true, 60, std::nullopt },
        { "no pagination ends", R"({"data": []})", true, std::nullopt, std::nullopt },
        { "count zero ends", R"({"data": [], "pagination": {"offset": 40, "count": 0}})", true, std::nullopt,
            std::nullopt },
        { "error text", R"({"Error": "bad key"})", false, std::nullopt, services::LMServiceError::Kind::responseError },
        { "empty error ignored", R"({"Error": "", "data": "x"})", true, std::nullopt, std::nullopt },
        { "not an object", "[1]", false, std::nullopt, services::LMServiceError::Kind::noResponseValue },
        { "not JSON", "<html>", false, std::nullopt, services::LMServiceError::Kind::transferFailure },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The route added last answers for its path, so each case replaces the body of the one
        // before.
        service.addRoute(FakeRoute::json("GET", "/v1/gifs/search", c.body));
        LMGiphyEngine engine;
        Answer<LMGiphyEngine::Records, std::int64_t> found;
        ASSERT_TRUE(
            search([&](auto done) { engine.search(LMGiphyEngine::Kind::gifs, "cat", std::nullopt, done); }, found));
        auto& [records, next, error] = found;
        EXPECT_EQ(c.hasRecords, records.has_value());
        EXPECT_EQ(c.next, next);
        EXPECT_EQ(c.error.has_value(), error.has_value());
        // A mismatch in presence is already reported above; the guard keeps an empty optional from
        // being dereferenced.
        if (c.error && error) {
            EXPECT_EQ(*c.error, error->kind);
        }
    }
}

// Both parsers get the same answer, which shows that each reads its own page layout and takes the
// other's for an empty page, not for an error.
TEST(GifAnswerHandlerTest, EachEngineReadsItsOwnPageShape)
{
    using Kind = services::LMServiceError::Kind;
    struct Outcome {
        // Counted rather than flagged, so that a parser which completes twice fails just like one
        // that never completes.
        int calls { 0 };
        std::optional<std::size_t> records;
        bool hasNext { false };
        std::optional<Kind> error;
    };
    auto record = [](Outcome& outcome) {
        // The outcome is captured by reference, so it must outlive the parser call that gets this
        // lambda.
        return [&outcome](const auto& records, const auto& next, const auto& error) {
            ++outcome.calls;
            outcome.records = records ? std::optional<std::size_t>(records->size()) : std::nullopt;
            outcome.hasNext = next.has_value();
            outcome.error = error ? std::optional<Kind>(error->kind) : std::nullopt;
        };
    };
    struct Case {
        const char* name;
        base::Expected<Json> answer;
        Outcome giphy;
        Outcome tenor;
    };
    auto json = [](const char* text) { return base::Expected<Json>(base::parseJson(text).value()); };
    // Each page has one usable entry and one to be dropped: {"type": "gif"} lacks "images", and
    // the second entry of the other page has empty "media". Two entries therefore give 1 record.
    // Paging goes on in both: 0 + 2 here, and the string "8" there.
    const char* giphyPage = R"({"data": [{"images": {}}, {"type": "gif"}], "pagination": {"offset": 0, "count": 2}})";
    const char* tenorPage = R"({"results": [{"media": [{"tinygif": {}, "mp4": {}}]}, {"media": []}], "next": "8"})";
    // The outcomes list calls, records, hasNext and error in that order. A record count of 0 is a
    // page without usable entries, while nullopt is a failed answer.
    const Case cases[] = {
        { "first service's page", json(giphyPage), { 1, 1, true, std::nullopt }, { 1, 0, false, std::nullopt } },
        { "second service's page", json(tenorPage), { 1, 0, false, std::nullopt }, { 1, 1, true, std::nullopt } },
        { "service error", json(R"({"Error": "Invalid key"})"), { 1, std::nullopt, false, Kind::responseError },
            { 1, std::nullopt, false, Kind::responseError } },
        { "not an object", json("[]"), { 1, std::nullopt, false, Kind::noResponseValue },
            { 1, std::nullopt, false, Kind::noResponseValue } },
        { "no answer", base::makeError(base::ErrorCode::Timeout, "timed out"),
            { 1, std::nullopt, false, Kind::transferFailure }, { 1, std::nullopt, false, Kind::transferFailure } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome giphy;
        LMGiphyEngine::parseResponse(c.answer, record(giphy));
        Outcome tenor;
        LMTenorEngine::parseResponse(c.answer, record(tenor));
        // Pairs of pointers let one loop compare both engines field by field, so a failure shows
        // which field differs.
        for (auto [got, expected] : { std::pair { &giphy, &c.giphy }, std::pair { &tenor, &c.tenor } }) {
            EXPECT_EQ(expected->calls, got->calls);
            EXPECT_EQ(expected->records, got->records);
            EXPECT_EQ(expected->hasNext, got->hasNext);
            EXPECT_EQ(expected->error, got->error);
        }
    }
}

TEST_F(MediaServicesTest, GiphyTrendingIsKeptForTheRunAndEnds)
{
    LMGiphyEngine engine;
    std::size_t count = 0;
    auto trending = [&](bool loadMore) { return loadTrending(engine, loadMore, count); };
    ASSERT_TRUE(trending(false));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(1u, service.requestCount());
    // Without loadMore the list already held is handed back, so the request count stays at 1.
    ASSERT_TRUE(trending(false));
    EXPECT_EQ(1u, service.requestCount());
    ASSERT_TRUE(trending(true));
    // The completion gets the whole list so far, not just the new page: 2 + 2 = 4. The new page is
    // asked for at offset 2, where the first one ended.
    EXPECT_EQ(4u, count);
    EXPECT_EQ("2", service.requests().back().queryItem("offset"));
    EXPECT_FALSE(service.requests().back().queryItem("q"));

    // This page has no paging data, which marks the end. The next call still has to fetch it to
    // learn that, so the count is taken afterwards, and only the call after that must send
    // nothing.
    service.addRoute(FakeRoute::json("GET", "/v1/gifs/trending", R"({"data": []})"));
    ASSERT_TRUE(trending(true));
    auto requests = service.requestCount();
    ASSERT_TRUE(trending(true));
    EXPECT_EQ(requests, service.requestCount());
    EXPECT_EQ(4u, count);

    // A failed first page is fetched again; a failure keeps the list.
    LMGiphyEngine sticker;
    service.injectFailure("GET", "/v1/stickers/trending", WebFailure::of(WebFailure::Kind::HtmlBody));
    bool done = false;
    sticker.getTrendingStickers(true, [&](const auto& list) {
        count = list.size();
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // The count was 4 from the other engine, so 0 proves that the completion ran and handed over
    // an empty list despite the failure.
    EXPECT_EQ(0u, count);
}

// Asks for a trending page while one is on its way (a home row's first page when its picker opens, a further
// page asked twice) hear that page's answer: nothing is sent twice, so no page is listed twice.
TEST_F(MediaServicesTest, TrendingAsksWhileAPageIsOnItsWayHearItsAnswer)
{
    using Ask = std::function<void(bool, std::function<void(std::size_t)>)>;
    struct Case {
        const char* path;
        // Builds a fresh engine and returns a function that asks it for a page. That function
        // shares ownership of the engine, which keeps it alive between pages.
        std::function<Ask()> engine;
    };
    // Reduces a list of any record type to its size, so that engines with different records fit
    // the same Ask signature.
    auto listSize = [](std::function<void(std::size_t)> heard) {
        return [heard = std::move(heard)](const auto& list) { heard(list.size()); };
    };
    const Case cases[] = {
        { "/v1/trending",
            [&] {
                auto engine = std::make_shared<LMTenorEngine>();
                return Ask(
                    [engine, listSize](bool more, auto heard) { engine->getTrendingGIFs(more, listSize(heard)); });
            } },
        { "/v1/gifs/trending",
            [&] {
                auto engine = std::make_shared<LMGiphyEngine>();
                return Ask(
                    [engine, listSize](bool more, auto heard) { engine->getTrendingGIFs(more, listSize(heard)); });
            } },
        { "/v1/stickers/trending",
            [&] {
                auto engine = std::make_shared<LMGiphyEngine>();
                return Ask(
                    [engine, listSize](bool more, auto heard) { engine->getTrendingStickers(more, listSize(heard)); });
            } },
    };
    holdPatiently();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // One engine serves both passes, because the second page continues from the list and
        // position that the first one left.
        auto ask = c.engine();
        // The first page, then a further one: each asked three times while it is held.
        for (std::size_t page = 1; page <= 2; ++page) {
            holdEndpoint(c.path);
            std::vector<std::size_t> heard;
            auto record = [&](std::size_t size) { heard.push_back(size); };
            // For page 1 the flags are false, false, true, so even a request for more joins the
            // first page on its way instead of queueing a second one. For page 2 all three are
            // true.
            ask(page > 1, record);
            ask(page > 1, record);
            ask(true, record);
            // The request has to be held before the release, which covers only what is held at
            // that moment; a request arriving later would stay stuck.
            ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
            service.releaseRequestsHeldNow();
            ASSERT_TRUE(runUntil([&] { return heard.size() == 3; }));
            // All three completions hear the full list: {2, 2, 2} for the first page, {4, 4, 4}
            // for the second.
            EXPECT_EQ(heard, std::vector<std::size_t>(3, 2 * page));
            // Lets a duplicate request that is still under way arrive before the requests are
            // counted.
            settle();
            EXPECT_EQ(service.requestsTo("GET", c.path).size(), 1u);
        }
    }
}

TEST_F(MediaServicesTest, GifServicesWithoutKeyOrHostSendNothing)
{
    // Three ways to leave both engines unusable: an empty key, an empty host, and a host that is
    // not https.
    const Json configurations[] = {
        { { "giphy_api_key", "" }, { "tenor_api_key", "" } },
        { { "giphy_api_host", "" }, { "tenor_api_host", "" } },
        { { "giphy_api_host", "http://gif.example" }, { "tenor_api_host", "http://gif.example" } },
    };
    for (const auto& configuration : configurations) {
        SCOPED_TRACE(configuration.dump());
        configure(configuration);
        LMGiphyEngine giphy;
        std::optional<services::LMServiceError> giphyError;
        giphy.search(LMGiphyEngine::Kind::gifs, "cat", std::nullopt, [&](auto, auto, auto e) { giphyError = e; });
        // There is no wait before this check: the refusal has to arrive inside the search call
        // itself.
        ASSERT_TRUE(giphyError);
        EXPECT_EQ(services::LMServiceError::Kind::notConfigured, giphyError->kind);
        LMTenorEngine tenor;
        std::optional<services::LMServiceError> tenorError;
        tenor.searchGIFs("cat", std::nullopt, [&](auto, auto, auto e) { tenorError = e; });
        ASSERT_TRUE(tenorError);
        bool listed = false;
        // The trending completion has no error parameter, so an engine that can't send reports an
        // empty list instead.
        tenor.getTrendingGIFs(false, [&](const auto& list) { listed = list.empty(); });
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ(0u, service.requestCount());

    LMGiphyEngine giphy;
    bool empty = false;
    giphy.search(LMGiphyEngine::Kind::gifs, " \n ", std::nullopt, [&](auto r, auto n, auto) { empty = !r && !n; });
    EXPECT_TRUE(empty);
}

TEST_F(MediaServicesTest, GifServiceEndpointsComeFromTheConfiguredHosts)
{
    struct Case {
        const char* name;
        Json configuration;
        const char* upload;
        const char* anonymousId;
    };
    // The trailing slash of the upload host must not be doubled in the endpoint. The second case
    // shows that the two settings are independent, and the third that a plain http host gives an
    // empty string, just as a missing one does.
    const Case cases[] = {
        { "hosts", { { "giphy_upload_url", "https://upload.gif.example/" }, { "tenor_api_host", "https://t.example" } },
            "https://upload.gif.example/v1/gifs", "https://t.example/v1/anonid" },
        { "no upload host", { { "giphy_upload_url", "" }, { "tenor_api_host", "https://t.example" } }, "",
            "https://t.example/v1/anonid" },
        { "hosts that are not https",
            { { "giphy_upload_url", "http://upload.gif.example" }, { "tenor_api_host", "http://t.example" } }, "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.configuration);
        EXPECT_EQ(LMGiphyEngine().GIPHY_API_UPLOAD_URL(), c.upload);
        EXPECT_EQ(LMTenorEngine().TENOR_API_Anonymous_ID_URL(), c.anonymousId);
    }
}

TEST_F(MediaServicesTest, TenorParsingRequestsAndPaging)
{
    LMTenorEngine engine;
    Answer<LMTenorEngine::Records, std::string> found;
    // The position is a string in this engine; the "12" must go out unchanged as "pos", and the
    // "24" that comes back is the position for the next page.
    ASSERT_TRUE(search([&](auto done) { engine.searchGIFs(" party ", std::string("12"), done); }, found));
    auto& [records, next, error] = found;
    ASSERT_TRUE(records);
    ASSERT_EQ(2u, records->size());
    EXPECT_EQ(220, (*records)[0]->width);
    EXPECT_EQ(124, (*records)[0]->height);
    EXPECT_EQ("24", next);
    auto request = service.requests().back();
    services_testing::expectQueryItems(request,
        { { "q", "party" }, { "limit", "24" }, { "contentfilter", "medium" }, { "pos", "12" },
            { "key", "tenor-key" } });

    struct Case {
        const char* json;
        bool built;
        double width;
    };
    // "media" may be an object or an array. Both "tinygif" and "mp4" must be present, though
    // either may be empty; with one missing, no object is built. "dims" needs two numbers: [3, 4]
    // gives width 3, while [5] is ignored and gives 0.
    const Case cases[] = {
        { R"({"media": {"tinygif": {"url": "https://t.test/a", "dims": [5]}, "mp4": {}}})", true, 0 },
        { R"({"media": [{"tinygif": {"dims": [3, 4]}, "mp4": {}}]})", true, 3 },
        { R"({"media": []})", false, 0 },
        { R"({"media": {"tinygif": {}}})", false, 0 },
        { R"({"media": {"mp4": {}}})", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto object = services::LMTenorObject::initWithJSON(base::parseJson(c.json).value());
        ASSERT_EQ(c.built, static_cast<bool>(object));
        if (object) {
            EXPECT_EQ(c.width, object->width);
            EXPECT_FALSE(object->gifUrl);
        }
    }
}

TEST_F(MediaServicesTest, TenorTrendingEndsWithoutNext)
{
    struct Case {
        const char* name;
        const char* lastPage;
    };
    // An empty "next" must end the list just like a missing one, rather than be sent as a
    // position.
    const Case cases[] = {
        { "no next", R"({"results": []})" },
        { "empty next", R"({"results": [], "next": ""})" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the standard routes back, since the previous case left its empty last page on the
        // trending path and the first page here has to bring 2 records.
        service.installWebApi();
        LMTenorEngine engine;
        std::size_t count = 0;
        auto trending = [&](bool loadMore) { return loadTrending(engine, loadMore, count); };
        ASSERT_TRUE(trending(false));
        EXPECT_EQ(2u, count);
        service.addRoute(FakeRoute::json("GET", "/v1/trending", c.lastPage));
        ASSERT_TRUE(trending(true));
        EXPECT_EQ("24", service.requests().back().queryItem("pos"));
        auto sent = service.requestCount();
        // After the end neither kind of call sends anything, and both still get the 2 records
        // already held.
        ASSERT_TRUE(trending(true));
        ASSERT_TRUE(trending(false));
        EXPECT_EQ(sent, service.requestCount());
        EXPECT_EQ(2u, count);
    }
}

TEST_F(MediaServicesTest, ImageSearchCacheFile)
{
    auto documents = home.path() / "Documents";
    {
        // The inner scope destroys this store before the file is opened directly and by a second
        // store below.
        services::LMBingDB cache(documents);
        ASSERT_TRUE(cache.isOpenForTesting());
        // An empty search word is refused for saving and finds nothing when read.
        EXPECT_FALSE(cache.saveResponse("", "[]"));
        EXPECT_FALSE(cache.getResponse(""));
        EXPECT_TRUE(cache.saveResponse("Cat", "[1]"));
        // The first save for a word wins: the second returns false and "[1]" stays. Words are
        // case-sensitive, so "Cat" and "cat" are separate rows.
        EXPECT_FALSE(cache.saveResponse("Cat", "[2]"));
        EXPECT_TRUE(cache.saveResponse("cat", "[3]"));
        EXPECT_EQ("[1]", cache.getResponse("Cat"));
        EXPECT_EQ("[3]", cache.getResponse("cat"));
        EXPECT_FALSE(cache.getResponse("dog"));
    }
    auto file = documents / "bing_images.sqlite";
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        auto database = store::Database::open(file.string()).value();
        auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                       .count();
        auto expiry = database->scalar("SELECT expire_at FROM search_results WHERE search_word = 'Cat'").value();
        // expire_at is in seconds since the epoch and is set when the row is saved. The clock is
        // read here a little later, hence the tolerance of 2 seconds.
        auto difference = *expiry.asInt64() - (now + services::LMBingDB::kLifetimeSeconds);
        EXPECT_LE(std::abs(difference), 2);
        (void)database->run("UPDATE search_results SET expire_at = ? WHERE search_word = 'Cat'", { now - 1 });
        (void)database->run("UPDATE search_results SET expire_at = ? WHERE search_word = 'cat'", { now + 100 });
    }
    // Both rows are still in the file, but "Cat" expired one second ago and is no longer returned,
    // while "cat" has 100 seconds left.
    services::LMBingDB reopened(documents);
    EXPECT_FALSE(reopened.getResponse("Cat"));
    EXPECT_EQ("[3]", reopened.getResponse("cat"));

    std::filesystem::create_directories(home.path() / "blocked");
    std::ofstream(home.path() / "blocked" / "file") << "x";
    // The path given as the directory is a regular file, so no database can be created in it. The
    // store is still constructed, stays closed and turns saves down by returning false.
    services::LMBingDB inert(home.path() / "blocked" / "file");
    EXPECT_FALSE(inert.isOpenForTesting());
    EXPECT_FALSE(inert.saveResponse("cat", "[]"));
}

TEST_F(MediaServicesTest, ImageSearchRequestsAndCachedFirstPages)
{
    struct Page {
        bool called { false };
        std::optional<std::vector<Ref<services::LMBingObject>>> records;
        // Starts at -1, which no search here expects, so a next offset of 0 can only come from the
        // completion.
        std::int64_t next { -1 };
        bool isEnd { false };
        std::optional<std::string> message;
    };
    auto search = [&](const std::string& text, bool transparent, std::int64_t offset) {
        Page page;
        services::LMBingAPI::searchImages(text, transparent, offset, 50, [&](auto r, auto n, auto e, auto m) {
            page = { true, r, n, e, m };
        });
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda has to return a page.
        EXPECT_TRUE(runUntil([&] { return page.called; }));
        return page;
    };

    auto first = search("  red fox\n", true, 0);
    ASSERT_TRUE(first.records);
    EXPECT_EQ(1u, first.records->size());
    // The offset is the one the service reports; it is neither 0 + 50 nor the number of records.
    EXPECT_EQ(52, first.next);
    EXPECT_FALSE(first.isEnd);
    auto request = service.requests().back();
    services_testing::expectQueryItems(request,
        { { "q", "red fox" }, { "offset", "0" }, { "count", "50" }, { "safeSearch", "Strict" },
            { "imageType", "Transparent" } });
    EXPECT_EQ("bing-key", request.header("Ocp-Apim-Subscription-Key"));

    // The cached first page answers at once, with the record count as the next offset.
    auto cached = search("red fox", true, 0);
    EXPECT_EQ(1u, service.requestCount());
    // The row holds only the array of records, so the service's 52 is not available from the
    // cache.
    EXPECT_EQ(1, cached.next);
    EXPECT_FALSE(cached.isEnd);
    // The row is the text alone: an ordinary search gets the transparent search's first page, whatever it asks.
    auto ordinary = search("red fox", false, 0);
    EXPECT_EQ(1u, service.requestCount());
    ASSERT_TRUE(ordinary.records);
    EXPECT_EQ(1u, ordinary.records->size());
    // A later page is offered too; it is kept when the text has no row yet.
    search("blue", false, 50);
    EXPECT_EQ(2u, service.requestCount());
    EXPECT_FALSE(service.requests().back().queryItem("imageType"));
    EXPECT_TRUE(services::LMBingDB::shared().getResponse("blue"));
    search("blue", false, 0);
    // Still 2: offset 0 of "blue" is answered from the row that the page at offset 50 left behind.
    EXPECT_EQ(2u, service.requestCount());
    // A later page of a text with a row leaves the row as it was.
    auto before50 = services::LMBingDB::shared().getResponse("red fox");
    search("red fox", true, 50);
    EXPECT_EQ(3u, service.requestCount());
    EXPECT_EQ(before50, services::LMBingDB::shared().getResponse("red fox"));

    // A cached empty array is an answer: no records, next offset 0, not the end, and no request.
    EXPECT_TRUE(services::LMBingDB::shared().saveResponse("empty", "[]"));
    auto empty = search("empty", false, 0);
    EXPECT_EQ(3u, service.requestCount());
    ASSERT_TRUE(empty.records);
    EXPECT_TRUE(empty.records->empty());
    EXPECT_EQ(0, empty.next);
    EXPECT_FALSE(empty.isEnd);
    // A cached text that is no array of objects is a miss.
    EXPECT_TRUE(services::LMBingDB::shared().saveResponse("broken", "[1]"));
    search("broken", false, 0);
    EXPECT_EQ(4u, service.requestCount());

    struct Case {
        const char* name;
        // Runs right before its own search, not when the table is built, so the arrangements don't
        // overwrite each other early.
        std::function<void()> arrange;
        bool hasRecords;
        bool isEnd;
        // Nullopt means no message may come; an empty string means that one must come but its
        // wording is not compared.
        std::optional<std::string> message;
    };
    const Case cases[] = {
        { "empty object", [&] { service.addRoute(FakeRoute::json("GET", "/v7.0/images/search", "{}")); }, false, true,
            "Empty Response" },
        { "no next offset",
            [&] { service.addRoute(FakeRoute::json("GET", "/v7.0/images/search", R"({"value": []})")); }, true, true,
            std::nullopt },
        { "not JSON",
            [&] { service.injectFailure("GET", "/v7.0/images/search", WebFailure::of(WebFailure::Kind::HtmlBody)); },
            false, true, std::string() },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Each case gets its own text, "case 0", "case 1" and so on, so that a row saved by an
        // earlier case can't answer in place of the arranged reply.
        auto page = search("case " + std::to_string(n++), false, 0);
        EXPECT_EQ(c.hasRecords, page.records.has_value());
        EXPECT_EQ(c.isEnd, page.isEnd);
        EXPECT_EQ(c.message.has_value(), page.message.has_value());
        if (c.message && !c.message->empty()) {
            EXPECT_EQ(*c.message, page.message);
        }
    }

    auto before = service.requestCount();
    configure({ { "bing_search_api_key", "" } });
    auto off = search("cat", false, 0);
    // A missing key ends the search quietly, with no records and no message, unlike the failed
    // answers above, which carry one.
    EXPECT_FALSE(off.records);
    EXPECT_TRUE(off.isEnd);
    EXPECT_FALSE(off.message);
    // The empty key is no longer passed, so the next search turns on its text, which is blank once
    // trimmed.
    configure(Json::object());
    auto blank = search(" \n", false, 0);
    EXPECT_TRUE(blank.isEnd);
    EXPECT_EQ(before, service.requestCount());
}

} // namespace
