/*
 * Starts Xvfb as a child process, learns its display number through a pipe, and opens an Xlib
 * connection that fakes input and reads windows. The constructor returns at the first step that
 * fails and leaves m_display null, so running() has to be checked before any method that uses the
 * connection. Xlib buffers requests, so the input methods end with sync() and the server has
 * handled them on return. The environment is put back after the destructor's body, once the
 * connection is closed and the server has ended.
 */
#include "tests/support/XServerTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <filesystem>

extern char** environ;

namespace host::testing {

namespace {

    constexpr const char* kServer = "/usr/bin/Xvfb";
    // The server's start is waited on, this being only a guard against one that hangs.
    constexpr int kStartGuardMs = 30000;

    Display* displayOf(void* display)
    {
        return static_cast<Display*>(display);
    }

    // Xlib's default handler ends the process; a window that went away between two calls is no reason to.
    int ignoreErrors(Display*, XErrorEvent*)
    {
        return 0;
    }

    // The right shift that brings a colour mask down to its lowest bit.
    int shiftOf(unsigned long mask)
    {
        // A green mask of 0xFF00 gives 8. An empty mask gives 0, where a loop without that test
        // would never end.
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

} // namespace

bool TestXServer::installed()
{
    return std::filesystem::exists(kServer);
}

TestXServer::TestXServer(gfx::IntSize screen)
{
    if (!installed())
        return;
    int ready[2];
    // Both ends close when the child executes the server; the copy made at descriptor 3 does not
    // carry the flag and stays open.
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    // The server picks a free display and writes its number on descriptor 3 once it takes connections.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    // An 800 by 600 screen becomes "800x600x24", the last number being the colour depth. With
    // -noreset the server does not reset itself when its last client disconnects.
    std::vector<std::string> argv { "Xvfb", "-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-noreset" };
    std::vector<char*> arguments;
    for (auto& argument : argv)
        arguments.push_back(argument.data());
    // posix_spawn needs the null at the end. The pointers lead into the strings of argv, which
    // must stay unchanged until the call.
    arguments.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, kServer, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (spawned != 0) {
        ::close(ready[0]);
        return;
    }
    // Stored before the waiting starts, so the destructor ends and reaps the server even when no
    // display number arrives.
    m_pid = pid;
    std::string number;
    char c;
    pollfd entry { ready[0], POLLIN, 0 };
    // The parent's writing end is closed by now, so a server that dies early gives end of file at
    // once instead of using up the guard. The guard covers each wait for a byte, not their sum.
    // "99" and a newline give "99".
    while (::poll(&entry, 1, kStartGuardMs) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (number.empty())
        return;
    m_name = ":" + number;
    // SDL takes this display, at the scale the test sets, whatever session the test runs in.
    m_environment.set("DISPLAY", m_name);
    m_environment.set("WAYLAND_DISPLAY", std::nullopt);
    m_environment.set("SDL_VIDEODRIVER", "x11");
    m_environment.set("GDK_SCALE", std::nullopt);
    m_display = XOpenDisplay(m_name.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTEST no input can be faked, so the connection is dropped and running() answers
    // false.
    if (m_display && !XTestQueryExtension(displayOf(m_display), &event, &error, &major, &minor)) {
        XCloseDisplay(displayOf(m_display));
        m_display = nullptr;
    }
}

TestXServer::~TestXServer()
{
    // Closed while the server still lives: Xlib treats a lost connection as a fatal error and ends
    // the process. The waitpid after the signal then leaves no zombie behind.
    if (m_display)
        XCloseDisplay(displayOf(m_display));
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

unsigned long TestXServer::viewableWindow(const std::string& title)
{
    Display* display = displayOf(m_display);
    // The handler is one for the whole process, not one for each connection, so the previous one
    // has to be put back.
    auto* previous = XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Looks only at direct children of the root, which is where top-level windows are when no
    // window manager wraps them in frames. They come from the bottom of the stack up, so of two
    // windows with the same title the lower one is returned.
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned index = 0; index < count && !found; ++index) {
            // The name as any type of text (a message box names itself in UTF-8, which XFetchName does not read).
            XTextProperty name {};
            XWindowAttributes attributes;
            // A window that has gone since the query fails one of these calls and is passed over.
            // The text is taken by its length in bytes and must equal the title exactly.
            if (XGetWMName(display, children[index], &name) && name.value
                && title == std::string(reinterpret_cast<const char*>(name.value), name.nitems)
                && XGetWindowAttributes(display, children[index], &attributes) && attributes.map_state == IsViewable)
                found = children[index];
            if (name.value)
                XFree(name.value);
        }
        if (children)
            XFree(children);
    }
    // Waits for any error still on its way, so that it reaches ignoreErrors and not the handler
    // restored next.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

void TestXServer::movePointer(unsigned long window, gfx::IntPoint point)
{
    Display* display = displayOf(m_display);
    int x = 0, y = 0;
    Window child = 0;
    // XTEST takes screen positions: point (10, 20) in a window whose corner is at (100, 50)
    // becomes (110, 70).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), point.x, point.y, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    sync();
}

void TestXServer::pressButton(unsigned button)
{
    XTestFakeButtonEvent(displayOf(m_display), button, True, CurrentTime);
    sync();
}

void TestXServer::releaseButton(unsigned button)
{
    XTestFakeButtonEvent(displayOf(m_display), button, False, CurrentTime);
    sync();
}

void TestXServer::clickButton(unsigned button)
{
    pressButton(button);
    releaseButton(button);
}

void TestXServer::giveFocus(unsigned long window)
{
    // The window has to be viewable, otherwise the server answers with an error, and ignoreErrors
    // is not installed here.
    XSetInputFocus(displayOf(m_display), window, RevertToParent, CurrentTime);
    sync();
}

void TestXServer::pressKey(const std::string& name)
{
    Display* display = displayOf(m_display);
    // XTEST presses physical keys, so the name goes to a keysym and then to the keycode of the
    // current layout. The key stays down until releaseKey is given the same name.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name.c_str())), True, CurrentTime);
    sync();
}

void TestXServer::releaseKey(const std::string& name)
{
    Display* display = displayOf(m_display);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XStringToKeysym(name.c_str())), False, CurrentTime);
    sync();
}

void TestXServer::destroyWindow(unsigned long window)
{
    XDestroyWindow(displayOf(m_display), window);
    sync();
}

unsigned long TestXServer::focusOtherWindow()
{
    Display* display = displayOf(m_display);
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    // The mapping is done before the focus is asked for, since a window that is not viewable
    // cannot take it. The window belongs to this connection and goes with it at the latest.
    sync();
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    sync();
    return other;
}

// The requests are sent with a single sync at the end. Calling giveFocus and then clickButton
// would sync in between and let the other program handle the focus change before the press exists.
// The pointer moves first so that the press lands in the window.
void TestXServer::clickGivingFocus(unsigned long window, gfx::IntPoint point, unsigned button)
{
    Display* display = displayOf(m_display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), point.x, point.y, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    sync();
}

std::vector<std::uint32_t> TestXServer::windowPixels(unsigned long window, gfx::IntSize size)
{
    Display* display = displayOf(m_display);
    auto* previous = XSetErrorHandler(ignoreErrors);
    // Fails for a window that is gone, not viewable or smaller than the size asked for; the error
    // is ignored and the null image becomes an empty result.
    XImage* image = XGetImage(display, window, 0, 0, unsigned(size.width), unsigned(size.height), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(previous);
    std::vector<std::uint32_t> pixels;
    if (!image)
        return pixels;
    // The masks come from the image, so the channel order of the display does not matter. With a
    // red mask of 0xFF0000, pixel 0x336699 gives red 0x33, which goes back to bits 16 to 23.
    int red = shiftOf(image->red_mask), green = shiftOf(image->green_mask), blue = shiftOf(image->blue_mask);
    pixels.reserve(size_t(size.width) * size_t(size.height));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(std::uint32_t(((pixel & image->red_mask) >> red) << 16
                | ((pixel & image->green_mask) >> green) << 8 | ((pixel & image->blue_mask) >> blue)));
        }
    }
    XDestroyImage(image);
    return pixels;
}

gfx::IntSize TestXServer::windowSize(unsigned long window)
{
    Display* display = displayOf(m_display);
    auto* previous = XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes {};
    // This call waits for the server's reply, so its error has arrived before the handler is
    // restored and no XSync is needed.
    Status got = XGetWindowAttributes(display, window, &attributes);
    XSetErrorHandler(previous);
    return got ? gfx::IntSize { attributes.width, attributes.height } : gfx::IntSize {};
}

void TestXServer::sync()
{
    // False keeps the events already queued on the connection instead of discarding them.
    XSync(displayOf(m_display), False);
}

} // namespace host::testing
