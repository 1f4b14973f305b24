// The window's close on a desktop (an X server of the test's own): the window host ends the app as the headless one
// does. What the editing screen shows is stored and the app ends; a canvas that cannot be stored keeps the window
// open with the alert and is kept aside, and the app ends only when the user quits anyway. A window destroyed by
// another program ends the app the same way, with no window left to keep open.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdint>
#include <cstdlib>

#include "app/screens/AppScreens.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/host/AppMain.h"
#include "platform/host/LaunchArguments.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMKeptCanvases.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchServices.h"
#include "tests/support/GraphicsDrivers.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServerTestSupport.h"

namespace {

// The launch's services without the network and sign-in, which a test does not reach.
class OfflineLaunchServices final : public shell::LaunchServices {
public:
    void fetchRemoteConfig() override { }
    void restorePreviousSignIn() override { }
};

// The program's delegate, which runs the test's steps once the window shows.
class SteppedDelegate final : public shell::AppDelegate {
public:
    SteppedDelegate(Environment environment, std::function<void()> launched)
        : AppDelegate(std::move(environment))
        , m_launched(std::move(launched))
    {
    }
    bool didFinishLaunching(ui::Application& application, const ui::LaunchOptions& options) override
    {
        bool finished = AppDelegate::didFinishLaunching(application, options);
        base::DispatchQueue::main().async(m_launched);
        return finished;
    }

private:
    std::function<void()> m_launched;
};

class WindowedCloseTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!m_x.running())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
    }

    // Runs the program's window with its own delegate, `launched` running once it shows; the exit code.
    int runWindow(std::function<void()> launched)
    {
        shell::MiniAppDelegate::Environment environment;
        environment.launchServices = &m_services;
        host::LaunchArguments arguments;
        auto steps = [launched = std::move(launched)] {
            testing_support::keepGraphicsDriversLoaded();
            launched();
        };
        return host::runApplication(arguments, std::make_shared<SteppedDelegate>(environment, std::move(steps)));
    }

    // Runs `step` once `ready` holds, looking again every 20 ms of real time. A close that never comes to it ends
    // the app, so that the test fails instead of waiting for ever.
    void when(std::function<bool()> ready, std::function<void()> step, int looks = 500)
    {
        base::DispatchQueue::main().asyncAfter(0.02, [this, ready, step, looks] {
            if (ready()) {
                step();
            } else if (looks == 0) {
                m_gaveUp = true;
                ui::Application::shared().quit();
            } else {
                when(ready, step, looks - 1);
            }
        });
    }

    // The start page's blank square canvas in the editor, then `step` once it shows, with edits.
    void openCanvasThen(std::function<void()> step)
    {
        auto* root = ui::Application::shared().keyWindow()->rootViewController();
        ui::NavigationController* navigation = nullptr;
        for (auto& child : root->children()) {
            if (!navigation)
                navigation = dynamic_cast<ui::NavigationController*>(child.get());
        }
        ASSERT_TRUE(navigation);
        shell::LMEditorInputs inputs;
        inputs.editMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = gfx::Size { 1080, 1080 };
        inputs.designItem = shell::AppData::customCanvasSize(false, 1080, 1080);
        shell::AppData::shared().openEditorWithInputs(inputs, navigation);
        when([] { return LMEditorView::current() != nullptr; },
            [step] {
                LMEditorView::current()->document().setHasEdits(true);
                step();
            });
    }

    // The window's close as the window manager asks for it.
    static void closeWindow()
    {
        SDL_Event event {};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    // The alert in front, if one is.
    static ui::AlertController* frontAlert()
    {
        auto* window = ui::Application::shared().keyWindow();
        ui::ViewController* front = window ? window->rootViewController() : nullptr;
        while (front && front->presentedViewController())
            front = front->presentedViewController();
        return dynamic_cast<ui::AlertController*>(front);
    }

    // What the window shows now, each pixel as 0x00RRGGBB row after row, and the window's pixels per point.
    struct Shown {
        std::vector<std::uint32_t> pixels;
        gfx::IntSize size;
        double scale { 1 };
        // The pixel at a place in the window's points.
        std::uint32_t at(gfx::Point point) const
        {
            int x = int(point.x * scale);
            int y = int(point.y * scale);
            size_t index = size_t(y) * size_t(size.width) + size_t(x);
            return x >= 0 && y >= 0 && x < size.width && index < pixels.size() ? pixels[index] : 0xff000000;
        }
    };
    Shown shown()
    {
        Shown result;
        auto* window = ui::Application::shared().keyWindow();
        auto xWindow = m_x.viewableWindow("Vantor");
        if (!window || !xWindow)
            return result;
        result.size = m_x.windowSize(xWindow);
        if (result.size.width <= 0 || result.size.height <= 0)
            return result;
        result.scale = result.size.width / window->bounds().width();
        result.pixels = m_x.windowPixels(xWindow, result.size);
        return result;
    }

    // Dark pixels the window shows on the canvas, left of where an alert's box goes.
    size_t darkPixelsLeftOfTheAlert()
    {
        auto canvas = LMEditorView::current();
        auto* window = ui::Application::shared().keyWindow();
        auto picture = shown();
        if (!canvas || !window || picture.pixels.empty())
            return 0;
        auto frame = canvas->convertRectToView(canvas->bounds(), nullptr);
        double right = (window->bounds().width() - ui::AlertController::kAlertWidth) / 2 - 4;
        size_t dark = 0;
        for (double y = frame.minY(); y < frame.maxY(); y += 1) {
            for (double x = std::max(0.0, frame.minX()); x < right; x += 1) {
                auto pixel = picture.at({ x, y });
                if ((pixel >> 16 & 0xff) < 60 && (pixel >> 8 & 0xff) < 60 && (pixel & 0xff) < 60)
                    ++dark;
            }
        }
        return dark;
    }
    static constexpr size_t kDarkEnough = 50;

    host::testing::TestXServer m_x { { 1024, 1024 } };
    testing_support::TempHome m_home;
    base::HookRegistrations m_screens = registerAppScreens();
    base::HookRegistrations m_stores = testing_support::installFreshProjectStores();
    OfflineLaunchServices m_services;
    bool m_gaveUp { false };
};

TEST_F(WindowedCloseTest, AClosedWindowStoresTheCanvasAndEnds)
{
    int status = runWindow([this] { openCanvasThen(closeWindow); });
    EXPECT_FALSE(m_gaveUp);
    EXPECT_EQ(status, 0);
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u) << "the canvas was stored before the app ended";
}

TEST_F(WindowedCloseTest, AWindowDestroyedByAnotherProgramStoresTheCanvasAndEnds)
{
    int status = runWindow([this] {
        openCanvasThen([this] {
            auto xWindow = m_x.viewableWindow("Vantor");
            ASSERT_NE(xWindow, 0u);
            m_x.destroyWindow(xWindow);
        });
    });
    EXPECT_FALSE(m_gaveUp) << "the app noticed the window was gone";
    EXPECT_EQ(status, 0);
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u) << "the canvas was stored before the app ended";
}

TEST_F(WindowedCloseTest, ADestroyedWindowWhoseCanvasCannotBeStoredKeepsItAsideAndEnds)
{
    int status = runWindow([this] {
        openCanvasThen([this] {
            auto projects = *LMProjectManager::shared().baseURL();
            std::filesystem::remove_all(projects);
            ASSERT_TRUE(base::writeFile(projects, "not a folder").hasValue());
            auto xWindow = m_x.viewableWindow("Vantor");
            ASSERT_NE(xWindow, 0u);
            m_x.destroyWindow(xWindow);
        });
    });
    EXPECT_FALSE(m_gaveUp);
    EXPECT_EQ(status, 1) << "the canvas could not be stored";
    EXPECT_EQ(LMKeptCanvases::list().size(), 1u) << "the kept canvas waits for the next start";
}

TEST_F(WindowedCloseTest, AWindowWhoseCanvasCannotBeStoredStaysUntilTheUserQuits)
{
    // Held, so that a later alert cannot take its place in memory.
    Ref<ui::ViewController> first;
    bool closedAgain = false;
    size_t keptAfterTwoCloses = 0;
    int status = runWindow([&] {
        openCanvasThen([&] {
            // The projects folder cannot be written any more (a file in its place stops root too).
            auto projects = *LMProjectManager::shared().baseURL();
            std::filesystem::remove_all(projects);
            ASSERT_TRUE(base::writeFile(projects, "not a folder").hasValue());
            closeWindow();
            when([] { return frontAlert() != nullptr; },
                [&] {
                    // The window still takes the window manager's requests: a second close asks again.
                    first = frontAlert()->shared_from_this();
                    closeWindow();
                    when([&] { return frontAlert() && frontAlert() != first.get(); },
                        [&] {
                            closedAgain = true;
                            keptAfterTwoCloses = LMKeptCanvases::list().size();
                            auto* alert = frontAlert();
                            for (const auto& action : alert->actions()) {
                                if (action->title() == LMEditMainVC::kQuitAnywayTitle)
                                    alert->performAction(*action);
                            }
                        });
                });
        });
    });
    EXPECT_FALSE(m_gaveUp) << "the alert never showed";
    EXPECT_TRUE(first) << "the close was refused with the alert";
    EXPECT_TRUE(closedAgain) << "the window stayed open and was closed again";
    EXPECT_EQ(keptAfterTwoCloses, 1u) << "the canvas was kept aside, the later copy in place of the first";
    EXPECT_EQ(status, 0) << "quitting anyway is the user's choice";
    EXPECT_EQ(LMKeptCanvases::list().size(), 1u) << "the kept canvas waits for the next start";
}

TEST_F(WindowedCloseTest, TheCanvasShowsInTheWindowUnderTheFailedSaveAlert)
{
    bool shownBefore = false;
    bool shownUnderAlert = false;
    int status = runWindow([&] {
        openCanvasThen([&] {
            // A black square on the canvas, wider than the alert's box, so some of it is left of the box.
            std::vector<std::uint8_t> black(200 * 200 * 4, 0);
            for (size_t at = 3; at < black.size(); at += 4)
                black[at] = 255;
            auto picture = gfx::Image::fromRGBA(black.data(), { 200, 200 }, 200 * 4, gfx::AlphaFormat::Straight);
            ASSERT_TRUE(picture.hasValue());
            LMEditorView::current()->objects().addGraphicImage(picture.value(), true, false, std::nullopt);
            when([this] { return darkPixelsLeftOfTheAlert() > kDarkEnough; },
                [&] {
                    shownBefore = true;
                    auto projects = *LMProjectManager::shared().baseURL();
                    std::filesystem::remove_all(projects);
                    ASSERT_TRUE(base::writeFile(projects, "not a folder").hasValue());
                    closeWindow();
                    when(
                        [this] {
                            return frontAlert() && !frontAlert()->isBeingPresented()
                                && darkPixelsLeftOfTheAlert() > kDarkEnough;
                        },
                        [&] {
                            shownUnderAlert = true;
                            ui::Application::shared().quit();
                        });
                });
        });
    });
    EXPECT_TRUE(shownBefore) << "the canvas showed its picture in the window";
    EXPECT_TRUE(shownUnderAlert) << "the window showed the canvas's picture under the alert";
    EXPECT_FALSE(m_gaveUp);
    EXPECT_EQ(status, 0);
}

} // namespace
