// The template chooser from the start page against the fake web service: a word searched from the home's
// search bar, the chooser's templates, one opened as a project and shared as a PNG; and the chooser offline.
// Screenshots go to $VANTOR_SCREENSHOTS/<device> when set (to look at them), else into the test home.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "catalogues/screens/LMTemplatesVC.h"
#include "editor/LMEditorView.h"
#include "online/OnlineMediaSupport.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Reachability.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "services/WebServiceEnvironment.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ViewById.h"

namespace {

class TemplateChooserUiScriptTest : public shell_ui_script_test::OnlineAppUiScriptTest {
protected:
    TemplateChooserUiScriptTest()
    {
        service.installWebApi();
        // A design template worth opening: an orange square canvas.
        service.addRoute(testing_support::FakeRoute::bytes("/downloads/template.json",
            R"({"mode":"design","id":"1700000000555","renderer":{"width":1080,"height":1080},"stage":{"type":"Container",)"
            R"("knownObject":"Stage","children":[{"type":"Graphics","fillColor":"#F5A623","designItem":{"key":"Custom",)"
            R"("name":"Custom","item":{"Name":"Custom","Width":1080,"Height":1080}}}]}})",
            "application/json"));
        auto base = service.baseUrl();
        base::Json values { { "api_base_url", base + "/" }, { "tenor_api_key", "tenor-key" },
            { "tenor_api_host", base }, { "unsplash_client_id", "unsplash-id" }, { "unsplash_api_host", base } };
        auto environment = onlineEnvironment(values);
        environment.presentAlert = [this](ui::ViewController*, shell::AlertRequest alert) {
            alerts.push_back(alert.title);
            return true;
        };
        installedEnvironment = services::WebServiceEnvironment::install(environment);
        onlinemedia::PickGate::end();
    }

    LMTemplatesVC* chooser() const
    {
        auto* grid = host->findView("#mCollectionView");
        return grid ? dynamic_cast<LMTemplatesVC*>(onlinemedia::hostScreen(*grid)) : nullptr;
    }

    std::vector<std::string> alerts;
};

TEST_P(TemplateChooserUiScriptTest, WordSearchedFromTheHomeOpensATemplateAsAProjectSharedAsPng)
{
    run(R"(
wait 1.5
tap #mSearchBar
type "party"
key return
wait 0.5
)",
        "search");
    auto* screen = chooser();
    ASSERT_TRUE(screen);
    auto grid = screen->gridOf(LM_DESIGN_SOURCE::_TEMPLATE);
    waitFor([&] { return grid->numberOfItems(0) > 0; });
    ASSERT_EQ(grid->numberOfItems(0), 3u);
    EXPECT_EQ(testing_support::viewById<ui::SearchBar>(*screen, "mSearchBar").text(), "party");
    EXPECT_EQ(service.requestsTo("GET", "/apiv2/projectTag/query/party").size(), 1u);
    waitFor([&] { return grid->cellForItem({ 0, 0 }) != nullptr; }, 2);
    run("screenshot 60-template-chooser\nappearance dark\nwait 0.3\nscreenshot 60-template-chooser-dark\nappearance "
        "light\nwait 0.3",
        "chooser");
    auto* cell = grid->cellForItem({ 0, 0 });
    ASSERT_TRUE(cell);
    run("tap " + at(host->centerOf(*cell)), "pick");
    waitFor([&] { return editor() != nullptr; });
    ASSERT_TRUE(editor());
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->inputs().isEditTemplate);
    run(R"(
wait 1.0
expect #btnShare
screenshot 61-template-opened
)",
        "opened");
    EXPECT_TRUE(shareAndSavePicture("share"));
}

TEST_P(TemplateChooserUiScriptTest, OfflineTheChooserTellsOnceAndStaysEmpty)
{
    run("wait 1.5", "start");
    reachability.setForcedStatus(false);
    alerts.clear();
    run("open Template LMTemplatesVC\nwait 0.8", "open");
    auto* screen = chooser();
    ASSERT_TRUE(screen);
    // The first load for "featured" alerts; typing afterwards does not.
    EXPECT_EQ(alerts, std::vector<std::string> { "Error" });
    run(R"(
tap #mSearchBar
key ctrl+a
type "cats"
wait 0.3
screenshot 62-template-chooser-offline
)",
        "type");
    EXPECT_EQ(testing_support::viewById<ui::SearchBar>(*screen, "mSearchBar").text(), "cats");
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_FALSE(screen->gridOf(LM_DESIGN_SOURCE::_TEMPLATE)->backgroundView());
    EXPECT_TRUE(service.requestsTo("GET", "/apiv2/projectTag/query/", true).empty());
    // The first load is still in force: an empty list of templates moves on from the template grid.
    screen->showTemplateList(shell::LMTemplateList {});
    EXPECT_TRUE(testing_support::viewById(*screen, "viewTemplatesContainer").isHidden());
}

INSTANTIATE_TEST_SUITE_P(Devices, TemplateChooserUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
