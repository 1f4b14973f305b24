#pragma once

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "editor/screens/EditorScreens.h"
#include "platform/base/Hook.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/TempHome.h"

namespace design_screens_test {

// The design screens in a fresh home, with the editor's and the navigation's screens registered, shown at
// the root of a navigation controller.
class DesignScreenTest : public ui::testing::ScreenTest {
protected:
    void showInNavigation(const Ref<ui::ViewController>& root)
    {
        navigation = base::makeRef<ui::NavigationController>(root);
        show(navigation);
    }

    // A refused size shows the "Sorry" alert over the window; dismisses it.
    void dismissRefusal()
    {
        auto* alert = dynamic_cast<ui::AlertController*>(window->topViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Sorry");
        alert->dismiss(false);
        finishAnimations();
    }

    testing_support::TempHome home;
    base::HookRegistrations hooks { [] {
        auto registered = registerEditorScreens();
        registerNavigationScreens();
        return registered;
    }() };
    Ref<ui::NavigationController> navigation;
};

} // namespace design_screens_test
