#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/screens/MNSideMenuVC.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"
#include "tests/support/RemoteConfigDefaults.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ViewById.h"

namespace {

using shell::screens::MNSideMenuVC;
using testing_support::viewById;

class SideMenuTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // The menu of an edition with the appearance section, which the list follows.
    static Ref<MNSideMenuVC> loadedMenu()
    {
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        auto menu = base::makeRef<MNSideMenuVC>();
        menu->loadViewIfNeeded();
        return menu;
    }
};

TEST_F(SideMenuTest, MoreAppsHeadingShowsOnlyOverRows)
{
    auto menu = loadedMenu();

    struct Case {
        const char* name;
        // Shown in turn: the list arrives, changes and empties.
        std::optional<std::vector<base::Json>> list;
        bool headingShown;
    };
    const base::Json app = { { "name", "Sticker Maker" } };
    const Case cases[] = {
        { "before the list arrives", std::nullopt, false },
        { "an empty list", std::vector<base::Json> {}, false },
        { "two apps", std::vector<base::Json> { app, app }, true },
        { "emptied again", std::vector<base::Json> {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list)
            menu->showOtherApps(*c.list);
        menu->view().layoutIfNeeded();
        auto& heading = viewById<ui::Label>(*menu, "lblMoreApps");
        auto& list = viewById<ui::TableView>(*menu, "tblOtherApps");
        EXPECT_EQ(!c.headingShown, heading.isHidden());
        EXPECT_EQ(c.list ? c.list->size() : 0u, list.numberOfRows(0));
        // The list takes the heading's place when there is none.
        double above = c.headingShown ? heading.frame().maxY() : viewById(*menu, "viewAppearance").frame().maxY();
        EXPECT_DOUBLE_EQ(above, list.frame().minY());
    }
}

// The bundle as the build lays it out credits its wallpaper pictures; the menu offers them.
TEST_F(SideMenuTest, PictureCreditsNameTheAuthors)
{
    auto window = ui::Window::create();
    auto menu = loadedMenu();
    window->setRootViewController(menu);
    window->makeKeyAndVisible();
    EXPECT_FALSE(viewById(*menu, "btnCredits").isHidden());
    menu->showPictureCredits();
    loop.advance(1);
    auto* credits = menu->presentedViewController();
    ASSERT_TRUE(credits);
    auto page = viewById<ui::Label>(*credits, "lblPictureCredits").text();
    for (auto* author : { "Charles Barbin", "Aitzol Berasategi (CC BY 4.0)", "Lukas Baubkus (CC BY-SA 3.0)" })
        EXPECT_NE(std::string::npos, page.find(author)) << author;
    window->setRootViewController(nullptr);
    ui::Application::shared().reset();
}

// A row of another app opens its store page; without the store's address set up (a new user's case) it says so,
// naming the app, and a row without an identifier opens nothing.
TEST_F(SideMenuTest, OtherAppRowWithoutTheStoreSaysSo)
{
    auto window = ui::Window::create();
    auto menu = loadedMenu();
    window->setRootViewController(menu);
    window->makeKeyAndVisible();
    // After the menu's own look for the list, which the content service inside the app answers (with no apps) on
    // another thread: an answer arriving later would empty the list below.
    ASSERT_TRUE(testing_support::waitUntilIdle(loop));
    menu->showOtherApps({ { { "name", "Jestora" }, { "appStoreId", "222" } }, { { "name", "Decalio" } } });

    menu->tableViewDidSelectRow(viewById<ui::TableView>(*menu, "tblOtherApps"), { 0, 1 });
    loop.advance(1);
    EXPECT_FALSE(menu->presentedViewController());

    menu->tableViewDidSelectRow(viewById<ui::TableView>(*menu, "tblOtherApps"), { 0, 0 });
    loop.advance(1);
    auto* alert = dynamic_cast<ui::AlertController*>(menu->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Store Not Set Up", alert->alertTitle());
    EXPECT_EQ(0u, alert->message().value_or("").rfind("Opening Jestora in the store needs", 0));
    window->setRootViewController(nullptr);
    ui::Application::shared().reset();
}

// Offline, the menu's list of other apps brings the offline alert only when it would come from a web service; the
// content service inside the app answers a new user's menu without the network.
TEST_F(SideMenuTest, OfflineAlertOnlyWhenTheListNeedsTheNetwork)
{
    struct Case {
        const char* name;
        base::Json values;
        bool alert;
    };
    const Case cases[] = {
        { "no web service", base::Json::object(), false },
        { "a web service", { { "api_base_url", "https://api.example.com/" } }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = testing_support::remoteConfigWithDefaults(home.path() / c.name, c.values);
        // The machine is offline, whoever asks.
        testing_support::ScopedEnvironment network("VANTOR_NETWORK", "offline");
        net::Reachability offline([] { return false; });
        services::WebServiceEnvironment environment;
        environment.remoteConfig = config.get();
        environment.reachability = &offline;
        auto installed = services::WebServiceEnvironment::install(environment);
        auto window = ui::Window::create();
        auto menu = loadedMenu();
        window->setRootViewController(menu);
        window->makeKeyAndVisible();
        loop.advance(1);
        auto* alert = dynamic_cast<ui::AlertController*>(menu->presentedViewController());
        EXPECT_EQ(c.alert, alert != nullptr);
        if (alert) {
            EXPECT_EQ("Oops you appear to be offline, this feature requires an internet connection", alert->message());
        }
        EXPECT_EQ(0u, viewById<ui::TableView>(*menu, "tblOtherApps").numberOfRows(0));
        window->setRootViewController(nullptr);
        ui::Application::shared().reset();
    }
}

} // namespace
