// The window's close on a desktop (an X server of the test's own): the window host ends the app as the headless one
// does. What the editing screen shows is stored and the app ends; a canvas that cannot be stored keeps the window
// open with the alert and is kept aside, and the app ends only when the user quits anyway.
#include <gtest/gtest.h>

#include <SDL.h>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/screens/AppScreens.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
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
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

extern char** environ;

namespace {

// An X server of its own on a free display, for as long as it lives.
class XServer {
public:
    XServer()
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        std::vector<std::string> words
            = { "Xvfb", "-displayfd", "3", "-screen", "0", "1024x1024x24", "-nolisten", "tcp" };
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait { ready[0], POLLIN, 0 };
        char c = 0;
        while (m_pid > 0 && ::poll(&wait, 1, 60'000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid { -1 };
    std::string m_display;
};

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
        if (m_x.display().empty())
            GTEST_SKIP() << "no X server (Xvfb) could be started";
        m_environment.set("DISPLAY", m_x.display());
        m_environment.set("WAYLAND_DISPLAY", std::nullopt);
        m_environment.set("SDL_VIDEODRIVER", "x11");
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

    XServer m_x;
    testing_support::ScopedEnvironment m_environment;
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

} // namespace
