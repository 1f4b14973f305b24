// The template chooser: its first content and fall-back chain, searches and suggestions, paging, the grids'
// answers and what a picked item opens.
#include <gtest/gtest.h>

#include "TemplateChooserTestSupport.h"
#include "catalogues/screens/LMTemplateCategoryCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/Image.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/LMAsset.h"
#include "tests/support/ViewById.h"

namespace catalogues_testing {
namespace {

    using testing_support::FakeRoute;
    using testing_support::WebFailure;

    // Drives the template chooser against a fake web service and checks its content, its requests
    // and its messages. A search goes from the search bar, a suggestion or the caller to the grid
    // on show, and the answer fills that grid or, during the first load, moves on to the next
    // source. Held requests let older answers arrive after newer ones, to show that those are
    // dropped. The tests call the screen's handlers directly and then wait for the state they
    // expect; where nothing should change, they drain and compare request counts. The edition and
    // the phone flag are shared app data, so changing them affects every screen.
    constexpr const char* kTagQuery = "/apiv2/projectTag/query/";
    constexpr const char* kBackgroundSearch = "/apiv2/lumettoAsset/search/";

    // Makes a route answer every address that begins with its path. The search term is the last
    // part of the path, so one route for the tag query also answers "featured".
    FakeRoute prefixed(FakeRoute route)
    {
        route.matchPrefix = true;
        return route;
    }

    // A width or height of 0 stands for a template whose size is not known; the address is the
    // same for all of them.
    shell::LMTemplate templateOfSize(double width, double height)
    {
        shell::LMTemplate item;
        item.src = "https://cdn.example/t.json";
        item.thumbnailWidth = width;
        item.thumbnailHeight = height;
        return item;
    }

    // The texts of the suggestion rows the chooser lists.
    std::vector<std::string> suggestionsShown(LMTemplatesVC& screen)
    {
        // Asks the screen for its rows instead of reading the table's visible cells, so the result
        // does not depend on the table having been laid out.
        auto& table = suggestionTableOf(screen);
        std::vector<std::string> texts;
        for (size_t row = 0; row < screen.numberOfRows(table, 0); ++row)
            texts.push_back(screen.cellForRow(table, { 0, row })->textLabel().text());
        return texts;
    }

    // A template category row's "See all" opens the chooser on the whole category, over the home.
    TEST_F(TemplateChooserTest, CategorySeeAllOpensTheChooserOnTheCategory)
    {
        // The opener is a replaceable function; it has to be set before the loop can call it.
        ASSERT_TRUE(LMTemplateCategoryCell::templateListOpener());
        shell::LMTemplateCategory category;
        // Name and tag differ only in their capital letter, which lets the test see that the
        // search bar takes the tag and the event takes the name.
        category.name = "Party";
        category.tag = "party";
        category.templateList.templates = { templateOfSize(100, 200), templateOfSize(300, 300) };
        for (bool memeMode : { false, true }) {
            SCOPED_TRACE(memeMode ? "meme mode" : "design mode");
            LMTemplateCategoryCell::templateListOpener()(*home, category, memeMode);
            // Gives the push half a second to finish before the top screen is read.
            host->advance(0.5);
            auto* chooser = dynamic_cast<LMTemplatesVC*>(navigation->topViewController());
            ASSERT_TRUE(chooser);
            EXPECT_EQ(chooser->pickMode(), memeMode ? shell::LM_MODE::_MEME : shell::LM_MODE::_DESIGN);
            // Read without waiting for an answer: the two templates come from the category that
            // was passed in.
            EXPECT_EQ(itemCount(*chooser, LM_DESIGN_SOURCE::_TEMPLATE), 2u);
            EXPECT_EQ(searchBarOf(*chooser).text(), "party");
            // A template picked from it is logged under the category's name.
            chooser->collectionViewDidSelectItem(*chooser->gridOf(LM_DESIGN_SOURCE::_TEMPLATE), { 0, 0 });
            EXPECT_EQ(lastEvent("content_template").value("content_category", ""), "Party");
            closeAll();
        }
    }

    TEST_F(TemplateChooserTest, FirstContentFallsBackFromTemplatesToBackgroundsToPixabay)
    {
        // What the service answers to the first tag query. The last four give no list at all,
        // which the chooser treats differently from a list that is empty.
        enum class Answer { Templates, Empty, EmptyAndNoBackgrounds, ErrorText, Html, Closed, Late };
        struct Case {
            const char* name;
            Answer answer;
            LM_DESIGN_SOURCE shown;
            // False when the chooser must still count itself as being in its first load. The end
            // of the loop tests this by handing it an empty list and seeing whether it moves on.
            bool initialLoadEnds;
            // The template grid's no-results message.
            bool message;
        };
        const Case cases[] = {
            { "templates", Answer::Templates, LM_DESIGN_SOURCE::_TEMPLATE, true, false },
            { "empty list", Answer::Empty, LM_DESIGN_SOURCE::_BACKGROUND, true, true },
            { "no backgrounds either", Answer::EmptyAndNoBackgrounds, LM_DESIGN_SOURCE::_PIXABAY, true, true },
            // An answer without a list only ends the HUD: the grid stays empty and the first load in force.
            { "Error", Answer::ErrorText, LM_DESIGN_SOURCE::_TEMPLATE, false, false },
            { "HTML", Answer::Html, LM_DESIGN_SOURCE::_TEMPLATE, false, false },
            { "closed connection", Answer::Closed, LM_DESIGN_SOURCE::_TEMPLATE, false, false },
            { "past the time-out", Answer::Late, LM_DESIGN_SOURCE::_TEMPLATE, false, false },
        };
        for (auto& c : cases) {
            // Puts the standard routes back, since the case before may have replaced or broken
            // them. The time-out is reset for the same reason.
            service.installWebApi();
            environment.timeoutSeconds = 5;
            switch (c.answer) {
            case Answer::Templates:
                break;
            case Answer::EmptyAndNoBackgrounds:
                // This case needs both lists empty, so it adds the empty backgrounds here and then
                // falls through to take the empty templates as well.
                service.addRoute(prefixed(FakeRoute::json("GET", kBackgroundSearch, "[]")));
                [[fallthrough]];
            case Answer::Empty:
                service.addRoute(prefixed(FakeRoute::json("GET", kTagQuery, R"({"projects":[]})")));
                break;
            case Answer::ErrorText:
                service.injectFailure("GET", kTagQuery, WebFailure::of(WebFailure::Kind::ErrorText), true);
                break;
            case Answer::Html:
                service.injectFailure("GET", kTagQuery, WebFailure::of(WebFailure::Kind::HtmlBody), true);
                break;
            case Answer::Closed:
                service.injectFailure("GET", kTagQuery, WebFailure::of(WebFailure::Kind::ClosedConnection), true);
                break;
            case Answer::Late:
                // Held until the client has given up.
                environment.timeoutSeconds = 0.3;
                service.injectFailure("GET", kTagQuery, WebFailure::of(WebFailure::Kind::Hold), true);
                break;
            }
            // The time-out chosen above takes effect only once the environment is installed, so
            // this must come before the chooser opens and sends its first query.
            installedEnvironment = services::WebServiceEnvironment::install(environment);
            service.clearRequests();
            auto screen = openChooser(std::nullopt);
            ASSERT_TRUE(service.waitUntil([&] { return service.requestsTo("GET", kTagQuery, true).size() >= 1; }))
                << c.name;
            // A finished first load can be waited for by its source and the HUD. In the other
            // cases the source stays as it was, so there is no change to wait for.
            if (c.initialLoadEnds)
                ASSERT_TRUE(waitFor([&] { return shownSource(*screen) == c.shown && !kit::ProgressHud::isVisible(); }))
                    << c.name;
            else
                drain();
            // Only the late case holds a request. Its answer is let go here, after the time-out
            // case has been set up, and must not change the grid.
            service.releaseRequestsHeldNow();
            EXPECT_TRUE(waitFor([] { return !kit::ProgressHud::isVisible(); })) << c.name;
            EXPECT_EQ(searchBarOf(*screen).text(), "featured") << c.name;
            EXPECT_EQ(shownSource(*screen), c.shown) << c.name;
            EXPECT_EQ(bool(screen->gridOf(LM_DESIGN_SOURCE::_TEMPLATE)->backgroundView()), c.message) << c.name;
            // The backgrounds are asked once whenever the templates came back empty, and not at
            // all otherwise. Pixabay below is asked only when the backgrounds were empty too.
            EXPECT_EQ(service.requestsTo("GET", std::string(kBackgroundSearch) + "featured").size(),
                c.shown == LM_DESIGN_SOURCE::_TEMPLATE ? 0u : 1u)
                << c.name;
            EXPECT_EQ(
                service.requestsTo("GET", "/pixabay/search").size(), c.shown == LM_DESIGN_SOURCE::_PIXABAY ? 1u : 0u)
                << c.name;
            // The first load is no template search: coming back to the empty template grid searches again.
            if (c.shown != LM_DESIGN_SOURCE::_TEMPLATE) {
                auto featured = std::string(kTagQuery) + "featured";
                // Counted just before the switch, so the check is for exactly one more search and
                // does not depend on how many the first load made.
                auto before = service.requestsTo("GET", featured).size();
                showSource(*screen, LM_DESIGN_SOURCE::_TEMPLATE);
                EXPECT_EQ(service.requestsTo("GET", featured).size(), before + 1) << c.name;
            }
            // While the first load is in force, an empty list of templates moves on to the backgrounds.
            auto shown = shownSource(*screen);
            screen->showTemplateList(shell::LMTemplateList {});
            EXPECT_EQ(shownSource(*screen), c.initialLoadEnds ? shown : LM_DESIGN_SOURCE::_BACKGROUND) << c.name;
            EXPECT_TRUE(waitFor([] { return !kit::ProgressHud::isVisible(); })) << c.name;
            closeAll();
        }
    }

    TEST_F(TemplateChooserTest, GridsReportCountsNaturalSizesAndTheNoResultsMessage)
    {
        auto screen = openChooser(std::nullopt);
        // The chooser's own search has to be answered first, or its answer would replace the lists
        // that the cases put in by hand.
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_TEMPLATE) > 0; }));
        auto grid = screen->gridOf(LM_DESIGN_SOURCE::_TEMPLATE);
        auto& layout = grid->collectionViewLayout();
        struct Case {
            const char* name;
            std::optional<std::vector<shell::LMTemplate>> templates;
            bool blank;
            size_t count;
            // Holds one size more than there are items, so the last index lies beyond the list and
            // must give 1 by 1 instead of failing.
            std::vector<gfx::Size> sizes;
        };
        // With a blank item, everything moves up by one: index 0 is the blank's 90 by 160, index 1
        // the first template's 480 by 640, index 2 the second's, and index 3 is past the end. A
        // template with either side at 0 gives 1 by 1.
        const Case cases[] = {
            { "no list", std::nullopt, false, 0, { { 1, 1 } } },
            { "no list, blank item", std::nullopt, true, 1, { { 90, 160 }, { 1, 1 } } },
            { "sizes", std::vector { templateOfSize(480, 640), templateOfSize(0, 300), templateOfSize(300, 0) }, false,
                3, { { 480, 640 }, { 1, 1 }, { 1, 1 }, { 1, 1 } } },
            { "blank item first", std::vector { templateOfSize(480, 640), templateOfSize(200, 100) }, true, 3,
                { { 90, 160 }, { 480, 640 }, { 200, 100 }, { 1, 1 } } },
        };
        for (auto& c : cases) {
            screen->showTemplateList(
                c.templates ? std::optional(shell::LMTemplateList { *c.templates }) : std::nullopt);
            screen->setBlankTemplateForTesting(c.blank ? std::optional(gfx::Size(90, 160)) : std::nullopt);
            // Removed before the count is asked for, so that a message set by the count would be
            // noticed.
            grid->setBackgroundView(nullptr);
            EXPECT_EQ(screen->numberOfItems(*grid, 0), c.count) << c.name;
            // The template grid's message is the answer handler's, never the count's.
            EXPECT_FALSE(grid->backgroundView()) << c.name;
            for (size_t i = 0; i < c.sizes.size(); ++i)
                EXPECT_EQ(screen->collectionViewSizeForItem(*grid, layout, { 0, i }), c.sizes[i]) << c.name << " " << i;
        }

        // Backgrounds take their thumbnail's size once it has loaded; stickers are always square.
        auto asset = [](const char* thumbnail) {
            return base::makeRef<shell::LMAsset>(
                *base::Url::parse(thumbnail), *base::Url::parse("https://cdn.example/a.png"));
        };
        auto backgrounds = screen->gridOf(LM_DESIGN_SOURCE::_BACKGROUND);
        auto stickers = screen->gridOf(LM_DESIGN_SOURCE::_STICKER);
        // For the backgrounds, unlike the templates, asking for the count sets or removes the
        // message. The count therefore has to be asked for before the message is checked, here and
        // again once the list is filled.
        EXPECT_EQ(screen->numberOfItems(*backgrounds, 0), 0u);
        EXPECT_TRUE(backgrounds->backgroundView());
        screen->showBackgroundList(
            shell::LMAssetList { { asset("https://cdn.example/1.png"), asset("https://cdn.example/2.png") } });
        auto sticker = asset("https://cdn.example/3.png");
        screen->showStickerList(shell::LMAssetList { { sticker } });
        EXPECT_EQ(screen->numberOfItems(*backgrounds, 0), 2u);
        EXPECT_FALSE(backgrounds->backgroundView());
        EXPECT_EQ(screen->numberOfItems(*stickers, 0), 1u);
        EXPECT_EQ(screen->collectionViewSizeForItem(*backgrounds, layout, { 0, 0 }), gfx::Size(1, 1));
        auto picture = gfx::Image::createTransparent({ 40, 30 }).value();
        // The picture is matched to its asset by the thumbnail's address, so the first item
        // becomes 40 by 30 while the second stays at 1 by 1.
        screen->onBackgroundThumbnailLoaded(picture, "https://cdn.example/1.png");
        EXPECT_EQ(screen->collectionViewSizeForItem(*backgrounds, layout, { 0, 0 }), gfx::Size(40, 30));
        EXPECT_EQ(screen->collectionViewSizeForItem(*backgrounds, layout, { 0, 1 }), gfx::Size(1, 1));
        // A size once known is kept.
        screen->onBackgroundThumbnailLoaded(
            gfx::Image::createTransparent({ 5, 5 }).value(), "https://cdn.example/1.png");
        EXPECT_EQ(screen->collectionViewSizeForItem(*backgrounds, layout, { 0, 0 }), gfx::Size(40, 30));
        // Even a sticker whose size is known, 50 by 20, must keep the 1 by 1 shape.
        sticker->thumbnailWidth = 50;
        sticker->thumbnailHeight = 20;
        EXPECT_EQ(screen->collectionViewSizeForItem(*stickers, layout, { 0, 0 }), gfx::Size(1, 1));

        for (bool phone : { true, false }) {
            shell::AppData::shared().iphoneFlag = phone;
            for (auto source : screen->mTools)
                EXPECT_EQ(
                    screen->collectionViewColumnCountForSection(*screen->gridOf(source), layout, 0), phone ? 2u : 4u);
        }
        // The flag is shared by the whole app, so it must not stay on the tablet value that the
        // loop ended with.
        shell::AppData::shared().iphoneFlag = true;

        std::vector<std::string> titles;
        auto& picker = testing_support::viewById<controls::WheelPickerView>(*screen, "toolPickerView");
        for (size_t i = 0; i < screen->numberOfItemsInPickerView(picker); ++i)
            titles.push_back(screen->titleForItem(picker, i).value_or(""));
        EXPECT_EQ(titles,
            (std::vector<std::string> { "Templates", "Backgrounds", "Pixabay", "Unsplash", "Tenor GIFs", "Stickers" }));
        // Turns each text into a source and back again, including sources that the picker does not
        // list, such as "Giphy GIFs". The lookup minds capitals, so "templates" finds nothing.
        for (auto raw : { "_NONE", "Templates", "Pixabay", "Unsplash", "Tenor GIFs", "Giphy GIFs", "Backgrounds",
                 "Pro Images", "Stickers" })
            EXPECT_EQ(rawValue(*designSourceFromRawValueForTesting(raw)), raw);
        EXPECT_FALSE(designSourceFromRawValueForTesting("templates"));
        EXPECT_FALSE(designSourceFromRawValueForTesting(""));
    }

    TEST_F(TemplateChooserTest, PhotoServiceCreditNamesTheEdition)
    {
        std::vector<std::string> launched;
        // Takes the place of the real launcher, so no browser starts. The address is the last
        // argument, and the empty result reports success.
        cloud::WebPage::shared().setLauncherForTesting([&](const std::vector<std::string>& argv) {
            launched.push_back(argv.back());
            return base::Expected<void>();
        });
        auto screen = openChooser("cat");
        for (auto edition : { "zovoz", "emoji" }) {
            // The edition changes while the same chooser stays open, so the address has to be put
            // together at the tap and not when the screen is made.
            shell::AppData::shared().appTarget = *shell::appTargetFromRawValue(edition);
            screen->onUnsplashLogo();
            ASSERT_FALSE(launched.empty());
            EXPECT_EQ(launched.back(),
                std::string("https://unsplash.com/?utm_source=") + edition
                    + "&utm_medium=referral&utm_campaign=api-credit");
        }
        // The launcher writes to a vector of this test, so it must be taken out before that vector
        // goes.
        cloud::WebPage::shared().setLauncherForTesting(nullptr);
    }

    TEST_F(TemplateChooserTest, SuggestionsFollowTheTextAndFailSilentlyOffline)
    {
        auto screen = openChooser("party");
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_TEMPLATE) > 0; }));
        auto& bar = searchBarOf(*screen);
        // Template searches and suggestions share the same path; only the suggestions carry
        // tagOnly=1. Counting by that item keeps the chooser's own searches out.
        auto tagRequests = [&] {
            size_t count = 0;
            for (auto& request : service.requestsTo("GET", kTagQuery, true))
                count += request.queryItem("tagOnly") == "1";
            return count;
        };
        screen->searchBarShouldBeginEditing(bar);
        EXPECT_FALSE(suggestionsOf(*screen).isHidden());
        // One character is too short to ask for suggestions. The second text has two, and is sent
        // in small letters: "Bi" asks for "bi".
        screen->searchBarTextDidChange(bar, "b");
        drain();
        EXPECT_EQ(tagRequests(), 0u);
        EXPECT_TRUE(suggestionsShown(*screen).empty());
        screen->searchBarTextDidChange(bar, "Bi");
        ASSERT_TRUE(waitFor([&] { return !suggestionsShown(*screen).empty(); }));
        EXPECT_EQ(suggestionsShown(*screen), (std::vector<std::string> { "birthday", "birthday party" }));
        EXPECT_EQ(screen->numberOfRows(suggestionTableOf(*screen), 0), 2u);
        EXPECT_EQ(service.requestsTo("GET", "/apiv2/projectTag/query/bi", false).size(), 1u);

        // An answer to an older text is dropped: the slow one comes after the fast one.
        auto slow = prefixed(FakeRoute::json("GET", "/apiv2/projectTag/query/sl", R"({"tags":["slow"]})"));
        slow.failure = FakeRoute::Failure::HoldUntilReleased;
        service.addRoute(slow);
        holdPatiently();
        screen->searchBarTextDidChange(bar, "sl");
        // The slow request must have reached the service before the next text is typed, or the two
        // answers might not come in the order this part needs.
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        // Emptied, so the fast answer shows when it has been taken in.
        screen->showTagSuggestions(base::Json::array());
        screen->searchBarTextDidChange(bar, "fa");
        ASSERT_TRUE(waitFor([&] { return !suggestionsShown(*screen).empty(); }));
        service.releaseRequestsHeldNow();
        drain();
        // Had the late answer been taken in, the list would now read "slow".
        EXPECT_EQ(suggestionsShown(*screen), (std::vector<std::string> { "birthday", "birthday party" }));

        // Offline, typing neither alerts nor asks; the suggestions stay as they were.
        setOnline(false);
        // Three texts long enough to be asked for are typed offline; the count has to stay exactly
        // where it was.
        auto before = tagRequests();
        for (auto text : { "ca", "cat", "cats" })
            screen->searchBarTextDidChange(bar, text);
        drain();
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(tagRequests(), before);
        setOnline(true);

        // A row beyond the list does nothing; a row searches its tag and closes the suggestions.
        screen->tableViewDidSelectRow(suggestionTableOf(*screen), { 0, 5 });
        EXPECT_EQ(bar.text(), "party");
        screen->tableViewDidSelectRow(suggestionTableOf(*screen), { 0, 1 });
        EXPECT_EQ(bar.text(), "birthday party");
        EXPECT_TRUE(suggestionsShown(*screen).empty());
        EXPECT_TRUE(suggestionsOf(*screen).isHidden());
        EXPECT_EQ(lastEvent("content_search_query").value("content_name", ""), "birthday party");
        EXPECT_EQ(lastEvent("content_search_query").value("content_category", ""), "Template");
        ASSERT_TRUE(waitFor(
            [&] { return service.requestsTo("GET", "/apiv2/projectTag/query/birthday party", false).size() == 1; }));

        // The search button needs two characters; cancel closes the suggestions without a search.
        waitFor([] { return !kit::ProgressHud::isVisible(); });
        // One character is below the limit, so no search may be logged: the last search event must
        // still be the one for "birthday party".
        bar.setText("x");
        screen->searchBarSearchButtonClicked(bar);
        EXPECT_TRUE(lastEvent("content_search_query").value("content_name", "") == "birthday party");
        screen->searchBarShouldBeginEditing(bar);
        // Gives the cancel button something to clear, since the row picked above has already
        // emptied the list.
        screen->showTagSuggestions(base::Json::array({ "left over" }));
        screen->searchBarCancelButtonClicked(bar);
        EXPECT_TRUE(suggestionsShown(*screen).empty());
        EXPECT_TRUE(suggestionsOf(*screen).isHidden());
    }

    // The suggestion panel covers the grid under the header: in either appearance it takes the screen's own ground,
    // and its rows' text stands out from it.
    TEST_F(TemplateChooserTest, SuggestionPanelFollowsTheAppearance)
    {
        auto screen = openChooser("party");
        screen->searchBarShouldBeginEditing(searchBarOf(*screen));
        screen->showTagSuggestions(base::Json::array({ "birthday" }));
        auto same = [](gfx::Color a, gfx::Color b) {
            return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
        };
        for (auto style : { ui::InterfaceStyle::Light, ui::InterfaceStyle::Dark }) {
            SCOPED_TRACE(style == ui::InterfaceStyle::Dark ? "dark" : "light");
            // Set on the window, so the chooser inherits the style from it. The ground is read
            // again after each change, because it differs between the two styles.
            window->setOverrideUserInterfaceStyle(style);
            auto ground = screen->view().backgroundColor();
            ASSERT_TRUE(ground);
            EXPECT_TRUE(same(suggestionsOf(*screen).backgroundColor().value_or(gfx::Color::clear()), *ground));
            auto row = screen->cellForRow(suggestionTableOf(*screen), { 0, 0 });
            // A row with a clear ground lets the panel show through, which is as good as having
            // the panel's own colour.
            auto rowGround = row->contentView().backgroundColor().value_or(gfx::Color::clear());
            EXPECT_TRUE(rowGround.alpha == 0 || same(rowGround, *ground)) << "the rows show the panel's ground";
            double text = row->textLabel().textColor().resolved(style).hsb().brightness;
            // Brightness runs from 0 to 1, so black text on white differs by 1. More than half the
            // range must lie between the two, whichever of them is the darker.
            EXPECT_GT(std::abs(text - ground->hsb().brightness), 0.5);
        }
    }

    TEST_F(TemplateChooserTest, ANewSearchDropsOlderAnswersAndPagesAgain)
    {
        auto slow = prefixed(FakeRoute::json("GET", "/apiv2/projectTag/query/slow", R"({"projects":[]})"));
        slow.failure = FakeRoute::Failure::HoldUntilReleased;
        service.addRoute(slow);
        holdPatiently();
        auto screen = openChooser("slow");
        // The first search has to be waiting at the service before the second starts, so that its
        // answer is sure to come last.
        ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
        EXPECT_EQ(service.requestsTo("GET", "/apiv2/projectTag/query/slow").size(), 1u);
        screen->search("cat");
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_TEMPLATE) > 0; }));
        // The older search's empty answer comes after the newer one's: it would fall back to Backgrounds.
        service.releaseRequestsHeldNow();
        drain();
        // The three templates of the newer search are still there, and the older empty list has
        // not brought up the no-results message either.
        EXPECT_EQ(itemCount(*screen, LM_DESIGN_SOURCE::_TEMPLATE), 3u);
        EXPECT_FALSE(screen->gridOf(LM_DESIGN_SOURCE::_TEMPLATE)->backgroundView());

        // Unsplash: the fake has two pages; after the last, the footer is off until the next search.
        auto photoPages = [&] { return service.requestsTo("GET", "/search/photos"); };
        showSource(*screen, LM_DESIGN_SOURCE::_UNSPLASH);
        ASSERT_EQ(itemCount(*screen, LM_DESIGN_SOURCE::_UNSPLASH), 1u);
        EXPECT_EQ(photoPages().back().queryItem("page"), "1");
        auto* unsplashFooter = kit::InfiniteScrollFooter::of(*screen->gridOf(LM_DESIGN_SOURCE::_UNSPLASH));
        // Asks for the next page as the footer would. The second photo is added to the first, and
        // since no page follows, the footer goes off.
        screen->loadMoreUnsplash();
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_UNSPLASH) == 2; }));
        EXPECT_EQ(photoPages().back().queryItem("page"), "2");
        EXPECT_FALSE(unsplashFooter->isEnabled());

        // GIFs: a page without a next position ends the list instead of starting again at the first page.
        auto page = std::string(R"({"results":[{"media":[{"tinygif":{"url":")") + service.url("/downloads/anim.gif")
            + R"(","dims":[220,124]},"mp4":{"url":")" + service.url("/downloads/clip.mp4") + R"("}}]}],"next":""})";
        service.addRoute(FakeRoute::json("GET", "/v1/search", page));
        showSource(*screen, LM_DESIGN_SOURCE::_TENOR_GIF);
        ASSERT_EQ(itemCount(*screen, LM_DESIGN_SOURCE::_TENOR_GIF), 1u);
        auto tenor = screen->gridOf(LM_DESIGN_SOURCE::_TENOR_GIF);
        // Loading more must send nothing when there is no next position, so the requests are
        // counted before the call and compared after draining.
        auto gifRequests = service.requestsTo("GET", "/v1/search").size();
        screen->loadMoreTenor();
        drain();
        EXPECT_EQ(service.requestsTo("GET", "/v1/search").size(), gifRequests);
        EXPECT_EQ(itemCount(*screen, LM_DESIGN_SOURCE::_TENOR_GIF), 1u);
        EXPECT_FALSE(kit::InfiniteScrollFooter::of(*tenor)->isEnabled());

        // A new term starts both from the beginning again, and the source on show loads at once.
        screen->search("dog");
        ASSERT_TRUE(waitFor([&] { return itemCount(*screen, LM_DESIGN_SOURCE::_TENOR_GIF) > 0; }));
        EXPECT_TRUE(unsplashFooter->isEnabled());
        EXPECT_EQ(itemCount(*screen, LM_DESIGN_SOURCE::_UNSPLASH), 0u);
        auto last = service.requestsTo("GET", "/v1/search").back();
        EXPECT_EQ(last.queryItem("q"), "dog");
        // A request without a position starts at the first page; one left over from the "cat"
        // search would have skipped results for the new term.
        EXPECT_FALSE(last.queryItem("pos"));
        // Counted before the switch to show that the new term had sent no photo request yet, and
        // that showing the grid sends exactly one.
        auto photoRequests = photoPages().size();
        showSource(*screen, LM_DESIGN_SOURCE::_UNSPLASH);
        ASSERT_EQ(photoPages().size(), photoRequests + 1);
        EXPECT_EQ(photoPages().back().queryItem("page"), "1");
        EXPECT_TRUE(unsplashFooter->isEnabled());
    }

} // namespace
} // namespace catalogues_testing
