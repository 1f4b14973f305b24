/*
 * Checks the two stock photo searches against the fake web service: the paged photo search with
 * its attribution links and download pings, and the search that goes through the web API. A search
 * test runs the main loop until the callback has copied its answer into a local, then compares it
 * with what the service recorded. Routes and configuration changed inside a test stay in force, so
 * the steps without a client id or a connection come last.
 */
#include "ServicesTestSupport.h"

#include "services/LMPixabayObject.h"
#include "services/LMUnsplashAPI.h"

namespace {

using base::Json;
using services::LMPixabayObject;
using services::LMUnsplashAPI;
using services::LMUnsplashObject;
using testing_support::FakeRoute;
using testing_support::WebFailure;

class StockPhotosTest : public services_testing::ServicesTest {
protected:
    // One answer of the photo search. `records` without a value means that no list came, which is
    // not the same as an empty list.
    struct Page {
        bool called { false };
        std::optional<std::vector<Ref<LMUnsplashObject>>> records;
        bool isLastPage { false };
        std::optional<std::string> message;
    };

    // Asks for 30 photos a page. If no answer comes in time the expectation fails and the default
    // Page is returned, with `called` still false.
    Page search(const std::string& text, std::int64_t page)
    {
        Page result;
        LMUnsplashAPI::searchPhotos(text, page, 30, [&](auto r, bool last, auto m) { result = { true, r, last, m }; });
        EXPECT_TRUE(runUntil([&] { return result.called; }));
        return result;
    }

    // Gives null for JSON that the record refuses, such as a photo without urls.
    Ref<LMUnsplashObject> photo(const char* json)
    {
        return LMUnsplashObject::initWithJSON(base::parseJson(json).value());
    }
};

TEST_F(StockPhotosTest, PhotoSearchRequestAndRecords)
{
    // The outer spaces are trimmed before sending and the inner one is kept, so the query item
    // reads "autumn leaves".
    auto page = search(" autumn leaves ", 1);
    ASSERT_TRUE(page.records);
    ASSERT_EQ(1u, page.records->size());
    const auto& first = *(*page.records)[0];
    EXPECT_EQ("Ada", first.creatorName);
    EXPECT_EQ(service.url("/@ada"), first.creatorLink);
    EXPECT_EQ(4000, first.width);
    EXPECT_EQ(3000, first.height);
    EXPECT_FALSE(page.isLastPage);
    auto request = service.requests().back();
    EXPECT_EQ("/search/photos", request.path);
    services_testing::expectQueryItems(
        request, { { "query", "autumn leaves" }, { "page", "1" }, { "per_page", "30" }, { "content_filter", "high" } });
    EXPECT_EQ("Client-ID unsplash-id", request.header("Authorization"));

    // Page 3 lies past a page already reported as the last and is reported as last too, so a
    // caller that asks once too often also stops.
    EXPECT_TRUE(search("autumn", 2).isLastPage);
    EXPECT_TRUE(search("autumn", 3).isLastPage);

    struct Case {
        const char* name;
        const char* body;
        bool hasRecords;
        bool isLastPage;
        std::optional<std::string> message;
    };
    // Without total_pages the page counts as the last, and empty results end the list even on page
    // 1 of 9. A missing results list is an error with a message instead. The record without urls
    // does not end the list, so going on does not depend on whether the records are usable.
    const Case cases[] = {
        { "no total pages", R"({"results": [{"urls": {}}]})", true, true, std::nullopt },
        { "empty results end", R"({"total_pages": 9, "results": []})", true, true, std::nullopt },
        { "no results", R"({"total_pages": 9})", false, false, "Empty Response" },
        { "results without urls", R"({"total_pages": 9, "results": [{"user": {}}]})", true, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.addRoute(FakeRoute::json("GET", "/search/photos", c.body));
        auto result = search("x", 1);
        EXPECT_EQ(c.hasRecords, result.records.has_value());
        EXPECT_EQ(c.isLastPage, result.isLastPage);
        EXPECT_EQ(c.message, result.message);
    }
    // Without a client id the search still calls back, with no records, no message and no request,
    // so the caller's wait ends.
    auto sent = service.requestCount();
    configure({ { "unsplash_client_id", "" } });
    auto off = search("x", 1);
    EXPECT_FALSE(off.records);
    EXPECT_FALSE(off.isLastPage);
    EXPECT_FALSE(off.message);
    EXPECT_EQ(sent, service.requestCount());
}

TEST_F(StockPhotosTest, PhotoRecordsAndAttribution)
{
    // A user without a name keeps the photo but loses the link: creatorLink stays unset although
    // the JSON has one, and so there is no attribution address either.
    auto nameless
        = photo(R"({"urls": {"raw": "https://p.test/raw"}, "user": {"links": {"html": "https://p.test/@x"}}})");
    ASSERT_TRUE(nameless);
    EXPECT_EQ("", nameless->creatorName);
    EXPECT_FALSE(nameless->creatorLink);
    EXPECT_FALSE(nameless->attributionURL("zovoz"));
    EXPECT_FALSE(photo(R"({"user": {"name": "x"}})"));

    struct Case {
        const char* link;
        const char* source;
        std::optional<std::string> expected;
    };
    // The parameters are joined with ? or, when the link already has a query, with &. The source
    // is percent-encoded, so "a b&c" becomes a%20b%26c and cannot begin a parameter of its own. An
    // empty link gives no address, rather than one made of parameters alone.
    const Case cases[] = {
        { "https://p.test/@ann", "zovoz",
            "https://p.test/@ann?utm_source=zovoz&utm_medium=referral&utm_campaign=api-credit" },
        { "https://p.test/@ann?lang=en", "zovoz",
            "https://p.test/@ann?lang=en&utm_source=zovoz&utm_medium=referral&utm_campaign=api-credit" },
        { "https://p.test/@ann", "a b&c",
            "https://p.test/@ann?utm_source=a%20b%26c&utm_medium=referral&utm_campaign=api-credit" },
        { "", "zovoz", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        LMUnsplashObject object;
        object.creatorLink = std::string(c.link);
        EXPECT_EQ(c.expected, object.attributionURL(c.source));
    }
}

TEST_F(StockPhotosTest, DownloadPingGoesOnlyToTheApiHostWithAClientId)
{
    // The fake service's address is known only at run time, so this JSON is put together here
    // instead of being a literal.
    auto onHost = photo(
        ("{\"urls\": {}, \"links\": {\"download_location\": \"" + service.url("/photos/abc/download?ixid=1") + "\"}}")
            .c_str());
    onHost->trackDownload();
    // A ping has no callback to wait for. This waits for the first request to arrive, and settling
    // then lets an unexpected second one show up as well.
    ASSERT_TRUE(service.waitForRequests(1));
    settle();
    auto ping = service.requests().back();
    EXPECT_EQ("/photos/abc/download", ping.path);
    EXPECT_EQ("Client-ID unsplash-id", ping.header("Authorization"));

    // A second service that counts its requests, so that a ping sent to the wrong host is seen
    // there and not merely missing from the first.
    testing_support::FakeWebService elsewhere;
    LMUnsplashObject foreign;
    foreign.download_location = elsewhere.url("/photos/abc/download");
    foreign.trackDownload();
    LMUnsplashObject plain;
    plain.download_location = "http://example.invalid/photos/abc/download";
    plain.trackDownload();
    LMUnsplashObject none;
    none.trackDownload();
    configure({ { "unsplash_client_id", "" } });
    onHost->trackDownload();
    settle();
    EXPECT_EQ(1u, service.requestCount());
    EXPECT_EQ(0u, elsewhere.requestCount());
}

TEST_F(StockPhotosTest, ProxySearchThroughTheWebService)
{
    // The outer optional tells whether the callback ran, the inner one whether it brought a list.
    // No hits give an empty list; a search that is not carried out gives none.
    std::optional<std::optional<std::vector<Ref<LMPixabayObject>>>> result;
    LMPixabayObject::search(" red&blue=x ", [&](auto list) { result = list; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    ASSERT_EQ(1u, (*result)->size());
    EXPECT_EQ("anna", (*(*result))[0]->creatorName);
    EXPECT_EQ(150, (*(*result))[0]->width);
    EXPECT_EQ(99, (*(*result))[0]->height);
    auto request = service.requests().back();
    // The & and = of the text are escaped, so red&blue=x stays one value of q instead of adding a
    // second parameter.
    EXPECT_EQ("/pixabay/search?q=red%26blue%3Dx", request.target);
    EXPECT_FALSE(request.header("Authorization"));

    service.addRoute(FakeRoute::json("GET", "/pixabay/search", R"({"hits": []})"));
    result.reset();
    LMPixabayObject::search("cat", [&](auto list) { result = list; });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_TRUE((*result)->empty());

    result.reset();
    // Nothing is left after trimming, and the callback has already run without a list when search
    // returns.
    LMPixabayObject::search("  ", [&](auto list) { result = list; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);

    // Offline the callback also runs at once without a list, and here an alert is presented. As
    // the total is one, the search of spaces presented none.
    setOnline(false);
    result.reset();
    LMPixabayObject::search("cat", [&](auto list) { result = list; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(1u, alerts.size());
}

} // namespace
