// The older template browser against the fake web service: what it asks for at start, the blank design cell,
// and suggestions that wait for a pause in typing and drop answers that no longer fit the text.
#include "catalogues/screens/LMTemplatesOldVC.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"
#include "tests/support/ViewById.h"

namespace services_testing {
namespace {

    using testing_support::FakeRoute;
    using testing_support::viewById;
    // Ends with a slash so a tag can be appended as it is; askedTags() cuts exactly this length
    // off a request path to get the tag back.
    constexpr const char* kOldTagPath = "/apiv2/projectTag/query/";

    // `count` templates of 300 x 400 and the tags "<word>1", "<word>2".
    std::string answer(const std::string& word, int count)
    {
        // The thumbnail size matters to the tests: 300 x 400 is what the blank cell is expected to
        // take on when a design item or prepared list brings templates.
        auto projects = base::Json::array();
        for (int i = 0; i < count; ++i) {
            auto name = word + "-" + std::to_string(i);
            projects.push_back({ { "imageName", name }, { "src", "http://127.0.0.1:9/" + name },
                { "thumbnail", "http://127.0.0.1:9/" + name + ".png" }, { "thumbnailWidth", 300 },
                { "thumbnailHeight", 400 } });
        }
        return base::Json { { "projects", projects }, { "tags", { word + "1", word + "2" } } }.dump();
    }

    // The tests share one pattern: set up answers by tag, push a screen, wait for its grid or
    // suggestions, then read what was asked and what is listed. The helpers read through view
    // identifiers and data sources, so they see what the user would be shown.
    class TemplatesOldTest : public OnlineScreensTest {
    protected:
        // The scene has to be registered before make() can instantiate it by name from the
        // "Template" storyboard.
        TemplatesOldTest() { LMTemplatesOldVC::registerScene(); }

        // A held answer goes out once the test releases it.
        void answerTag(const std::string& tag, int count, bool held = false)
        {
            // The tag is part of the path, so each tag has its own answer. Tags are set up in
            // lower case because the screen asks for "cats" when given "Cats".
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
            // Keeps the order and repeats of the recorded requests, so comparing the whole vector
            // also catches a request too many. A path ending in "query/cats" gives "cats".
            std::vector<std::string> tags;
            for (auto& request : service.requestsTo("GET", kOldTagPath, true))
                tags.push_back(request.path.substr(std::string(kOldTagPath).size()));
            return tags;
        }
        static ui::CollectionView& grid(LMTemplatesOldVC& screen)
        {
            return viewById<ui::CollectionView>(screen, "mCollectionView");
        }
        static size_t items(LMTemplatesOldVC& screen) { return grid(screen).numberOfItems(0); }
        // The grid starts with the blank-canvas cell.
        static bool startsWithBlank(LMTemplatesOldVC& screen)
        {
            // The count is checked first so that an empty grid returns false instead of being
            // asked for a cell it does not have.
            auto& templates = grid(screen);
            return templates.numberOfItems(0) > 0
                && templates.dataSource()->cellForItem(templates, { 0, 0 })->accessibilityIdentifier() == "blankCell";
        }
        // The tag suggestions the search panel lists.
        static std::vector<std::string> tagsShown(LMTemplatesOldVC& screen)
        {
            // Builds each row through the data source, so the result does not depend on which rows
            // have been laid out on screen.
            auto& list = viewById<ui::TableView>(screen, "tblSearchResult");
            std::vector<std::string> tags;
            for (size_t i = 0; i < list.numberOfRows(0); ++i)
                tags.push_back(list.dataSource()->cellForRow(list, { 0, i })->textLabel().text());
            return tags;
        }
    };

    // Each case pushes a fresh screen with different inputs and checks the request, the label, the
    // grid and the blank cell. The blank cell adds one to the item count: 6 posters give 7 items,
    // and 4 prepared templates give 5.
    TEST_F(TemplatesOldTest, StartAsksByWhatTheScreenWasGiven)
    {
        answerTag("featured", 3);
        answerTag("poster", 6);
        answerTag("flyer", 0);
        answerTag("cats", 2);
        // The poster's own size is 1200 x 1800, but its templates have 300 x 400 thumbnails and
        // the blank cell is expected to follow those. The flyer has no templates, so its blank
        // cell falls back to the item's 800 x 600.
        base::Json poster { { "item", { { "Name", "Poster" }, { "Width", 1200 }, { "Height", 1800 } } } };
        base::Json flyer { { "item", { { "Name", "Flyer" }, { "Width", 800 }, { "Height", 600 } } } };
        struct Case {
            const char* name;
            std::function<void(LMTemplatesOldVC::Inputs&)> inputs;
            std::vector<std::string> asked;
            std::string tag;
            size_t items;
            bool blank;
            gfx::Size blankSize;
            bool noResults;
        };
        // Takes just the "projects" array of an ordinary answer, the form in which the list parser
        // expects templates. The result is dereferenced at once, so the array has to be one it
        // accepts.
        shell::LMTemplateList prepared
            = *shell::LMTemplateList::initWithJSON(&base::parseJson(answer("prepared", 4))->at("projects"));
        // Label text keeps the capitals of the input while the requested tag is lower case. The
        // prepared list expects no request at all and an empty label, although a category tag is
        // passed along with it.
        const Case cases[] = {
            { "nothing", [](LMTemplatesOldVC::Inputs&) {}, { "featured" }, "featured", 3, false, {}, false },
            { "design item", [&](LMTemplatesOldVC::Inputs& s) { s.designItemInfo = poster; }, { "poster" }, "Poster", 7,
                true, { 300, 400 }, false },
            { "design item without templates", [&](LMTemplatesOldVC::Inputs& s) { s.designItemInfo = flyer; },
                { "flyer" }, "Flyer", 1, true, { 800, 600 }, false },
            { "prepared list",
                [&](LMTemplatesOldVC::Inputs& s) {
                    s.templateCategoryDetails = prepared;
                    s.templateCategoryTag = "prepared";
                },
                {}, "", 5, true, { 300, 400 }, false },
            { "search word", [](LMTemplatesOldVC::Inputs& s) { s.templateSearchWord = "Cats"; }, { "cats" }, "Cats", 2,
                false, {}, false },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The service and its routes are shared by the cases, so requests of the case before
            // must be forgotten or askedTags() would report them too.
            service.clearRequests();
            auto screen = make();
            LMTemplatesOldVC::Inputs inputs;
            c.inputs(inputs);
            // Inputs go in before the push, since the screen picks its first request from them
            // when it starts.
            screen->applyInputs(inputs);
            push(screen);
            // The prepared list asks for nothing, so there is no answer to wait for; its items are
            // checked after the drain like the others.
            if (!c.asked.empty()) {
                ASSERT_TRUE(waitFor([&] { return items(*screen) > 0; }));
            }
            // Whatever else it asks has arrived and been answered.
            drain();
            EXPECT_EQ(askedTags(), c.asked);
            EXPECT_EQ(viewById<ui::Label>(*screen, "lblTag").text(), c.tag);
            EXPECT_EQ(items(*screen), c.items);
            EXPECT_EQ(startsWithBlank(*screen), c.blank);
            // Without a blank cell, index 0 is an ordinary template, and its size is not what this
            // case is about.
            if (c.blank) {
                auto& templates = grid(*screen);
                EXPECT_EQ(screen->collectionViewSizeForItem(templates, templates.collectionViewLayout(), { 0, 0 }),
                    c.blankSize);
            }
            // No case expects the empty notice. Even the flyer, whose answer holds no templates,
            // still has its blank cell to show.
            EXPECT_EQ(!viewById(*screen, "viewNoResults").isHidden(), c.noResults);
            navigation->popToRootViewController(false);
        }
    }

    // Selecting index 0 is handed straight to the screen, so the test first waits until that index
    // really is the blank cell. One opening is expected, in design mode rather than with a
    // template.
    TEST_F(TemplatesOldTest, BlankCellOpensADesignCanvasOfItsSize)
    {
        answerTag("poster", 6);
        auto screen = make();
        LMTemplatesOldVC::Inputs inputs;
        inputs.designItemInfo = base::Json { { "key", "poster" },
            { "item", { { "Name", "Poster" }, { "Width", 1200 }, { "Height", 1800 } } } };
        screen->applyInputs(inputs);
        push(screen);
        ASSERT_TRUE(waitFor([&] { return startsWithBlank(*screen); }));
        screen->collectionViewDidSelectItem(grid(*screen), { 0, 0 });
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].what, "editor");
        EXPECT_EQ(opened[0].mode, int(shell::LM_MODE::_DESIGN));
    }

    TEST_F(TemplatesOldTest, SuggestionsWaitForAPauseAndDropAnswersToOlderText)
    {
        // "cat" gets no answer of its own, because it is typed over before the pause ends and must
        // not be asked for.
        answerTag("featured", 1);
        answerTag("ca", 0);
        answerTag("cats", 0);
        auto screen = make();
        push(screen);
        ASSERT_TRUE(waitFor([&] { return items(*screen) > 0; }));
        // The featured list may still ask for its next page: that reaches the service before the count starts.
        drain();
        service.clearRequests();
        auto& bar = viewById<ui::SearchBar>(*screen, "mSearchBar");
        // The bar is filled before the screen is told, as with real typing, because the request is
        // made later from the text the bar holds by then.
        auto type = [&](const std::string& text) {
            bar.setText(text);
            screen->searchBarTextDidChange(bar, text);
        };
        // Quick typing sends one request, for the text in the bar after the pause.
        type("ca");
        type("cat");
        type("Cats");
        // The pause is longer than 0.1 s and over by 0.4 s after the last letter, so the two steps
        // fall on either side of it.
        host->advance(0.1);
        EXPECT_TRUE(askedTags().empty()) << "still typing";
        host->advance(0.3);
        ASSERT_TRUE(waitFor([&] { return !tagsShown(*screen).empty(); }));
        EXPECT_EQ(askedTags(), std::vector<std::string> { "cats" });
        // The "cats" answer holds no templates but still carries two tags, which shows that
        // suggestions come from the tags alone.
        EXPECT_EQ(tagsShown(*screen), (std::vector<std::string> { "cats1", "cats2" }));
        // One letter asks nothing and empties the suggestions.
        type("c");
        EXPECT_TRUE(tagsShown(*screen).empty());
        // Time passes beyond the pause so that a request wrongly scheduled for the single letter
        // would show up in the list below.
        host->advance(0.3);
        drain();
        EXPECT_EQ(askedTags(), std::vector<std::string> { "cats" });

        // An answer that arrives after the text changed is dropped.
        holdPatiently();
        answerTag("dogs", 0, true);
        type("dogs");
        host->advance(0.3);
        // The request must have reached the service before the text changes. Otherwise the new
        // text would merely replace a pending search, and no late answer would exist to be
        // dropped.
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        type("d");
        service.releaseRequestsHeldNow();
        drain();
        EXPECT_EQ(askedTags(), (std::vector<std::string> { "cats", "dogs" }));
        EXPECT_TRUE(tagsShown(*screen).empty());
    }

    // The three answers hold 1, 5 and 2 templates, so the item count alone tells which of them the
    // grid shows. "slow" is held until "fast" has been shown, and then released.
    TEST_F(TemplatesOldTest, OnlyTheLatestTemplateQueryIsShown)
    {
        answerTag("featured", 1);
        answerTag("slow", 5, true);
        answerTag("fast", 2);
        holdPatiently();
        auto screen = make();
        push(screen);
        ASSERT_TRUE(waitFor([&] { return items(*screen) > 0; }));
        screen->runTemplateSearch("slow");
        // Makes sure "slow" is really under way before "fast" is asked, which fixes the order of
        // the two queries.
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        screen->runTemplateSearch("fast");
        ASSERT_TRUE(waitFor([&] { return items(*screen) == 2; }));
        // The slower, older answer comes last.
        service.releaseRequestsHeldNow();
        drain();
        EXPECT_EQ(items(*screen), 2u) << "the slower, older answer is dropped";
    }

} // namespace
} // namespace services_testing
