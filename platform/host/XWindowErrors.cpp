#include "platform/host/XWindowErrors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/SharedLibraries.h"

namespace host {

namespace {

    using Handler = int (*)(Display*, XErrorEvent*);

    // The library SDL opens for its connections.
    constexpr const char* kXLibraries[] = { "libX11.so.6" };
    constexpr const char* kXFunctions[] = { "XSetErrorHandler", "XSync", "XPutBackEvent" };
    enum XFunction { SetErrorHandler, Sync, PutBackEvent };

    const base::LoadedFunctions* xLibrary()
    {
        // Never destroyed: the handler may be called as the process ends.
        static const auto* functions = new base::LoadedFunctions(kXLibraries, kXFunctions, "the X library");
        return functions->load().hasValue() ? functions : nullptr;
    }

    template<typename Function> Function xFunction(XFunction which)
    {
        return reinterpret_cast<Function>(xLibrary()->function(which));
    }

    // Xlib's handler is one for the whole process, and one window is watched at a time.
    Handler previous = nullptr;
    std::atomic<unsigned long> watchedWindow { 0 };
    std::atomic<bool> watchedGone { false };
    Display* connection = nullptr;
    std::mutex goneLock;
    std::vector<unsigned long> goneWindows;

    int handleError(Display* display, XErrorEvent* error)
    {
        if (error->error_code == BadWindow || error->error_code == BadDrawable) {
            std::lock_guard lock(goneLock);
            if (error->resourceid != 0 && error->resourceid == watchedWindow.load()) {
                if (std::find(goneWindows.begin(), goneWindows.end(), error->resourceid) == goneWindows.end())
                    goneWindows.push_back(error->resourceid);
                if (!watchedGone.exchange(true)) {
                    base::log("the window was destroyed by another program: the app ends as on a close");
                    // A close as the window manager asks for it; it also wakes a loop waiting for the next event.
                    SDL_Event close {};
                    close.type = SDL_QUIT;
                    SDL_PushEvent(&close);
                }
                return 0;
            }
            if (std::find(goneWindows.begin(), goneWindows.end(), error->resourceid) != goneWindows.end())
                return 0;
        }
        return previous ? previous(display, error) : 0;
    }

} // namespace

void XWindowErrors::takeErrors()
{
    static bool taken = false;
    if (taken || !std::getenv("DISPLAY") || !xLibrary())
        return;
    taken = true;
    previous = xFunction<Handler (*)(Handler)>(SetErrorHandler)(handleError);
}

std::unique_ptr<XWindowErrors> XWindowErrors::watch(SDL_Window* sdlWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11 || !xLibrary())
        return nullptr;
    connection = info.info.x11.display;
    watchedGone = false;
    watchedWindow = info.info.x11.window;
    return std::unique_ptr<XWindowErrors>(new XWindowErrors());
}

XWindowErrors::~XWindowErrors()
{
    watchedWindow = 0;
    watchedGone = false;
    connection = nullptr;
}

bool XWindowErrors::windowGone() const
{
    return watchedGone.load();
}

void XWindowErrors::beforeDestroy()
{
    if (!connection || !watchedGone)
        return;
    // The window library waits for a shown window's unmapping before it destroys it; of a window another program
    // destroyed it may have taken in none (it still counts the window as shown), so it is given the one it waits for.
    XEvent unmapped {};
    unmapped.type = UnmapNotify;
    unmapped.xunmap.display = connection;
    unmapped.xunmap.event = watchedWindow;
    unmapped.xunmap.window = watchedWindow;
    xFunction<int (*)(Display*, XEvent*)>(PutBackEvent)(connection, &unmapped);
}

void XWindowErrors::settle()
{
    if (connection)
        xFunction<int (*)(Display*, int)>(Sync)(connection, False);
}

} // namespace host
