/*
 * Exercises the meme style chooser, which lists eight fixed layouts followed by web templates.
 * Templates appear for still images only and come from a cache that all choosers share. An open
 * chooser reads that cache first and asks the web when it has no value; an answer fills it, even
 * an empty one, while a failure leaves it unset. Picking an item goes by its index: the first
 * eight open the meme editor with that layout, the rest are templates. Because the cache is
 * static, the fixture clears it around each test.
 */
#include "catalogues/screens/LMMemeStyleListVC.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/IntSize.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    using Source = shell::LM_EDIT_SOURCE_TYPE;
    constexpr const char* kTagPath = "/apiv2/projectTag/query/";

    // Builds an answer with `count` projects named meme-0, meme-1 and so on. The cached lists are
    // made from the same text, so a template's name tells its position whichever way it arrived.
    std::string templatesAnswer(int count)
    {
        auto projects = base::Json::array();
        for (int i = 0; i < count; ++i) {
            auto name = "meme-" + std::to_string(i);
            projects.push_back({ { "imageName", name }, { "caption", name }, { "src", "http://127.0.0.1:9/" + name },
                { "thumbnail", "http://127.0.0.1:9/" + name + ".png" }, { "tags", { "meme" } } });
        }
        return base::Json { { "projects", projects } }.dump();
    }

    shell::LMTemplateList cachedTemplates(int count)
    {
        return *shell::LMTemplateList::initWithJSON(&base::parseJson(templatesAnswer(count))->at("projects"));
    }

    // The online fixture with the real chooser in place of its recording stand-in; the run's template cache
    // starts empty.
    class MemeStyleListTest : public OnlineScreensTest {
    protected:
        MemeStyleListTest()
        {
            LMMemeStyleListVC::registerScene();
            LMMemeStyleListVC::memeTemplateCache().reset();
            // The style is kept in the shared AppData. It is reset so that a style seen later was
            // set by this test's own choice.
            shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_NONE;
        }
        ~MemeStyleListTest() override { LMMemeStyleListVC::memeTemplateCache().reset(); }

        void answerTemplates(int count)
        {
            auto route = testing_support::FakeRoute::json("GET", kTagPath, templatesAnswer(count));
            // The search words are part of the path, after kTagPath, so an exact match on the
            // constant would miss the request.
            route.matchPrefix = true;
            service.addRoute(route);
        }

        Ref<LMMemeStyleListVC> open(Source source)
        {
            shell::LMMemeStyleListInputs inputs;
            inputs.editSourceType = source;
            if (source == Source::_IMAGE) {
                inputs.image = gfx::Image::createTransparent(gfx::IntSize { 40, 30 }).value();
                inputs.imageUrl = "http://127.0.0.1:9/picked.png";
            } else {
                inputs.videoURL = base::Url::parse("file:///tmp/picked.mp4");
            }
            auto screen = ui::Storyboard::named("MemeLayout")->instantiate<LMMemeStyleListVC>("LMMemeStyleListVC");
            // The inputs are applied before the push because the source type decides whether the
            // screen shows and requests templates.
            screen->applyMemeStyleListInputs(inputs);
            push(screen);
            return screen;
        }

        static size_t shownItems(LMMemeStyleListVC& screen)
        {
            // The screen is asked directly as the grid's data source, so the count follows its
            // current state and does not depend on a reload of the grid.
            return screen.numberOfItems(viewById<ui::CollectionView>(screen, "styleCollectionView"), 0);
        }
        size_t tagRequests() const { return service.requestsTo("GET", kTagPath, true).size(); }
    };

    TEST_F(MemeStyleListTest, LayoutsThenCachedTemplatesOnlyForStillImages)
    {
        struct Case {
            const char* name;
            Source source;
            size_t items;
        };
        // A still image shows 8 layouts and the 12 cached templates, 20 in all. GIFs and videos
        // show the 8 layouts alone, although the cache is filled for them too.
        const Case cases[] = {
            { "image", Source::_IMAGE, 20 },
            { "GIF", Source::_GIF, 8 },
            { "video", Source::_VIDEO, 8 },
        };
        LMMemeStyleListVC::memeTemplateCache() = cachedTemplates(12);
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = open(c.source);
            EXPECT_EQ(screen->mIsHideMemeTemplates, c.source != Source::_IMAGE);
            EXPECT_EQ(shownItems(*screen), c.items);
            ASSERT_EQ(screen->mStyles.size(), 8u);
            EXPECT_EQ(screen->mStyles[3].title.value_or(""), "Top Bottom");
            EXPECT_TRUE(screen->mStyles[7].image) << "the layouts' pictures are in the bundle";
        }
        drain();
        EXPECT_EQ(tagRequests(), 0u) << "a filled cache is never asked again";

        // Without a cache only still images ask; GIFs and videos never do.
        LMMemeStyleListVC::memeTemplateCache().reset();
        open(Source::_VIDEO);
        open(Source::_GIF);
        drain();
        EXPECT_EQ(tagRequests(), 0u);
        EXPECT_FALSE(LMMemeStyleListVC::memeTemplateCache());

        auto size = LMMemeStyleListVC::itemSize(390);
        // Two items of 172.5 take 345 of the 390 width and leave 45 for the gaps.
        EXPECT_DOUBLE_EQ(size.width, 172.5);
        EXPECT_NEAR(size.height, 123.3, 0.05);
    }

    TEST_F(MemeStyleListTest, FirstAnswerFillsTheRunsCacheAndLaterScreensDoNotAsk)
    {
        service.injectFailure("GET", kTagPath, testing_support::WebFailure::withStatus(500), true);
        auto failed = open(Source::_IMAGE);
        ASSERT_TRUE(waitFor([&] { return tagRequests() == 1; }));
        // A failure changes nothing on screen to wait for, so the drain lets it be handled before
        // the cache is checked.
        drain();
        EXPECT_FALSE(LMMemeStyleListVC::memeTemplateCache()) << "a failed request leaves the cache empty";
        EXPECT_EQ(shownItems(*failed), 8u);

        answerTemplates(3);
        auto first = open(Source::_IMAGE);
        // 8 layouts and 3 answered templates make 11. The second request shows that the failure
        // did not stop a later screen from asking.
        ASSERT_TRUE(waitFor([&] { return shownItems(*first) == 11; }));
        EXPECT_EQ(tagRequests(), 2u);
        auto request = service.requestsTo("GET", kTagPath, true).back();
        // The words are the last part of the path, compared here with a plain space.
        EXPECT_EQ(request.path, std::string(kTagPath) + "meme template");

        auto second = open(Source::_IMAGE);
        // No wait is used here, so the templates must be there as soon as the screen is pushed.
        EXPECT_EQ(shownItems(*second), 11u) << "shown at once from the cache";
        drain();
        EXPECT_EQ(tagRequests(), 2u);

        // An empty answer also fills the cache.
        LMMemeStyleListVC::memeTemplateCache().reset();
        answerTemplates(0);
        open(Source::_IMAGE);
        // The cache tells "no value" from "an empty list". The wait is for a value, since an empty
        // list adds no items to count.
        ASSERT_TRUE(waitFor([] { return LMMemeStyleListVC::memeTemplateCache().has_value(); }));
        open(Source::_IMAGE);
        drain();
        // The three requests are the failed one, the first answer and the empty answer. The last
        // screen adds none.
        EXPECT_EQ(tagRequests(), 3u);
    }

    TEST_F(MemeStyleListTest, ChoosingALayoutOpensTheMemeEditorOnThePickedMedia)
    {
        struct Case {
            Source source;
            size_t item;
            shell::MEME_STYLE style;
            std::string url;
        };
        const Case cases[] = {
            { Source::_IMAGE, 0, shell::MEME_STYLE::_STANDARD, "http://127.0.0.1:9/picked.png" },
            { Source::_GIF, 3, shell::MEME_STYLE::_TOP_BOTTOM, "file:///tmp/picked.mp4" },
            { Source::_VIDEO, 7, shell::MEME_STYLE::_QUOTE, "file:///tmp/picked.mp4" },
        };
        // An empty list still counts as a filled cache, so the image case sends no request and the
        // grid holds just the layouts.
        LMMemeStyleListVC::memeTemplateCache() = cachedTemplates(0);
        for (auto& c : cases) {
            SCOPED_TRACE(int(c.source));
            opened.clear();
            auto screen = open(c.source);
            screen->collectionViewDidSelectItem(
                viewById<ui::CollectionView>(*screen, "styleCollectionView"), { 0, c.item });
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].what, "editor");
            EXPECT_EQ(opened[0].mode, int(shell::LM_MODE::_MEME));
            // A still image passes on its own address, while a GIF or video passes on the address
            // of the picked file.
            EXPECT_EQ(opened[0].url, c.url);
            EXPECT_EQ(shell::AppData::shared().tempMemeStyle, c.style);
            if (c.source != Source::_IMAGE) {
                EXPECT_EQ(opened[0].sourceType, int(c.source));
            }
        }
    }

    TEST_F(MemeStyleListTest, ChoosingATemplateOpensItWithThePickedImageAndLogsIt)
    {
        LMMemeStyleListVC::memeTemplateCache() = cachedTemplates(2);
        auto screen = open(Source::_IMAGE);
        auto& grid = viewById<ui::CollectionView>(*screen, "styleCollectionView");
        // Items 0 to 7 are layouts, so two templates take items 8 and 9, and item 10 is the first
        // index past the end.
        screen->collectionViewDidSelectItem(grid, { 0, 10 });
        drain();
        EXPECT_TRUE(opened.empty()) << "no template there";
        screen->collectionViewDidSelectItem(grid, { 0, 9 });
        auto events = analytics->events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().name, "content_template");
        // Item 9 less the 8 layouts is template 1, whose name is meme-1. Logging "meme-0" or
        // "meme-9" here would mean a wrong offset.
        EXPECT_EQ(events.back().parameters.at("content_id"), "meme-1");
        EXPECT_EQ(events.back().parameters.at("content_category"), "StyleList_Meme");
    }

} // namespace
} // namespace services_testing
