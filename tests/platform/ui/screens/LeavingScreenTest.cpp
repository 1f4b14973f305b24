#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace ui::testing {
namespace {

    // A screen with a button whose action takes the screen off (pops it, dismisses it, ...) and then goes on using
    // the screen, as a handler that tells its delegate after closing does.
    class LeavingScreen : public RecordingController {
    public:
        using RecordingController::RecordingController;

        std::function<void(LeavingScreen&)> leave;
        std::string titleAfterLeaving;

        void viewDidLoad() override
        {
            RecordingController::viewDidLoad();
            // The whole screen: wherever it is shown, a tap in the window's middle lands on it.
            auto button = Button::create(ButtonType::System, view().bounds());
            button->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
            button->addAction([this](Control&) { onButton(); }, ControlEvent::TouchUpInside);
            view().addSubview(button);
        }

    private:
        void onButton()
        {
            leave(*this);
            titleAfterLeaving = title();
        }
    };

    class LeavingScreenTest : public ScreenTest {
    protected:
        Ref<LeavingScreen> makeLeaving(const std::string& name) { return base::makeRef<LeavingScreen>(name, log); }
    };

    // The screen's button is tapped when the screen is the only one holding itself up: what its handler does after
    // taking it off still finds it, and it is let go once the task is over.
    TEST_F(LeavingScreenTest, AScreenTakenOffByItsOwnHandlerLivesToTheEndOfTheHandler)
    {
        struct Case {
            const char* name;
            // Shows the screen, holding it only where the app would.
            std::function<void(const Ref<LeavingScreen>&)> show;
            std::function<void(LeavingScreen&)> leave;
        };
        const Case cases[] = {
            { "popped off its navigation",
                [this](const Ref<LeavingScreen>& screen) {
                    auto navigation = base::makeRef<NavigationController>(make("under"));
                    show(navigation);
                    navigation->pushViewController(screen, false);
                },
                [](LeavingScreen& screen) { screen.navigationController()->popViewController(false); } },
            { "its navigation's stack replaced",
                [this](const Ref<LeavingScreen>& screen) {
                    auto navigation = base::makeRef<NavigationController>(make("under"));
                    show(navigation);
                    navigation->pushViewController(screen, false);
                },
                [](LeavingScreen& screen) {
                    auto* navigation = screen.navigationController();
                    navigation->setViewControllers({ navigation->viewControllers().front() }, false);
                } },
            { "dismissed",
                [this](const Ref<LeavingScreen>& screen) {
                    auto presenter = make("presenter");
                    show(presenter);
                    presenter->present(screen, false);
                },
                [](LeavingScreen& screen) { screen.dismiss(false); } },
            { "taken out of its container",
                [this](const Ref<LeavingScreen>& screen) {
                    auto container = make("container");
                    show(container);
                    container->addChild(screen);
                    screen->view().setFrame(container->view().bounds());
                    container->view().addSubview(screen->viewRef());
                    screen->didMoveToParent(container.get());
                },
                [](LeavingScreen& screen) {
                    screen.view().removeFromSuperview();
                    screen.removeFromParent();
                } },
            { "replaced as the window's root", [this](const Ref<LeavingScreen>& screen) { show(screen); },
                [](LeavingScreen& screen) {
                    screen.window()->setRootViewController(base::makeRef<ViewController>());
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = makeLeaving("leaving");
            c.show(screen);
            finishAnimations();
            WeakRef<LeavingScreen> watched = screen;
            bool aliveAfterLeaving = false;
            screen->leave = [&](LeavingScreen& self) {
                c.leave(self);
                aliveAfterLeaving = !watched.expired();
            };
            LeavingScreen* leaving = screen.get();
            screen = nullptr;
            ASSERT_FALSE(watched.expired()) << "what shows it holds it";

            TouchDriver driver(loop, *window);
            driver.tap(window->bounds().center());
            EXPECT_TRUE(aliveAfterLeaving) << "let go while its own handler ran";
            EXPECT_EQ(leaving->titleAfterLeaving, "leaving");
            loop.runUntilIdle();
            EXPECT_TRUE(watched.expired()) << "still held once the task is over";
            window->setRootViewController(nullptr);
            loop.runUntilIdle();
        }
    }

} // namespace
} // namespace ui::testing
