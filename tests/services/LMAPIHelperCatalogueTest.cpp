/*
 * Drives the API helper's tag queries, asset and template searches, suggestions, featured lists
 * and AI images against a fake web service, checking both what was sent and what the completions
 * received. A typical test starts a call, pumps the loop with runUntil until the completion sets a
 * flag, then reads the captured result or the service's request log. Answers are steered by adding
 * routes or injecting failures before the call. Steps within one test often lean on routes, cached
 * lists and alerts left by earlier steps, so reordering them changes what is being checked.
 */
#include "ServicesTestSupport.h"

#include <chrono>
#include <string_view>

#include "platform/gfx/Image.h"
#include "services/LMAPIHelper.h"
#include "tests/support/HostileFiles.h"

namespace {

using base::Json;
using services::LMAPIHelper;
using testing_support::FakeRoute;
using testing_support::WebFailure;

// A completion for any helper that only says the call finished, whatever it is handed.
auto finishing(std::function<void()> finished)
{
    // The generic parameter pack lets this one lambda convert to completion types with different
    // argument lists, which is what allows unlike helpers to share a single case table. The
    // std::function is captured by copy, so it outlives the call that built it.
    return [finished](auto&&...) { finished(); };
}

// Adds two checks to the shared services fixture: one on the newest request in the service's log,
// the other on the running list of alerts.
class LMAPIHelperCatalogueTest : public services_testing::ServicesTest {
protected:
    // The target the last request carried, as sent.
    std::string lastTarget()
    {
        // With no request logged the result is an empty string, because back() on an empty
        // container is undefined.
        auto requests = service.requests();
        return requests.empty() ? std::string() : requests.back().target;
    }

    // The count is the total number of alerts raised so far in the test, not the number since the
    // last check, and the wording is checked on the newest alert alone.
    void expectOfflineAlert(std::size_t count)
    {
        // A failing ASSERT leaves this helper but not the test that called it, so the caller
        // carries on with its next step.
        ASSERT_EQ(count, alerts.size());
        if (!alerts.empty()) {
            EXPECT_EQ("Error", alerts.back().title);
            EXPECT_EQ(
                "Oops you appear to be offline, this feature requires an internet connection", alerts.back().message);
            ASSERT_EQ(1u, alerts.back().actions.size());
            EXPECT_EQ("OK", alerts.back().actions[0].title);
        }
    }
};

// Pins the exact path and query the helpers send. Text placed in a path is trimmed and
// percent-encoded, so a slash, question mark or ampersand typed by the user stays inside its
// segment: "a/b" goes out as "a%2Fb". Tag queries are lower-cased as well, while asset searches
// keep their case.
TEST_F(LMAPIHelperCatalogueTest, SearchPathsEncodeEachVariablePart)
{
    struct Case {
        const char* name;
        // Takes the callback to run on completion, so helpers with different parameters can all be
        // started the same way by the loop below.
        std::function<void(std::function<void()>)> call;
        const char* target;
    };
    const Case cases[] = {
        { "project tag trimmed and lower-cased",
            [](auto finished) { LMAPIHelper::queryProjectTag(" Cats\n", finishing(finished)); },
            "/apiv2/projectTag/query/cats??tagOnly=0" },
        { "text templates with a blank",
            [](auto finished) { LMAPIHelper::loadTextTemplates("text style", finishing(finished)); },
            "/apiv2/projectTag/query/text%20style??tagOnly=0" },
        { "tag only", [](auto finished) { LMAPIHelper::queryProjectTagOnly("Birthday", finishing(finished)); },
            "/apiv2/projectTag/query/birthday??tagOnly=1" },
        { "asset search keeps case", [](auto finished) { LMAPIHelper::searchAssets("Red Car ", finishing(finished)); },
            "/apiv2/lumettoAsset/search/Red%20Car" },
        { "asset search cannot add segments or parameters",
            [](auto finished) { LMAPIHelper::searchAssets("a/b?type=x&y#z 100%", finishing(finished)); },
            "/apiv2/lumettoAsset/search/a%2Fb%3Ftype%3Dx%26y%23z%20100%25" },
        { "non-ASCII search", [](auto finished) { LMAPIHelper::searchAssets("caf\xC3\xA9", finishing(finished)); },
            "/apiv2/lumettoAsset/search/caf%C3%A9" },
        { "tag suggestions keep the asterisk",
            [](auto finished) { LMAPIHelper::searchAssetTags("cat*", finishing(finished)); },
            "/apiv2/lumettoAsset/searchTag/cat*" },
        { "featured backgrounds with app",
            [](auto finished) { LMAPIHelper::getFeaturedBackgrounds("zovoz", finishing(finished)); },
            "/apiv2/lumettoAsset/featuredBackground?app=zovoz" },
        { "featured assets without app", [](auto finished) { LMAPIHelper::getFeaturedAssets("", finishing(finished)); },
            "/apiv2/lumettoAsset/featured" },
        { "featured templates app is a value",
            [](auto finished) { LMAPIHelper::getFeaturedTemplates("a&b=c", finishing(finished)); },
            "/apiv2/lumettoTemplate/featured?app=a%26b%3Dc" },
        { "image suggestions", [](auto finished) { LMAPIHelper::getImageSuggestions(finishing(finished)); },
            "/apiv2/lumettoTemplate/search/imagesuggestion" },
        { "sticker suggestions", [](auto finished) { LMAPIHelper::getStickerSuggestions(finishing(finished)); },
            "/apiv2/lumettoTemplate/search/stickersuggestion" },
        { "AI emoji suggestions",
            [](auto finished) { LMAPIHelper::getAISuggestions(services::LMAICreateMode::emoji, finishing(finished)); },
            "/apiv2/lumettoTemplate/search/aiemojisuggestion" },
        { "AI app icon suggestions",
            [](auto finished) {
                LMAPIHelper::getAISuggestions(services::LMAICreateMode::app_icon, finishing(finished));
            },
            "/apiv2/lumettoTemplate/search/aiappiconsuggestion" },
        { "AI styles", [](auto finished) { LMAPIHelper::getAIStyles("aifeatured", finishing(finished)); },
            "/apiv2/lumettoTemplate/search/aifeatured" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        c.call([&] { finished = true; });
        ASSERT_TRUE(runUntil([&] { return finished; }));
        // Read after the completion has run, when the request is certain to be in the log; each
        // pass makes one call, so the newest entry belongs to this case.
        EXPECT_EQ(c.target, lastTarget());
    }
    // Checked once after the whole table: none of the calls may have raised an alert while online.
    EXPECT_TRUE(alerts.empty());
}

// The stored token must accompany an asset search as a Bearer header and must be absent from a
// project tag query, even though it is still stored at that point.
TEST_F(LMAPIHelperCatalogueTest, TokensGoOnlyWhereTheyBelong)
{
    (void)credentials.setToken("userNewAccessToken", "bearer-1");
    bool done = false;
    LMAPIHelper::searchAssets("cat", [&](const auto&, bool) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ("Bearer bearer-1", service.requests().back().header("Authorization"));
    // Without this reset the next runUntil would return at once, and back() could still be the
    // asset search that does carry the header.
    done = false;
    LMAPIHelper::queryProjectTag("cat", [&](const auto&) { done = true; });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(service.requests().back().header("Authorization"));
}

// Blank input, including keys that are only spaces or a newline, is stopped before the network.
// The four calls share one counter, and the expected total of 2 means that two of them report an
// absent list while the other two drop their completion.
TEST_F(LMAPIHelperCatalogueTest, EmptyKeysSendNothing)
{
    int calls = 0;
    LMAPIHelper::queryProjectTag("   ", [&](const auto& list) {
        ++calls;
        EXPECT_FALSE(list);
    });
    LMAPIHelper::queryProjectTagOnly(" \n", [&](bool, const Json&) { ++calls; });
    LMAPIHelper::searchAssetTags("", [&](bool, const Json&) { ++calls; });
    LMAPIHelper::searchAssets("  ", [&](const auto& list, bool offline) {
        ++calls;
        EXPECT_FALSE(list);
        EXPECT_FALSE(offline);
    });
    // Gives any stray request or late completion time to show up; counting straight away could
    // pass too early.
    settle();
    EXPECT_EQ(2, calls);
    EXPECT_EQ(0u, service.requestCount());
}

// Walks through what the guarded helpers do without a connection: hand back the cache, report an
// error, or stay silent, with an alert each time. The results are read right after the calls
// without pumping the loop, so the guards must complete synchronously.
TEST_F(LMAPIHelperCatalogueTest, OfflineGuards)
{
    setOnline(false);
    // One default category is enough to tell the cached list, size 1, from a completion that never
    // ran, which would leave the count at 0.
    appData->setCategoryList(shell::AppData::CategoryListField::Background, { shell::LMAssetCategory {} });
    std::size_t cached = 0;
    LMAPIHelper::getFeaturedBackgrounds("zovoz", [&](const auto& list) { cached = list.size(); });
    EXPECT_EQ(1u, cached);
    expectOfflineAlert(1);

    std::optional<Json> failure;
    LMAPIHelper::getFeaturedTemplates("zovoz", [&](bool success, const auto&, const Json& value) {
        EXPECT_FALSE(success);
        failure = value;
    });
    // The optional also proves that the completion ran: had it been skipped, failure would hold no
    // value and the comparison would fail.
    EXPECT_EQ(Json("Error"), failure);

    bool offlineError = false;
    LMAPIHelper::searchAssets("cat", [&](const auto&, bool offline) { offlineError = offline; });
    EXPECT_TRUE(offlineError);

    int notCalled = 0;
    LMAPIHelper::queryProjectTagOnly("cat", [&](bool, const Json&) { ++notCalled; });
    LMAPIHelper::searchAssetTags("cat", [&](bool, const Json&) { ++notCalled; });
    EXPECT_EQ(0, notCalled);
    // Five guarded calls have been made by now, backgrounds, templates, asset search, tag-only
    // query and tag suggestions, and each adds one alert, including the two whose completions are
    // dropped.
    expectOfflineAlert(5);

    // The suggestion requests are sent regardless.
    bool suggested = false;
    LMAPIHelper::getImageSuggestions([&](const auto&) { suggested = true; });
    ASSERT_TRUE(runUntil([&] { return suggested; }));
    // The single request is the suggestion call, which also shows that the five guarded calls
    // before it sent nothing.
    EXPECT_EQ(1u, service.requestCount());
}

// Loads the same list three times: a good answer fills the cache, a failed one hands the cached
// list back, and a valid but empty answer replaces it.
TEST_F(LMAPIHelperCatalogueTest, FeaturedCachesKeepTheLastGoodList)
{
    std::vector<shell::LMAssetCategory> received;
    bool done = false;
    // Clears the flag before each call so that runUntil waits for the new completion, which
    // overwrites received whatever the outcome.
    auto load = [&] {
        done = false;
        LMAPIHelper::getFeaturedAssets("zovoz", [&](const auto& list) {
            received = list;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
    };
    load();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("Cats", received[0].name);
    EXPECT_TRUE(received[0].assetList.assets[0]->isColored);
    EXPECT_EQ(2, received[1].id);

    service.injectFailure("GET", "/apiv2/lumettoAsset/featured", WebFailure::of(WebFailure::Kind::ErrorText));
    load();
    EXPECT_EQ(2u, received.size());
    // An empty array counts as a successful answer, not a failure, so both the received list and
    // the cached one must end up empty instead of keeping the two earlier categories.
    service.addRoute(FakeRoute::json("GET", "/apiv2/lumettoAsset/featured", "[]"));
    load();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(appData->graphicCategoryList().empty());
}

// Follows project tag answers from a full list through odd bodies, then the text template cache
// and the tag-only form. The steps share the query path, so a route left by one step decides what
// the next one receives.
TEST_F(LMAPIHelperCatalogueTest, TemplateAnswersAndCaches)
{
    std::optional<shell::LMTemplateList> list;
    bool done = false;
    LMAPIHelper::queryProjectTag("party", [&](const auto& result) {
        list = result;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(list);
    ASSERT_EQ(3u, list->templates.size());
    EXPECT_EQ("tpl-2", list->templates[0].templateID);
    EXPECT_EQ(640, list->templates[0].thumbnailHeight);

    struct Case {
        const char* body;
        bool hasList;
        std::size_t count;
    };
    // A list exists only when "projects" is an array. An empty array yields a list with 0
    // templates, whereas an object, a missing key or an error body yields no list at all.
    const Case cases[] = {
        { R"({"projects": {}})", false, 0 },
        { R"({"projects": []})", true, 0 },
        { R"({"other": []})", false, 0 },
        { R"({"Error": "nope"})", false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto route = FakeRoute::json("GET", "/apiv2/projectTag/query/", c.body);
        // The tag is part of the path, so the route has to match by prefix to catch
        // "/apiv2/projectTag/query/party".
        route.matchPrefix = true;
        service.addRoute(route);
        done = false;
        LMAPIHelper::queryProjectTag("party", [&](const auto& result) {
            list = result;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(c.hasList, list.has_value());
        if (list) {
            EXPECT_EQ(c.count, list->templates.size());
        }
    }

    // Text templates: a failure hands back the cached list.
    shell::LMTemplateList cachedTemplates;
    // The error route from the last case is still installed and its prefix covers the text
    // template query too, so this call fails and must return the one template cached here.
    cachedTemplates.templates.push_back(shell::LMTemplate {});
    appData->setTextTemplateList(cachedTemplates);
    done = false;
    LMAPIHelper::loadTextTemplates("text style", [&](const auto& result) {
        list = result;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_TRUE(list);
    EXPECT_EQ(1u, list->templates.size());

    // Tag-only answers hand "tags" on as they are.
    Json tags;
    bool tagsOk = false;
    done = false;
    // Puts the standard routes back; otherwise the error body left over from the loop would answer
    // the tag-only query as well.
    service.installWebApi();
    LMAPIHelper::queryProjectTagOnly("birthday", [&](bool success, const Json& value) {
        tagsOk = success;
        tags = value;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(tagsOk);
    EXPECT_EQ(Json({ "birthday", "birthday party" }), tags);
}

TEST_F(LMAPIHelperCatalogueTest, SuggestionsAndAICaches)
{
    std::optional<std::vector<std::string>> captions;
    bool done = false;
    LMAPIHelper::getStickerSuggestions([&](auto result) {
        captions = result;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ((std::vector<std::string> { "Good morning", "Happy birthday" }), captions);

    std::vector<std::string> suggestions;
    done = false;
    LMAPIHelper::getAISuggestions(services::LMAICreateMode::standard, [&](const auto& list) {
        suggestions = list;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(2u, suggestions.size());

    // A failed request hands back the earlier suggestions.
    service.injectFailure("GET", "/apiv2/lumettoTemplate/search/", WebFailure::of(WebFailure::Kind::HtmlBody), true);
    done = false;
    LMAPIHelper::getAISuggestions(services::LMAICreateMode::standard, [&](const auto& list) {
        suggestions = list;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // The completion assigns suggestions again even on failure, so the 2 here comes from the
    // helper's cache and not from a variable left untouched.
    EXPECT_EQ(2u, suggestions.size());

    std::optional<shell::LMTemplateList> styles;
    done = false;
    LMAPIHelper::getAIStyles("aifeatured", [&](const auto& list) {
        styles = list;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    // styles starts out without a value too, so it is the done flag that shows the completion ran;
    // this line adds that it handed over no list.
    EXPECT_FALSE(styles);
}

// An AI image takes two exchanges: a POST whose JSON answer names the picture under "src", then a
// download of that address. A fault in either one must still complete the call, with a null image.
TEST_F(LMAPIHelperCatalogueTest, AIImageNeedsAPictureBehindSrc)
{
    struct Case {
        const char* name;
        std::string answer;
        bool image;
    };
    const Case cases[] = {
        { "picture", "{\"src\":\"" + service.url("/downloads/ai-result.png") + "\"}", true },
        { "no src", "{\"url\":\"x\"}", false },
        { "empty src", "{\"src\":\"\"}", false },
        { "not a picture", "{\"src\":\"" + service.url("/downloads/template.json") + "\"}", false },
        { "error status with picture bytes", "{\"src\":\"" + service.url("/broken.png") + "\"}", false },
    };
    auto broken = FakeRoute::bytes("/broken.png", "", "image/png");
    // Borrows the bytes of a real picture so that the 404 status is the sole reason to refuse it;
    // with an empty body the case would also fail in decoding and prove less.
    broken.body = service.installedRoute("GET", "/downloads/thumb.png")->body;
    broken.status = 404;
    service.addRoute(broken);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.addRoute(FakeRoute::json("POST", "/apiv2/projectAssets/ai", c.answer));
        bool done = false;
        Ref<gfx::Image> image;
        LMAPIHelper::requestImage(LMAPIHelper::apiURL("/apiv2/projectAssets/ai"), "POST",
            Json { { "model", "dall-e-3" }, { "prompt", "a cat" }, { "n", 1 }, { "size", "1024x1024" },
                { "quality", "standard" }, { "response_format", "b64_json" } },
            true, { 1024 * 1024, 60 }, [&](Ref<gfx::Image> result) {
                image = result;
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(c.image, static_cast<bool>(image));
    }
    auto posts = service.requestsTo("POST", "/apiv2/projectAssets/ai");
    ASSERT_FALSE(posts.empty());
    auto body = base::parseJson(posts[0].body).value();
    // Six keys went in, model, prompt, n, size, quality and response_format, so six must arrive,
    // with n still a number and not text.
    EXPECT_EQ(6u, body.size());
    EXPECT_EQ(1, body["n"]);
}

// A picture larger than the caller asked for is refused from its header, and an exchange that keeps a byte
// coming now and then ends at the deadline on the main loop's clock, asking and downloading alike.
TEST_F(LMAPIHelperCatalogueTest, AIImagesAreBoundedInSizeAndTime)
{
    // Builds the POST answer whose "src" points at the given path on the fake service, leaving it
    // to the case to supply the picture route.
    auto ask = [&](const std::string& src) {
        return FakeRoute::json("POST", "/apiv2/projectAssets/ai", "{\"src\":\"" + service.url(src) + "\"}");
    };
    auto dripping = [](FakeRoute route) {
        route.failure = FakeRoute::Failure::Drip;
        return route;
    };
    // The file is small but declares 14142 x 14142, about 200 million pixels, so a limit on
    // downloaded bytes would let it through and only the declared dimensions can stop it.
    std::string huge = testing_support::flatBlackPng(14142, 14142, 600000);
    // 1100 x 1100 is 1,210,000 pixels, just above the limit of 1024 * 1024 = 1,048,576 passed
    // below, so this case sits close to the boundary.
    std::string flat = testing_support::flatBlackPng(1100, 1100);
    struct Case {
        const char* name;
        std::vector<FakeRoute> routes;
        // The path whose answer drips, when one does.
        const char* drips;
        bool image;
    };
    const Case cases[] = {
        { "a picture of the size asked for", { ask("/downloads/ai-result.png") }, nullptr, true },
        { "0.8 MB declaring 14142x14142",
            { ask("/downloads/huge.png"), FakeRoute::bytes("/downloads/huge.png", huge, "image/png") }, nullptr,
            false },
        { "larger than the size asked for",
            { ask("/downloads/large.png"), FakeRoute::bytes("/downloads/large.png", flat, "image/png") }, nullptr,
            false },
        { "an answer that drips", { dripping(ask("/downloads/ai-result.png")) }, "/apiv2/projectAssets/ai", false },
        { "a picture that drips",
            { ask("/downloads/slow.png"), dripping(FakeRoute::bytes("/downloads/slow.png", "\x89PNG", "image/png")) },
            "/downloads/slow.png", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& route : c.routes)
            service.addRoute(route);
        // The log also holds requests from earlier cases, so the expected count is taken relative
        // to this value: one more when the answer drips, two more when the picture does.
        auto before = service.requestCount();
        bool done = false;
        Ref<gfx::Image> image;
        LMAPIHelper::requestImage(LMAPIHelper::apiURL("/apiv2/projectAssets/ai"), "POST",
            Json { { "prompt", "a cat" } }, true, { 1024 * 1024, 60 }, [&](Ref<gfx::Image> result) {
                image = result;
                done = true;
            });
        if (c.drips) {
            // Until the dripping request is out (the picture is asked for once the answer is in on the main loop).
            auto asked = before + (std::string_view(c.drips) == "/apiv2/projectAssets/ai" ? 1 : 2);
            // This limit runs on real time and merely stops a hung wait; the deadline under test
            // runs on the loop's own clock and is moved by hand below.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Pumping the loop between short waits is essential for the dripping picture, because
            // its request goes out only after the loop has handled the POST answer.
            while (!service.waitForRequests(asked, 0.02) && std::chrono::steady_clock::now() < deadline)
                loop.runUntilIdle();
            // Makes sure the dripping exchange is really under way, and no further request with
            // it, before time is moved.
            ASSERT_EQ(service.requestCount(), asked);
            // Moves the loop's clock by the same 60 given as the call's time limit, so the
            // deadline is reached without a real minute passing.
            loop.advance(60);
        }
        ASSERT_TRUE(runUntil([&] { return done; }));
        EXPECT_EQ(c.image, static_cast<bool>(image));
    }
}

// With a URL built by the caller, the success flag says nothing about the result: it is true even
// for an empty URL, and only the optional list shows whether there was an answer to use.
TEST_F(LMAPIHelperCatalogueTest, CallerBuiltAssetSearchAlwaysReportsTrue)
{
    struct Case {
        std::string url;
        bool hasList;
    };
    const Case cases[] = {
        { LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/") + services::encodeUrlPart("blue sky") + "?type=Background",
            true },
        { LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/meme?type=Background"), true },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<bool> success;
        std::optional<shell::LMAssetList> list;
        LMAPIHelper::searchAssetList(
            c.url, "GET", std::nullopt, true, services::LMParameterEncoding::URL, [&](bool ok, const auto& result) {
                success = ok;
                list = result;
            });
        ASSERT_TRUE(runUntil([&] { return success.has_value(); }));
        EXPECT_TRUE(*success);
        EXPECT_EQ(c.hasList, list.has_value());
    }
    // The last case had an empty URL, so seeing the meme search as the newest target shows that
    // the empty one sent no request.
    EXPECT_EQ("/apiv2/lumettoAsset/search/meme?type=Background", lastTarget());
}

} // namespace
