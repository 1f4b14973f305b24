// The real window host on an X server of the test's own: a click that also gives the window the focus is a click,
// not only a focus change (the sticker browser's "+" took two clicks when its window was not in front).
#include "platform/host/SdlHost.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/support/ScopedEnvironment.h"

// Last: the X library defines macros (None, True, Status ...) that clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace {

// Xvfb on a display it picks itself; stopped with the object.
class VirtualScreen {
public:
    VirtualScreen()
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server writes its display number to descriptor 3.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        const char* argv[] = { "Xvfb", "-displayfd", "3", "-screen", "0", "1024x900x24", "-nolisten", "tcp", nullptr };
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        std::string number;
        pollfd entry { pipeEnds[0], POLLIN, 0 };
        // Waits for the server to say it is ready (or to end), with a margin for a busy machine.
        while (m_pid > 0 && ::poll(&entry, 1, 60000) > 0) {
            char c;
            if (::read(pipeEnds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(pipeEnds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~VirtualScreen()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Empty when no server started.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid { -1 };
    std::string m_display;
};

// The top-level window with this title.
::Window findWindow(Display* display, ::Window parent, const std::string& title)
{
    ::Window root = 0;
    ::Window ignored = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count))
        return 0;
    ::Window found = 0;
    for (unsigned index = 0; index < count && !found; ++index) {
        char* name = nullptr;
        if (XFetchName(display, children[index], &name) && name) {
            if (title == name)
                found = children[index];
            XFree(name);
        }
        if (!found)
            found = findWindow(display, children[index], title);
    }
    if (children)
        XFree(children);
    return found;
}

TEST(SdlHostFocusClickTest, AClickThatFocusesTheWindowPressesWhatIsUnderIt)
{
    VirtualScreen screen;
    if (screen.display().empty())
        GTEST_SKIP() << "Xvfb is not installed";
    testing_support::ScopedEnvironment environment;
    environment.set("DISPLAY", screen.display());
    environment.set("WAYLAND_DISPLAY", std::nullopt);
    environment.set("VANTOR_WINDOW_SCALE", "1");
    ui::Screen::main().configure(ui::Screen::Configuration::phone());

    base::RunLoop loop;
    base::ScopedMainRunLoop scope(loop);
    auto window = ui::Window::create();
    auto screenController = base::makeRef<ui::ViewController>();
    auto button = ui::Button::create(ui::ButtonType::System, window->bounds());
    int presses = 0;
    button->addAction(
        [&](ui::Control&) {
            ++presses;
            loop.stop();
        },
        ui::ControlEvent::TouchUpInside);
    screenController->view().addSubview(button);
    window->setRootViewController(screenController);
    window->makeKeyAndVisible();
    const std::string title = "focus click";
    auto host = host::SdlHost::create(loop, *window, title);
    ASSERT_TRUE(host.hasValue()) << host.error().toString();

    Display* display = XOpenDisplay(screen.display().c_str());
    ASSERT_TRUE(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor));
    // Another window has the focus, as when the user worked in another program.
    ::Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    loop.post([&] {
        ::Window sdlWindow = findWindow(display, DefaultRootWindow(display), title);
        ASSERT_NE(sdlWindow, 0u);
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, sdlWindow, &attributes);
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, sdlWindow, DefaultRootWindow(display), attributes.width / 2,
            attributes.height / 2, &x, &y, &child);
        // What a click-to-focus desktop does: the focus moves to the window as the button goes down.
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSetInputFocus(display, sdlWindow, RevertToParent, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    });
    // A margin for a busy machine; the press ends the run at once.
    loop.postAfter(60, [&] { loop.stop(); });
    host.value()->run();
    EXPECT_EQ(presses, 1);

    XCloseDisplay(display);
    host.value().reset();
    ui::Pasteboard::general().setBackend({});
    window = nullptr;
    ui::Application::shared().reset();
}

} // namespace
