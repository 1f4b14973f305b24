// The offline alert of the web clients when the program installed no presenter of its own.
#include <gtest/gtest.h>

#include "platform/ui/screens/AlertController.h"
#include "services/WebServiceEnvironment.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

class OfflineAlertTest : public ui::testing::ScreenTest {
protected:
    services::WebServiceEnvironment::Registration environment { services::WebServiceEnvironment::install({}) };
};

// The alert goes on the screen the user sees: the last one presented over the key window's root.
TEST_F(OfflineAlertTest, WithoutAPresenterTheAlertGoesOnTheTopScreenOfTheKeyWindow)
{
    struct Case {
        const char* name;
        bool withWindow;
        bool withPresentedScreen;
    };
    const Case cases[] = {
        { "root screen only", true, false },
        { "a screen presented over the root", true, true },
        { "no key window: nothing to show it on", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = make("root");
        Ref<ui::ViewController> top = root;
        if (c.withWindow) {
            show(root);
            if (c.withPresentedScreen) {
                top = make("presented");
                root->present(top, false);
                finishAnimations();
            }
        } else {
            ui::Application::shared().reset();
        }
        // Requests failing together offline bring one alert.
        services::WebServiceEnvironment::current().presentOfflineAlert();
        services::WebServiceEnvironment::current().presentOfflineAlert();
        finishAnimations();
        if (c.withWindow) {
            EXPECT_EQ(window->pendingAlertCount(), 0u);
        }
        auto* alert = dynamic_cast<ui::AlertController*>(top->presentedViewController());
        EXPECT_EQ(bool(alert), c.withWindow);
        if (alert) {
            EXPECT_EQ(alert->message(), "Oops you appear to be offline, this feature requires an internet connection");
            ASSERT_EQ(alert->actions().size(), 1u);
            EXPECT_EQ(alert->actions()[0]->title(), "OK");
            top->dismiss(false);
            finishAnimations();
        }
        window->setRootViewController(nullptr);
    }
}

} // namespace
