#pragma once

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "editor/collage/LMCollageListBaseVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "tests/support/TempHome.h"

class CollageView;

namespace collage_screens_test {

// The editor's and the collage screens as the program registers them, a start screen at the root of a
// navigation controller in a key window on a headless phone, and the bundle's collage catalogues in AppData
// with their content folder standing where the web host would be.
class CollageScreenTest : public testing::Test {
protected:
    CollageScreenTest();
    ~CollageScreenTest() override;

    // The bundle's "mobileassets.json" with "CDNPath" on its content folder.
    static base::Json bundleAssets();
    // A collage editor on a layout of the bundle's grid catalogue, pushed and settled.
    Ref<LMEditMainVC> openGridCollage(int item, bool editable = true, bool hasBackground = false);
    static CollageView* collageOf(LMEditMainVC&);
    // A new collage list screen of the class, pushed and settled.
    template<typename List> Ref<List> pushList(bool fromChangeLayout = false)
    {
        auto list = LMCollageListBaseVC::instantiate<List>(List::kClassName);
        EXPECT_TRUE(list);
        list->fromChangeLayoutFlag = fromChangeLayout;
        navigation->pushViewController(list, false);
        settle(0.5);
        return list;
    }
    void settle(double seconds = 1.0);
    ui::ViewController* presented() const;

    testing_support::TempHome home;
    // The catalogues the rest of the run finds in AppData, put back when the test ends.
    base::Json featuredBefore = shell::AppData::shared().featuredAssetsJSON;
    std::optional<base::Json> assetsBefore = shell::AppData::shared().assetsJsonObj();
    base::ScopedFixedNow now { base::Date(1'700'000'000.0) };
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop mainLoop { loop };
    // The meme rows of these screens would ask the content service inside the app, and its answers would
    // outlive the test: no service answers here.
    services::WebServiceEnvironment::Registration noWebService = services::WebServiceEnvironment::install([] {
        services::WebServiceEnvironment environment;
        environment.bundledContent = services::WebServiceEnvironment::BundledContent::Never;
        return environment;
    }());
    base::HookRegistrations projectStores;
    base::HookRegistrations hooks;
    Ref<ui::Window> window;
    Ref<ui::ViewController> start;
    Ref<ui::NavigationController> navigation;
    std::unique_ptr<host::HeadlessHost> host;
};

} // namespace collage_screens_test
