#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/gfx/IntRect.h"
#include "tests/support/ScopedEnvironment.h"

namespace host::testing {

// An X server of the test's own (Xvfb on a free display), set as the process's display for as long as it runs,
// with a connection of its own that moves the pointer and presses buttons as a person's mouse does (through the
// server's XTEST extension) and reads back what a window shows.
class TestXServer {
public:
    // `screen` in pixels. running() tells whether the server came up.
    explicit TestXServer(gfx::IntSize screen);
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    // False when Xvfb is not installed.
    static bool installed();
    bool running() const { return m_display != nullptr; }
    const std::string& displayName() const { return m_name; }

    // The top-level window with this title once it is mapped and viewable, else 0.
    unsigned long viewableWindow(const std::string& title);
    // The pointer to a place in the window, in its pixels.
    void movePointer(unsigned long window, gfx::IntPoint);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);
    // A press and a release: one notch of the wheel for buttons 4 (up) and 5 (down).
    void clickButton(unsigned button);
    // The keyboard's focus to the window, as a window manager gives it.
    void giveFocus(unsigned long window);
    // A key of the keyboard down or up, by its X name ("Shift_L", "Tab", "Escape").
    void pressKey(const std::string& name);
    void releaseKey(const std::string& name);
    // Destroys a window of another client outright, as a program that manages windows can.
    void destroyWindow(unsigned long window);
    // A small window of the test's own, mapped and given the focus, as when the user works in another program.
    unsigned long focusOtherWindow();
    // What a click-to-focus desktop does: the focus moves to the window as the button goes down, the focus change
    // and the press arriving together.
    void clickGivingFocus(unsigned long window, gfx::IntPoint, unsigned button);

    // The window's size in pixels, empty when it is gone.
    gfx::IntSize windowSize(unsigned long window);
    // What the window shows, each pixel as 0x00RRGGBB, row after row; empty when it cannot be read.
    std::vector<std::uint32_t> windowPixels(unsigned long window, gfx::IntSize);

private:
    void sync();

    testing_support::ScopedEnvironment m_environment;
    pid_t m_pid { 0 };
    std::string m_name;
    // The test's own connection (Display*).
    void* m_display { nullptr };
};

} // namespace host::testing
