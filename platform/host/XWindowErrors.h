#pragma once

#include <memory>

struct SDL_Window;

namespace host {

// The X errors about the app's window. Xlib's own handler ends the process on any error, so another program
// destroying the window would end the app without storing what is open: an error about the window is taken as the
// window being gone, and the host ends the app as a close does. Every other error goes to the handler that was there
// before.
class XWindowErrors {
public:
    // Takes the process's X errors from here on, when the session is an X one. Called before the window library
    // starts: it keeps the handler it finds and puts it back as it ends, after its connections' last answers
    // (about a window that is gone, too) are in.
    static void takeErrors();
    // Watches SDL's window when it is on X11 (nothing elsewhere, or when the X library cannot be reached).
    static std::unique_ptr<XWindowErrors> watch(SDL_Window*);
    // Stops watching; errors about a window that is gone stay harmless.
    ~XWindowErrors();
    XWindowErrors(const XWindowErrors&) = delete;
    XWindowErrors& operator=(const XWindowErrors&) = delete;

    // Whether the server has said the window no longer exists.
    bool windowGone() const;
    // Readies a window that is gone for the window library's destruction of it, which would otherwise wait for
    // ever. Nothing while the window is there.
    void beforeDestroy();
    // Waits for the server's answers to every request sent so far on the window's connection.
    void settle();

private:
    XWindowErrors() = default;
};

} // namespace host
