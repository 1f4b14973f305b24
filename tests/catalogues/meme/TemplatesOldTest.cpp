// The older template browser against the fake web service: what it asks for at start, the blank design cell,
// and suggestions that wait for a pause in typing and drop answers that no longer fit the text.
#include "catalogues/screens/LMTemplatesOldVC.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"

namespace services_testing {
namespace {

    using testing_support::FakeRoute;
    constexpr const char* kOldTagPath = "/apiv2/projectTag/query/";

    // `count` templates of 300 x 400 and the tags "<word>1", "<word>2".
    std::string answer(const std::string& word, int count)
    {
        auto projects = base::Json::array();
        for (int i = 0; i < count; ++i) {
            auto name = word + "-" + std::to_string(i);
            projects.push_back({ { "imageName", name }, { "src", "http://127.0.0.1:9/" + name },
                { "thumbnail", "http://127.0.0.1:9/" + name + ".png" }, { "thumbnailWidth", 300 },
                { "thumbnailHeight", 400 } });
        }
        return base::Json { { "projects", projects }, { "tags", { word + "1", word + "2" } } }.dump();
    }

    class TemplatesOldTest : public OnlineScreensTest {
    protected:
        TemplatesOldTest() { LMTemplatesOldVC::registerScene(); }

        // A held answer goes out once the test releases it.
        void answerTag(const std::string& tag, int count, bool held = false)
        {
            auto route = FakeRoute::json("GET", kOldTagPath + tag, answer(tag, count));
            if (held)
                route.failure = FakeRoute::Failure::HoldUntilReleased;
            service.addRoute(route);
        }
        Ref<LMTemplatesOldVC> make()
        {
            return ui::Storyboard::named("Template")->instantiate<LMTemplatesOldVC>("LMTemplatesOldVC");
        }
        std::vector<std::string> askedTags() const
        {
            std::vector<std::string> tags;
            for (auto& request : service.requestsTo("GET", kOldTagPath, true))
                tags.push_back(request.path.substr(std::string(kOldTagPath).size()));
            return tags;
        }
        static size_t items(LMTemplatesOldVC& screen)
        {
            return screen.numberOfItems(*screen.mCollectionView.lock(), 0);
        }
    };

    TEST_F(TemplatesOldTest, StartAsksByWhatTheScreenWasGiven)
    {
        answerTag("featured", 3);
        answerTag("poster", 6);
        answerTag("flyer", 0);
        answerTag("cats", 2);
        base::Json poster { { "item", { { "Name", "Poster" }, { "Width", 1200 }, { "Height", 1800 } } } };
        base::Json flyer { { "item", { { "Name", "Flyer" }, { "Width", 800 }, { "Height", 600 } } } };
        struct Case {
            const char* name;
            std::function<void(LMTemplatesOldVC&)> inputs;
            std::vector<std::string> asked;
            std::string tag;
            size_t items;
            bool blank;
            gfx::Size blankSize;
            bool noResults;
        };
        shell::LMTemplateList prepared
            = *shell::LMTemplateList::initWithJSON(&base::parseJson(answer("prepared", 4))->at("projects"));
        const Case cases[] = {
            { "nothing", [](LMTemplatesOldVC&) {}, { "featured" }, "featured", 3, false, {}, false },
            { "design item", [&](LMTemplatesOldVC& s) { s.designItemInfo = poster; }, { "poster" }, "Poster", 7, true,
                { 300, 400 }, false },
            { "design item without templates", [&](LMTemplatesOldVC& s) { s.designItemInfo = flyer; }, { "flyer" },
                "Flyer", 1, true, { 800, 600 }, false },
            { "prepared list",
                [&](LMTemplatesOldVC& s) {
                    s.templateCategoryDetails = prepared;
                    s.templateCategoryTag = "prepared";
                },
                {}, "", 5, true, { 300, 400 }, false },
            { "search word", [](LMTemplatesOldVC& s) { s.templateSearchWord = "Cats"; }, { "cats" }, "Cats", 2, false,
                {}, false },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            service.clearRequests();
            auto screen = make();
            c.inputs(*screen);
            push(screen);
            if (!c.asked.empty()) {
                ASSERT_TRUE(waitFor([&] { return screen->templateList.has_value(); }));
            }
            // Whatever else it asks has arrived and been answered.
            drain();
            EXPECT_EQ(askedTags(), c.asked);
            EXPECT_EQ(screen->lblTag.lock()->text(), c.tag);
            EXPECT_EQ(items(*screen), c.items);
            EXPECT_EQ(screen->hasBlankTemplate, c.blank);
            if (c.blank) {
                EXPECT_EQ(screen->blankTemplateSize, c.blankSize);
            }
            EXPECT_EQ(!screen->viewNoResults.lock()->isHidden(), c.noResults);
            navigation->popToRootViewController(false);
        }
    }

    TEST_F(TemplatesOldTest, BlankCellOpensADesignCanvasOfItsSize)
    {
        answerTag("poster", 6);
        auto screen = make();
        screen->designItemInfo = base::Json { { "key", "poster" },
            { "item", { { "Name", "Poster" }, { "Width", 1200 }, { "Height", 1800 } } } };
        push(screen);
        ASSERT_TRUE(waitFor([&] { return screen->hasBlankTemplate; }));
        screen->collectionViewDidSelectItem(*screen->mCollectionView.lock(), { 0, 0 });
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].what, "editor");
        EXPECT_EQ(opened[0].mode, int(shell::LM_MODE::_DESIGN));
    }

    TEST_F(TemplatesOldTest, SuggestionsWaitForAPauseAndDropAnswersToOlderText)
    {
        answerTag("featured", 1);
        answerTag("ca", 0);
        answerTag("cats", 0);
        auto screen = make();
        push(screen);
        ASSERT_TRUE(waitFor([&] { return screen->templateList.has_value(); }));
        service.clearRequests();
        auto& bar = *screen->mSearchBar;
        auto type = [&](const std::string& text) {
            bar.setText(text);
            screen->searchBarTextDidChange(bar, text);
        };
        // One letter asks nothing and empties the suggestions.
        screen->tagList = { "old" };
        type("c");
        EXPECT_TRUE(screen->tagList.empty());
        // Quick typing sends one request, for the text in the bar after the pause.
        type("ca");
        type("cat");
        type("Cats");
        host->advance(0.1);
        EXPECT_TRUE(askedTags().empty()) << "still typing";
        host->advance(0.3);
        ASSERT_TRUE(waitFor([&] { return !screen->tagList.empty(); }));
        EXPECT_EQ(askedTags(), std::vector<std::string> { "cats" });
        EXPECT_EQ(screen->tagList, (std::vector<std::string> { "cats1", "cats2" }));

        // An answer that arrives after the text changed is dropped.
        holdPatiently();
        answerTag("dogs", 0, true);
        type("dogs");
        host->advance(0.3);
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        type("d");
        service.releaseRequestsHeldNow();
        drain();
        EXPECT_EQ(askedTags(), (std::vector<std::string> { "cats", "dogs" }));
        EXPECT_TRUE(screen->tagList.empty());
    }

    TEST_F(TemplatesOldTest, OnlyTheLatestTemplateQueryIsShown)
    {
        answerTag("featured", 1);
        answerTag("slow", 5, true);
        answerTag("fast", 2);
        holdPatiently();
        auto screen = make();
        push(screen);
        ASSERT_TRUE(waitFor([&] { return screen->templateList.has_value(); }));
        screen->runTemplateSearch("slow");
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        screen->runTemplateSearch("fast");
        ASSERT_TRUE(waitFor([&] { return screen->templateList->templates.size() == 2; }));
        // The slower, older answer comes last.
        service.releaseRequestsHeldNow();
        drain();
        EXPECT_EQ(screen->templateList->templates.size(), 2u) << "the slower, older answer is dropped";
    }

} // namespace
} // namespace services_testing
