/*
 * Runs the app's web clients against the content service that answers from the bundle, and checks
 * that service's answers directly as well. The main fixture blanks the settings of the web
 * services, so requests are answered inside the app; a request count of zero on the fake web
 * service then shows that nothing was sent to it. Clients answer through callbacks, so tests run
 * the loop until a flag is set. Tests that need exact data, for links, GIF sizes and ranking,
 * build a small bundle or item list of their own. The others use the real bundle and therefore
 * compare with its catalogue or ask for minimum counts.
 */
#include "ServicesTestSupport.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <span>

#include "platform/base/Bundle.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "services/BundledCatalogue.h"
#include "services/BundledContentService.h"
#include "services/LMAPIHelper.h"
#include "services/LMBingAPI.h"
#include "services/LMBingDB.h"
#include "services/LMGiphyEngine.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "shell/LMTemplateCategory.h"
#include "tests/support/TempHome.h"

namespace {

using base::Json;
using services::BundledContentService;
using services::BundledKind;
using services::LMAPIHelper;
using services::LMGiphyEngine;
using services::LMTenorEngine;

// The web clients with no service configured: every catalogue, search and GIF request goes to the content
// service inside the app, answered from the bundle the tests run with.
class BundledContentServiceTest : public services_testing::ServicesTest {
protected:
    // Bundled answers are used where no service is configured, so a test can still call configure
    // again with the fake service's address and get its answers instead.
    BundledContentServiceTest()
    {
        environment.bundledContent = services::WebServiceEnvironment::BundledContent::WhenUnconfigured;
        configure(unconfigured());
    }

    static Json unconfigured()
    {
        Json values = Json::object();
        for (const char* key : { "api_base_url", "giphy_api_host", "giphy_api_key", "tenor_api_host", "tenor_api_key",
                 "bing_search_endpoint", "bing_search_api_key", "unsplash_api_host", "unsplash_client_id" })
            values[key] = "";
        return values;
    }

    const services::BundledCatalogue& catalogue() { return BundledContentService::shared().catalogue(); }

    // Start receives the flag by reference and has its callback set it. What Start returns is held
    // until the wait is over and then passed on, so a call with nothing to return gives back 0,
    // because the result cannot be void.
    template<typename Start> auto wait(Start start)
    {
        bool done = false;
        auto result = start(done);
        EXPECT_TRUE(runUntil([&] { return done; }));
        return result;
    }

    // How many records a search handed its answer, once it answered.
    std::size_t answeredCount(const std::function<void(std::function<void(std::size_t)>)>& search)
    {
        // Callers report a missing list as 0, so a failed search and an empty one look the same
        // here. A check for more than 0 catches both.
        std::size_t count = 0;
        bool done = false;
        search([&](std::size_t found) {
            count = found;
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return count;
    }

    std::size_t stickersFound(const std::string& word)
    {
        return answeredCount([&](auto answer) {
            LMAPIHelper::searchAssets(word,
                [=](const std::optional<shell::LMAssetList>& list, bool) { answer(list ? list->assets.size() : 0); });
        });
    }

    // The same path without the type query answers stickers, so the URL is spelled out here. The
    // word is encoded because it becomes a part of the path.
    std::size_t backgroundsFound(const std::string& word)
    {
        return answeredCount([&](auto answer) {
            LMAPIHelper::searchAssetList(
                LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/") + services::encodeUrlPart(word) + "?type=Background",
                "GET", std::nullopt, true, services::LMParameterEncoding::URL,
                [=](bool, const std::optional<shell::LMAssetList>& list) { answer(list ? list->assets.size() : 0); });
        });
    }

    // Each test gets a Bing store of its own, so what one test leaves in it does not reach the
    // next.
    base::SharedInstance<services::LMBingDB>::Registration bingStore = services::LMBingDB::installFreshForTesting();
};

TEST_F(BundledContentServiceTest, EveryChooserFindsTheCommonWordsWithoutAnyNetwork)
{
    // Going offline makes the test stricter: clients that would refuse a search without a
    // connection must still take the bundled answers.
    setOnline(false);
    for (const std::string word : { "birthday", "cat", "love", "party", "happy", "sale" }) {
        SCOPED_TRACE(word);
        EXPECT_GT(stickersFound(word), 0u);
        EXPECT_GT(backgroundsFound(word), 0u);

        LMGiphyEngine giphy;
        EXPECT_GT(answeredCount([&](auto answer) {
            giphy.search(LMGiphyEngine::Kind::gifs, word, std::nullopt, [=](auto records, auto, auto error) {
                EXPECT_FALSE(error);
                answer(records ? records->size() : 0);
            });
        }),
            0u);
        LMTenorEngine tenor;
        EXPECT_GT(answeredCount([&](auto answer) {
            tenor.searchGIFs(word, std::nullopt, [=](auto records, auto, auto error) {
                EXPECT_FALSE(error);
                answer(records ? records->size() : 0);
            });
        }),
            0u);
        EXPECT_GT(answeredCount([&](auto answer) {
            services::LMUnsplashAPI::searchPhotos(word, 1, 30, [=](auto records, bool, auto message) {
                EXPECT_FALSE(message);
                answer(records ? records->size() : 0);
            });
        }),
            0u);
        EXPECT_GT(answeredCount([&](auto answer) {
            services::LMBingAPI::searchImages(word, false, 0, 30, [=](auto records, auto, bool, auto message) {
                EXPECT_FALSE(message);
                answer(records ? records->size() : 0);
            });
        }),
            0u);
        EXPECT_GT(answeredCount([&](auto answer) {
            services::LMPixabayObject::search(word, [=](auto records) { answer(records ? records->size() : 0); });
        }),
            0u);
    }
    // These come after the loop, so one offline alert or one request to the fake service for any
    // word and any client fails the test.
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(BundledContentServiceTest, FeaturedListsAndTrendingFillEveryRow)
{
    for (bool backgrounds : { true, false }) {
        SCOPED_TRACE(backgrounds);
        std::vector<shell::LMAssetCategory> categories;
        bool done = false;
        // One callback serves both calls because they hand over the same type of list. It copies
        // the list, which is read after the wait has ended.
        auto completion = [&](const std::vector<shell::LMAssetCategory>& list) {
            categories = list;
            done = true;
        };
        if (backgrounds)
            LMAPIHelper::getFeaturedBackgrounds("vantor", completion);
        else
            LMAPIHelper::getFeaturedAssets("vantor", completion);
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_GE(categories.size(), 8u);
        // A category without assets would be an empty row, and an asset needs both addresses: the
        // thumbnail to be shown and the full file to be placed.
        for (const auto& category : categories) {
            SCOPED_TRACE(category.name);
            EXPECT_FALSE(category.assetList.assets.empty());
            for (const auto& asset : category.assetList.assets) {
                EXPECT_FALSE(asset->url.absoluteString().empty());
                EXPECT_FALSE(asset->thumbnail.absoluteString().empty());
            }
        }
    }

    LMGiphyEngine giphy;
    std::size_t trending = 0;
    bool done = false;
    giphy.getTrendingGIFs(false, [&](const auto& list) {
        trending = list.size();
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_GT(trending, 0u);
    LMTenorEngine tenor;
    // The flag must be cleared first. Left set from Giphy, it would end the wait at once, and the
    // count checked would be Giphy's.
    done = false;
    tenor.getTrendingGIFs(false, [&](const auto& list) {
        trending = list.size();
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_GT(trending, 0u);
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(BundledContentServiceTest, PagesFollowEachServicesPagingToTheEnd)
{
    // The expected number is taken from the catalogue, so the test keeps working when the bundle's
    // content changes. The minimum below keeps a nearly empty result from passing without real
    // paging.
    auto expected = catalogue().search(BundledKind::Gifs, "happy").size();
    ASSERT_GT(expected, 3u);

    LMGiphyEngine giphy;
    // A set of addresses finds both kinds of paging mistake: a page served twice adds nothing new,
    // and a skipped one leaves the count short. Records without an address share a single empty
    // entry, so they leave it short too.
    std::set<std::string> seen;
    std::optional<std::int64_t> offset;
    // The bound ends the test when a service keeps naming a next page.
    for (int page = 0; page < 50; ++page) {
        bool done = false;
        std::optional<std::int64_t> next;
        giphy.search(LMGiphyEngine::Kind::gifs, "happy", offset, [&](auto records, auto n, auto) {
            for (const auto& record : records.value_or(LMGiphyEngine::Records::value_type {}))
                seen.insert(record->url ? record->url->absoluteString() : "");
            next = n;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        // Giphy's paging may end in two ways: no next offset, or the same offset as the one just
        // asked for. Without the second check the loop would ask for the last page again until the
        // bound.
        if (!next || (offset && *next == *offset))
            break;
        offset = next;
    }
    EXPECT_EQ(expected, seen.size());

    LMTenorEngine tenor;
    seen.clear();
    std::optional<std::string> position;
    for (int page = 0; page < 50; ++page) {
        bool done = false;
        std::optional<std::string> next;
        tenor.searchGIFs("happy", position, [&](auto records, auto n, auto) {
            for (const auto& record : records.value_or(LMTenorEngine::Records::value_type {}))
                seen.insert(record->thumbGIFUrl ? record->thumbGIFUrl->absoluteString() : "");
            next = n;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
        // For Tenor a missing next position is the one sign of the end.
        if (!next)
            break;
        position = next;
    }
    EXPECT_EQ(expected, seen.size());

    auto photos = catalogue().search(BundledKind::Photos, "nature").size();
    ASSERT_GT(photos, 2u);
    // Here records are counted and not collected in a set, so a page served twice makes the total
    // too high instead of going unseen.
    std::size_t collected = 0;
    bool last = false;
    // Pages count from 1. The bound allows 49 pages of two, which is 98 photos; a bundle with more
    // photos for "nature" needs a higher one.
    for (std::int64_t page = 1; page < 50 && !last; ++page) {
        bool done = false;
        services::LMUnsplashAPI::searchPhotos("nature", page, 2, [&](auto records, bool isLastPage, auto) {
            collected += records ? records->size() : 0;
            last = isLastPage;
            done = true;
        });
        ASSERT_TRUE(runUntil([&] { return done; }));
    }
    EXPECT_TRUE(last);
    EXPECT_EQ(photos, collected);

    collected = 0;
    // The next offset is taken from the answer and not worked out from the page size, so the test
    // follows the service's own paging. The end flag stops the loop after that page's records are
    // added.
    std::int64_t bingOffset = 0;
    for (int page = 0; page < 50; ++page) {
        bool done = false;
        bool end = false;
        services::LMBingAPI::searchImages(
            "nature", false, bingOffset, 2, [&](auto records, auto next, bool isEnd, auto) {
                collected += records ? records->size() : 0;
                bingOffset = next;
                end = isEnd;
                done = true;
            });
        ASSERT_TRUE(runUntil([&] { return done; }));
        if (end)
            break;
    }
    EXPECT_EQ(photos, collected);
}

TEST_F(BundledContentServiceTest, SuggestionsComeFromTheTags)
{
    std::optional<Json> tags;
    LMAPIHelper::queryProjectTagOnly("bir", [&](bool success, const Json& value) {
        EXPECT_TRUE(success);
        tags = value;
    });
    ASSERT_TRUE(runUntil([&] { return tags.has_value(); }));
    ASSERT_TRUE(tags->is_array());
    // The check is for one tag in the list, not for the whole list, since the bundle may hold
    // other tags that begin the same way.
    EXPECT_NE(tags->end(), std::find(tags->begin(), tags->end(), Json("birthday")));

    std::optional<Json> assetTags;
    // The capital letter shows that suggestions ignore case.
    LMAPIHelper::searchAssetTags("Ca", [&](bool success, const Json& value) {
        EXPECT_TRUE(success);
        assetTags = value;
    });
    ASSERT_TRUE(runUntil([&] { return assetTags.has_value(); }));
    EXPECT_NE(assetTags->end(), std::find(assetTags->begin(), assetTags->end(), Json("cat")));

    // The outer optional tells that the callback has run, the inner one whether it brought a list.
    // With a single optional, an answer without a list would look like no answer and the wait
    // would run on.
    std::optional<std::optional<std::vector<std::string>>> ideas;
    LMAPIHelper::getImageSuggestions([&](std::optional<std::vector<std::string>> list) { ideas = list; });
    ASSERT_TRUE(runUntil([&] { return ideas.has_value(); }));
    ASSERT_TRUE(*ideas);
    EXPECT_FALSE((*ideas)->empty());
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(BundledContentServiceTest, AConfiguredServiceReplacesItAndKeepsTheOfflineAlert)
{
    // Giphy and the app's own API now have an address, so their requests must go to the fake
    // service and not to the bundle.
    configure({ { "giphy_api_host", service.baseUrl() }, { "giphy_api_key", "giphy-key" },
        { "api_base_url", service.baseUrl() } });
    LMGiphyEngine giphy;
    // An optional count keeps "not answered yet" apart from an answer with 0 records.
    std::optional<std::size_t> count;
    giphy.search(LMGiphyEngine::Kind::gifs, "cat", std::nullopt,
        [&](auto records, auto, auto) { count = records ? records->size() : 0; });
    ASSERT_TRUE(runUntil([&] { return count.has_value(); }));
    // The fake's page of two.
    EXPECT_EQ(2u, *count);
    // One request in the fake's log proves that the records came from there, and its query shows
    // that the configured key was sent along.
    EXPECT_EQ(1u, service.requestsTo("GET", "/v1/gifs/search").size());
    EXPECT_EQ("giphy-key", service.requestsTo("GET", "/v1/gifs/search").back().queryItem("api_key"));

    setOnline(false);
    bool offline = false;
    LMAPIHelper::searchAssets("cat", [&](const auto&, bool offlineError) { offline = offlineError; });
    // There is no wait here: the offline answer is expected before searchAssets returns. The
    // single alert contrasts with the first test, where bundled answers raised none while offline.
    EXPECT_TRUE(offline);
    EXPECT_EQ(1u, alerts.size());
}

// The build writes the templates' own index beside the content index, and it lists what the whole one does.
TEST_F(BundledContentServiceTest, TheBundledTemplatesIndexListsWhatTheWholeIndexDoes)
{
    auto root = base::Bundle::main().resourcePath();
    auto indexFile = root / "content" / "catalogue" / "index.json";
    // The file is checked first because a load for one kind falls back to the whole index when its
    // own is missing. The comparison below would then hold without the build having written
    // anything.
    ASSERT_TRUE(std::filesystem::exists(services::BundledCatalogue::kindIndexFile(indexFile, BundledKind::Templates)));
    auto whole = services::BundledCatalogue::load(indexFile, root);
    auto templates = services::BundledCatalogue::load(indexFile, root, BundledKind::Templates);
    ASSERT_TRUE(whole.hasValue() && templates.hasValue());
    auto idsOf = [](const services::BundledCatalogue& catalogue) {
        // Items and categories become lines of text in their listed order, so a difference in
        // order fails as well as one in content.
        std::vector<std::string> ids;
        for (const auto& item : catalogue.items(BundledKind::Templates))
            ids.push_back(item.id + " " + item.thumbnail + " " + item.category);
        for (const auto& category : catalogue.categories(BundledKind::Templates))
            ids.push_back(category.name + " " + category.tag);
        return ids;
    };
    EXPECT_GE(templates.value().items(BundledKind::Templates).size(), 60u);
    EXPECT_EQ(idsOf(whole.value()), idsOf(templates.value()));
    // The stickers are empty after a load for templates, whichever of the two files was read.
    EXPECT_TRUE(templates.value().items(BundledKind::Stickers).empty());
}

TEST_F(BundledContentServiceTest, OnlyBundledTemplateThumbnailsHaveASmallCopy)
{
    const std::string files = std::string(services::kBundledServiceUrl) + "/files/content/catalogue/";
    // The name stays percent-encoded and just its ending changes. A sticker, an address with a
    // query, another host and an empty address get no small copy, so a caller must be ready for no
    // value.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        { files + "templates/party%20card.png", files + "templates/party%20card.small.webp" },
        { files + "stickers/cat.png", std::nullopt },
        { files + "templates/a.png?size=2", std::nullopt },
        { "https://example.invalid/files/content/catalogue/templates/a.png", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [url, small] : cases)
        EXPECT_EQ(small, BundledContentService::smallThumbnailUrl(url)) << url;
}

// The template answers pass the checks the web client makes of the web API's (LMAPIHelperCatalogueTest), and
// each template they name is a project document and a thumbnail the service hands out.
TEST_F(BundledContentServiceTest, TemplatesFillEveryCategoryAndEachNamesADocumentAndAThumbnail)
{
    std::vector<shell::LMTemplateCategory> categories;
    bool succeeded = false;
    wait([&](bool& done) {
        LMAPIHelper::getFeaturedTemplates("vantor", [&](bool success, const auto& list, const Json&) {
            succeeded = success;
            categories = list;
            done = true;
        });
        return 0;
    });
    ASSERT_TRUE(succeeded);
    ASSERT_GE(categories.size(), 8u);
    const auto& content = BundledContentService::shared();
    // Ids go into one set for all categories, so a template listed under two of them is found too.
    std::set<std::string> ids;
    std::size_t templates = 0;
    std::size_t opaque = 0;
    for (const auto& category : categories) {
        SCOPED_TRACE(category.name);
        EXPECT_FALSE(category.tag.empty());
        ASSERT_FALSE(category.templateList.templates.empty());
        for (const auto& item : category.templateList.templates) {
            SCOPED_TRACE(item.templateID);
            ++templates;
            EXPECT_TRUE(ids.insert(item.templateID).second) << "listed twice";
            EXPECT_FALSE(item.tags.empty());
            // Neither the emoji nor the app-icon editor takes a design template.
            EXPECT_FALSE(item.isEmoji || item.isAppIcon);
            // These are asserted because the ratios below divide by them.
            ASSERT_GT(item.srcWidth, 0);
            ASSERT_GT(item.thumbnailWidth, 0);
            // The tolerance allows for rounding to whole pixels. A 1080 by 1920 source has the
            // ratio 1.7778 and a 300 by 533 thumbnail 1.7767, which is well within 0.01.
            EXPECT_NEAR(item.srcHeight / item.srcWidth, item.thumbnailHeight / item.thumbnailWidth, 0.01);

            // The document is fetched through the address the list gives, as a client would do it,
            // so a wrong address fails here and not just a missing file.
            auto document = content.answer(net::Request::get(item.src));
            ASSERT_EQ(200, document.statusCode);
            auto json = base::parseJson(document.body);
            ASSERT_TRUE(json && json->is_object());
            EXPECT_EQ("design", base::stringOr(*json, "mode", ""));
            // The size in the list must be that of the document it leads to.
            EXPECT_EQ(item.srcWidth, (*json)["renderer"].value("width", 0.0));
            auto thumbnail = content.answer(net::Request::get(item.thumbnail));
            ASSERT_EQ(200, thumbnail.statusCode);
            // Decoding shows that the body is a picture; a status of 200 alone would also fit a
            // damaged file.
            auto picture = gfx::decodeImage(
                std::span(reinterpret_cast<const std::uint8_t*>(thumbnail.body.data()), thumbnail.body.size()));
            ASSERT_TRUE(picture.hasValue());
            EXPECT_NEAR(item.thumbnailHeight / item.thumbnailWidth,
                picture.value()->size().height / picture.value()->size().width, 0.01);
            // The home's rows show the small one: the same picture in the square they show at most (138
            // points at 3x), opaque when the thumbnail is (no see-through edge of part of a pixel).
            auto smallUrl = BundledContentService::smallThumbnailUrl(item.thumbnail);
            ASSERT_TRUE(smallUrl) << item.thumbnail;
            auto small = content.answer(net::Request::get(*smallUrl));
            ASSERT_EQ(200, small.statusCode) << *smallUrl;
            // The format is read from the bytes, so a PNG renamed to .webp would not pass.
            EXPECT_EQ(gfx::ImageFormat::Webp,
                gfx::sniffImageFormat(
                    std::span(reinterpret_cast<const std::uint8_t*>(small.body.data()), small.body.size())));
            auto smallPicture = gfx::decodeImage(
                std::span(reinterpret_cast<const std::uint8_t*>(small.body.data()), small.body.size()));
            ASSERT_TRUE(smallPicture.hasValue());
            auto smallSize = smallPicture.value()->pixelSize();
            // The longer side is 138 * 3 = 414 pixels and the other follows from the shape: a 1080
            // by 1920 picture becomes 233 by 414.
            EXPECT_EQ(414, std::max(smallSize.width, smallSize.height));
            EXPECT_NEAR(item.thumbnailHeight / item.thumbnailWidth, double(smallSize.height) / smallSize.width, 0.01);
            EXPECT_EQ(picture.value()->hasAlpha(), smallPicture.value()->hasAlpha());
            opaque += picture.value()->hasAlpha() ? 0 : 1;
        }
    }
    EXPECT_GE(templates, 60u);
    // Templates fill their canvas: only a few end a part of a pixel short of the bottom.
    EXPECT_GE(opaque, templates * 3 / 4);

    // The home's and the chooser's searches: the common words find templates, a word of none finds an empty
    // list (as the web API answers), and the suggestions come from the templates' tags.
    for (const std::string word : { "birthday", "cat", "love", "party", "happy", "sale", "nothingatall" }) {
        SCOPED_TRACE(word);
        std::optional<shell::LMTemplateList> found;
        wait([&](bool& done) {
            LMAPIHelper::queryProjectTag(word, [&](const auto& list) {
                found = list;
                done = true;
            });
            return 0;
        });
        // A list must come back for the unknown word too. It is empty then, which is not the same
        // as a failed query.
        ASSERT_TRUE(found);
        if (word == "nothingatall")
            EXPECT_TRUE(found->templates.empty());
        else
            EXPECT_FALSE(found->templates.empty());
    }
    Json tags;
    wait([&](bool& done) {
        // "birth" is just the beginning of the tag, so this is a match on a prefix.
        LMAPIHelper::queryProjectTagOnly("birth", [&](bool, const Json& value) {
            tags = value;
            done = true;
        });
        return 0;
    });
    ASSERT_TRUE(tags.is_array());
    EXPECT_NE(std::find(tags.begin(), tags.end(), Json("birthday")), tags.end()) << tags.dump();
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(BundledContentServiceTest, AnswersKeepTheWebShapesAndServeOnlyBundleFiles)
{
    const auto& content = BundledContentService::shared();
    auto get = [&](const std::string& path) {
        return content.answer(net::Request::get(std::string(services::kBundledServiceUrl) + path));
    };
    auto index = get("/files/content/catalogue/index.json");
    EXPECT_EQ(200, index.statusCode);
    EXPECT_EQ("application/json", index.headers.get("Content-Type"));
    EXPECT_TRUE(base::parseJson(index.body));

    const auto& first = catalogue().items(BundledKind::Gifs).front();
    // The address is built by the service itself and then asked of it, so fileUrl and answer must
    // agree on how a file is named.
    auto gif = content.answer(net::Request::get(content.fileUrl(first.file)));
    EXPECT_EQ(200, gif.statusCode);
    EXPECT_EQ("image/gif", gif.headers.get("Content-Type"));
    // Both versions of the format, GIF87a and GIF89a, start with these four bytes.
    EXPECT_EQ("GIF8", gif.body.substr(0, 4));

    // The first two paths climb out of the bundle, once with plain dots and once with encoded
    // ones: %2E%2E decodes to "..", so a check made before decoding would miss it. The others name
    // no file, a file that does not exist, an unknown call and nothing at all. They share one
    // answer, 404.
    for (const char* path : { "/files/../Info.json", "/files/content/%2E%2E/%2E%2E/etc/passwd", "/files/",
             "/files/content/nothing.png", "/apiv2/unknown", "/" }) {
        SCOPED_TRACE(path);
        EXPECT_EQ(404, get(path).statusCode);
    }

    auto post = content.answer(net::Request::post(
        std::string(services::kBundledServiceUrl) + "/apiv2/projectAssets/ai", "{}", "application/json"));
    // Work that needs a real server is answered as not implemented, and the text names the setting
    // that is missing.
    EXPECT_EQ(501, post.statusCode);
    EXPECT_NE(std::string::npos, post.body.find("api_base_url"));

    // Tags-only queries come with "??" before their parameter.
    auto tagOnly = base::parseJson(get("/apiv2/projectTag/query/cat??tagOnly=1").body);
    // The same query answers with different members: "tags" when just the tags are asked for and
    // "projects" otherwise.
    ASSERT_TRUE(tagOnly && tagOnly->is_object());
    EXPECT_TRUE(base::member(*tagOnly, "tags"));
    auto projects = base::parseJson(get("/apiv2/projectTag/query/cat").body);
    ASSERT_TRUE(projects && projects->is_object());
    EXPECT_TRUE(base::member(*projects, "projects"));

    auto stickers = base::parseJson(get("/google/search?term=" + services::encodeUrlPart("cat transparent png")).body);
    ASSERT_TRUE(stickers);
    auto* items = base::member(*stickers, "items");
    ASSERT_TRUE(items && items->is_array());
    EXPECT_FALSE(items->empty());
}

// The catalogue lists a few stickers under two categories (the partying face is a face and a celebration); the
// web sticker search answers pictures, so each picture once.
TEST_F(BundledContentServiceTest, StickerWebSearchAnswersEachPictureOnce)
{
    const auto& content = BundledContentService::shared();
    for (const char* word : { "party hat", "heart", "face" }) {
        SCOPED_TRACE(word);
        auto answer = base::parseJson(
            content
                .answer(net::Request::get(std::string(services::kBundledServiceUrl)
                    + "/google/search?term=" + services::encodeUrlPart(word) + "%20transparent%20png"))
                .body);
        auto* items = answer ? base::member(*answer, "items") : nullptr;
        ASSERT_TRUE(items && items->is_array());
        EXPECT_FALSE(items->empty());
        // Pictures are compared by their bytes and not by their links, since two links may lead to
        // the same picture.
        std::set<std::string> pictures;
        size_t partyingFaces = 0;
        for (const auto& item : *items) {
            auto picture = content.answer(net::Request::get(base::stringOr(item, "link", "")));
            EXPECT_EQ(200, picture.statusCode);
            EXPECT_TRUE(pictures.insert(picture.body).second) << base::stringOr(item, "title", "") << " twice";
            // The comparison adds 1 for a match and 0 otherwise.
            partyingFaces += base::stringOr(item, "title", "") == "partying face";
        }
        // The exact count holds for this word alone: 0 would mean that the sticker is not found, 2
        // that it is listed under both its categories. The view makes this a comparison of text
        // and not of pointers.
        if (std::string_view(word) == "party hat") {
            EXPECT_EQ(partyingFaces, 1u);
        }
    }
}

// A page asked for far past the last is empty, however far: its start must not wrap around to the first page.
TEST_F(BundledContentServiceTest, APageFarPastTheLastIsEmpty)
{
    const auto& content = BundledContentService::shared();
    // The page is passed as text because the largest ones here do not fit a signed 64-bit number.
    // An answer without a list gives the largest size_t, so a broken answer cannot be mistaken for
    // an empty page.
    auto results = [&](const std::string& page, int perPage) {
        auto answer = base::parseJson(
            content
                .answer(net::Request::get(std::string(services::kBundledServiceUrl)
                    + "/search/photos?query=nature&per_page=" + std::to_string(perPage) + "&page=" + page))
                .body);
        auto* list = answer ? base::member(*answer, "results") : nullptr;
        return list && list->is_array() ? list->size() : std::size_t(-1);
    };
    // The first page has results, so a 0 below is due to the page number and not to the query.
    ASSERT_GT(results("1", 8), 0u);
    struct Case {
        const char* page;
        int perPage;
    };
    // A page starts at (page - 1) * per_page. For the first two that product is exactly 2^64,
    // which wraps to 0 in 64 bits and would give the first page again. In the last case the start
    // is 2^64 - 2, which fits without a sign but reads as -2 with one.
    const Case cases[] = {
        { "2305843009213693953", 8 }, // (2^61) * 8 is 2^64
        { "4611686018427387905", 4 }, // (2^62) * 4
        { "18446744073709551615", 100 },
        { "18446744073709551615", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(results(c.page, c.perPage), 0u);
    }
}

// Files are served from the bundle only: a link inside it that leads out of it serves nothing, while one that
// stays inside serves what it names.
TEST(BundledContentFilesTest, ALinkOutOfTheBundleServesNothing)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    auto outside = home.path() / "private";
    std::filesystem::create_directories(root / "content");
    std::filesystem::create_directories(outside);
    std::ofstream(root / "content" / "inside.png") << "inside";
    std::ofstream(outside / "secret.png") << "secret";
    std::filesystem::create_symlink(outside / "secret.png", root / "content" / "out.png");
    // A relative link is resolved from the folder it lies in, so two steps up from content lead to
    // the home and from there to the private folder.
    std::filesystem::create_symlink("../../private/secret.png", root / "content" / "relative-out.png");
    // Here a folder is the link and the file behind it is an ordinary one, so looking at just the
    // last part of the path would not show that it leads outside.
    std::filesystem::create_symlink(outside, root / "content" / "folder-out");
    std::filesystem::create_symlink("inside.png", root / "content" / "in.png");
    std::filesystem::create_symlink(root / "content", root / "content-again");
    // The bundle's own folder may be reached through a link: what counts is where its files are.
    std::filesystem::create_symlink(root, home.path() / "bundle-link");
    // The service gets its root through a link. Comparing resolved file paths with a root that is
    // not resolved would turn away the bundle's own files.
    BundledContentService service(home.path() / "bundle-link");
    struct Case {
        const char* path;
        const char* body;
    };
    // A null body marks a path that must answer 404.
    const Case cases[] = {
        { "content/inside.png", "inside" },
        { "content/in.png", "inside" },
        { "content-again/inside.png", "inside" },
        { "content/out.png", nullptr },
        { "content/relative-out.png", nullptr },
        { "content/folder-out/secret.png", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = service.answer(net::Request::get(service.fileUrl(c.path)));
        if (c.body) {
            EXPECT_EQ(200, answer.statusCode);
            EXPECT_EQ(c.body, answer.body);
        } else {
            EXPECT_EQ(404, answer.statusCode);
            // The word is in the file's content and in its name, so a refusal may give away
            // neither.
            EXPECT_EQ(std::string::npos, answer.body.find("secret"));
        }
    }
}

// Rows and cells are given a GIF's small copy with its own size, and the GIF itself is what goes onto a canvas; a
// GIF without a small copy stands in for it.
TEST(BundledGifRenditionsTest, RowsGetTheSmallCopyAndTheCanvasTheGifItself)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "content" / "catalogue");
    std::filesystem::create_directories(root / "content" / "gifs");
    // The files hold just the signature of a GIF, so the sizes in the answers have to come from
    // the index and not from decoding.
    for (const char* file : { "cat.gif", "cat_thumb.gif", "dog.gif" })
        std::ofstream(root / "content" / "gifs" / file) << "GIF89a";
    auto gif = [](const char* id, const char* file, int side) {
        return Json { { "id", id }, { "name", id }, { "category", "Trending" }, { "tags", { "animal" } },
            { "file", std::string("content/gifs/") + file }, { "width", side }, { "height", side } };
    };
    // The cat has a small copy with a size of its own, 294 against 656. The dog has no thumbnail
    // members, so its own file and its 128 are expected in both places.
    Json cat = gif("cat", "cat.gif", 656);
    cat["thumbnail"] = "content/gifs/cat_thumb.gif";
    cat["thumbnail_width"] = 294;
    cat["thumbnail_height"] = 294;
    Json index { { "version", 1 }, { "kinds", { { "gifs", { cat, gif("dog", "dog.gif", 128) } } } },
        { "categories", { { "gifs", { { { "name", "Trending" }, { "tag", "trending" } } } } } } };
    std::ofstream(root / "content" / "catalogue" / "index.json") << index.dump();
    BundledContentService service(root);
    auto answer = [&](const std::string& path) {
        auto body = service.answer(net::Request::get(std::string(services::kBundledServiceUrl) + path)).body;
        return base::parseJson(body).value_or(Json());
    };
    auto giphy = answer("/v1/gifs/search?q=animal")["data"];
    auto tenor = answer("/v1/search?q=animal")["results"];
    // The sizes are asserted because the loop below takes records by position. Both items match
    // "animal" through the same tag, so they are expected in index order: cat, then dog.
    ASSERT_EQ(2u, giphy.size());
    ASSERT_EQ(2u, tenor.size());
    struct Case {
        const char* id;
        const char* shown;
        int shownSide;
        const char* placed;
    };
    const Case cases[] = {
        { "cat", "content/gifs/cat_thumb.gif", 294, "content/gifs/cat.gif" },
        { "dog", "content/gifs/dog.gif", 128, "content/gifs/dog.gif" },
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        SCOPED_TRACE(c.id);
        // The records go through the clients' own parsers, so this also checks that the service
        // writes the members those parsers read.
        auto first = services::LMGiphyObject::initWithJSON(giphy[index]);
        ASSERT_TRUE(first && first->thumbURL && first->url);
        EXPECT_EQ(service.fileUrl(c.shown), first->thumbURL->absoluteString());
        EXPECT_EQ(service.fileUrl(c.placed), first->url->absoluteString());
        EXPECT_EQ(giphy[index]["images"]["fixed_height"]["width"], c.shownSide);
        auto second = services::LMTenorObject::initWithJSON(tenor[index]);
        ASSERT_TRUE(second && second->thumbGIFUrl && second->gifUrl);
        EXPECT_EQ(service.fileUrl(c.shown), second->thumbGIFUrl->absoluteString());
        EXPECT_EQ(service.fileUrl(c.placed), second->gifUrl->absoluteString());
        EXPECT_EQ(c.shownSide, second->width);
    }
}

} // namespace

// Orders a hand-made list by how well each item matches. For "cat", three items have the word in
// their name and lion has it as a tag. Catapult and catalogue have a word that merely begins with
// it, and the last two match through their group or category alone. The function ranks without
// filtering: whatever it is given comes back, even items that lack one of the words.
TEST(BundledContentRankingTest, OwnNameWordsComeFirstThenTagsThenWordStartsThenTheGroup)
{
    auto item = [](std::string id, std::string name, std::vector<std::string> tags, std::string category = "Faces",
                    std::string group = {}) {
        services::BundledItem made;
        made.id = std::move(id);
        made.name = std::move(name);
        made.tags = std::move(tags);
        made.category = std::move(category);
        made.group = std::move(group);
        return made;
    };
    // In index order, as the catalogue's search finds them.
    const std::vector<services::BundledItem> items {
        item("poo", "pile of poo", { "stinky" }, "Faces", "Cats & Costumes"),
        item("lion", "lion", { "wild", "cat" }),
        item("catapult", "catapult", { "siege" }),
        item("grinning", "Grinning Cat", { "smile" }, "Faces", "Cats & Costumes"),
        item("category", "bow", { "ribbon" }, "Cats"),
        item("black", "black cat", { "unlucky" }),
        item("catalogue", "book", { "catalogue" }),
        item("cat", "cat", { "kitty", "black" }),
    };
    struct Case {
        const char* text;
        std::vector<std::string> ids;
    };
    // For "black cat", the black cat has both words in its name and comes first. The item "cat"
    // has one in its name and one as a tag and comes second. The others lack "black", so they tie
    // on their weakest word and are ordered by how well they match "cat". The words "the" and
    // "png" do not count, so that text leaves the order as found.
    const Case cases[] = {
        // Ties keep index order; case is ignored.
        { "cat", { "grinning", "black", "cat", "lion", "catapult", "catalogue", "poo", "category" } },
        { "CAT", { "grinning", "black", "cat", "lion", "catapult", "catalogue", "poo", "category" } },
        // An item ranks by its weakest word, then by all of them.
        { "black cat", { "black", "cat", "grinning", "lion", "catapult", "catalogue", "poo", "category" } },
        // No words: the order found.
        { "", { "poo", "lion", "catapult", "grinning", "category", "black", "catalogue", "cat" } },
        { "the png", { "poo", "lion", "catapult", "grinning", "category", "black", "catalogue", "cat" } },
    };
    std::vector<const services::BundledItem*> found;
    // The loop takes references because the pointers must lead to the elements of items; a copy
    // per turn would be gone after it.
    for (const auto& listed : items)
        found.push_back(&listed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> ids;
        for (const auto* ranked : BundledContentService::rankedByMatch(found, c.text))
            ids.push_back(ranked->id);
        EXPECT_EQ(c.ids, ids);
    }
}

// The sticker, background, GIF and stock searches all answer best matches first: "cat" shows cats before the
// faces of the "Cats & Costumes" page.
TEST_F(BundledContentServiceTest, EverySearchOfPicturesAnswersBestMatchesFirst)
{
    const auto& content = BundledContentService::shared();
    auto names = [&](const std::string& path, const std::vector<std::string>& list, const char* name) {
        auto answer
            = base::parseJson(content.answer(net::Request::get(std::string(services::kBundledServiceUrl) + path)).body);
        std::vector<std::string> found;
        // The keys are followed one by one into the answer; with no keys the answer itself must be
        // the array. A missing member leaves a null pointer, which the check below reports, and
        // the names then come back empty.
        const Json* records = answer ? &*answer : nullptr;
        for (const auto& key : list)
            records = records ? base::member(*records, key) : nullptr;
        EXPECT_TRUE(records && records->is_array()) << path;
        for (const auto& record : records && records->is_array() ? *records : Json::array())
            found.push_back(base::stringOr(record, name, ""));
        return found;
    };
    // The web sticker search answers each picture once; a sticker listed under two categories has one name.
    auto expected = [&](BundledKind kind, std::size_t limit, bool eachPictureOnce) {
        std::vector<std::string> found;
        // The expected list uses the same ranking function as the service, so this part shows that
        // each search applies it. What the ranking itself does is checked on fixed data above and
        // on the cat stickers below.
        for (const auto* item : BundledContentService::rankedByMatch(catalogue().search(kind, "cat"), "cat")) {
            // Photo records are compared by id, the other kinds by name, matching the member named
            // in each case.
            auto name = kind == BundledKind::Photos ? item->id : item->name;
            // Repeated names are skipped before the limit is looked at, so they take up no place
            // in the list.
            if (eachPictureOnce && std::ranges::find(found, name) != found.end())
                continue;
            if (found.size() < limit)
                found.push_back(name);
        }
        return found;
    };
    struct Case {
        std::string path;
        std::vector<std::string> list;
        const char* name;
        BundledKind kind;
        std::size_t limit;
        bool eachPictureOnce { false };
    };
    // SIZE_MAX stands for an answer that is not cut short. The others are held to 100 records,
    // either by the query or by the service.
    const Case cases[] = {
        { "/apiv2/lumettoAsset/search/cat", {}, "name", BundledKind::Stickers, SIZE_MAX },
        { "/apiv2/lumettoAsset/search/cat?type=Background", {}, "name", BundledKind::Backgrounds, SIZE_MAX },
        { "/google/search?term=cat", { "items" }, "title", BundledKind::Stickers, 100, true },
        { "/v1/gifs/search?q=cat&limit=100", { "data" }, "title", BundledKind::Gifs, 100 },
        { "/v1/search?q=cat&limit=100", { "results" }, "title", BundledKind::Gifs, 100 },
        { "/pixabay/search?q=cat", { "hits" }, "id", BundledKind::Photos, 100 },
        { "/search/photos?query=cat&per_page=100", { "results" }, "id", BundledKind::Photos, 100 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto found = names(c.path, c.list, c.name);
        EXPECT_FALSE(found.empty());
        EXPECT_EQ(expected(c.kind, c.limit, c.eachPictureOnce), found);
    }

    auto stickers = names("/apiv2/lumettoAsset/search/cat", {}, "name");
    ASSERT_FALSE(stickers.empty());
    auto isCat = [](const std::string& name) {
        // Whole words are compared, so "Grinning Cat" counts as a cat and "catapult" does not.
        auto words = services::BundledCatalogue::wordsOf(name);
        return std::ranges::find(words, "cat") != words.end();
    };
    EXPECT_TRUE(isCat(stickers.front())) << stickers.front();
    auto poo = std::ranges::find(stickers, "pile of poo");
    // Searching from the back finds the last cat. The base of a reverse iterator points one past
    // its element: with the last cat at position 4 it gives 5, so the other sticker has to be at
    // position 6 or later.
    auto lastCat = std::ranges::find_if(stickers.rbegin(), stickers.rend(), isCat);
    // Asserted first, because the end iterator would pass the comparison below without the sticker
    // being there.
    ASSERT_NE(poo, stickers.end());
    EXPECT_LT(lastCat.base() - stickers.begin(), poo - stickers.begin());
}
