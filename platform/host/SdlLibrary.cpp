/*
 * Lets the program call SDL by its normal names while the library itself is opened at run time.
 * One macro list names the functions. From it come the names to look up and the Function values
 * that select an entry, and both serve the single LoadedFunctions object that loaded() hands out.
 * loadSdl() reports whether the library could be loaded. Each extern "C" definition then fetches
 * its entry from that same object, casts it to the type SDL.h declares and passes its arguments
 * and result through unchanged.
 */
#include "platform/host/SdlLibrary.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

#include "platform/base/SharedLibraries.h"

// Every SDL function the host calls: each is defined below as a forwarder into the loaded library, so calling
// code reads as plain SDL. A function newly called needs a line here and a forwarder.
#define VANTOR_SDL_FUNCTIONS(X)                                                                                        \
    X(SDL_CreateRenderer)                                                                                              \
    X(SDL_CreateSystemCursor)                                                                                          \
    X(SDL_CreateTexture)                                                                                               \
    X(SDL_CreateWindow)                                                                                                \
    X(SDL_DestroyRenderer)                                                                                             \
    X(SDL_DestroyTexture)                                                                                              \
    X(SDL_DestroyWindow)                                                                                               \
    X(SDL_FreeCursor)                                                                                                  \
    X(SDL_GetClipboardText)                                                                                            \
    X(SDL_GetCurrentVideoDriver)                                                                                       \
    X(SDL_GetDisplayDPI)                                                                                               \
    X(SDL_GetDisplayUsableBounds)                                                                                      \
    X(SDL_GetError)                                                                                                    \
    X(SDL_GetModState)                                                                                                 \
    X(SDL_GetMouseState)                                                                                               \
    X(SDL_GetRendererOutputSize)                                                                                       \
    X(SDL_GetWindowSize)                                                                                               \
    X(SDL_GetWindowWMInfo)                                                                                             \
    X(SDL_HasClipboardText)                                                                                            \
    X(SDL_Init)                                                                                                        \
    X(SDL_PollEvent)                                                                                                   \
    X(SDL_PushEvent)                                                                                                   \
    X(SDL_Quit)                                                                                                        \
    X(SDL_RaiseWindow)                                                                                                 \
    X(SDL_RegisterEvents)                                                                                              \
    X(SDL_RenderClear)                                                                                                 \
    X(SDL_RenderCopy)                                                                                                  \
    X(SDL_RenderPresent)                                                                                               \
    X(SDL_RestoreWindow)                                                                                               \
    X(SDL_SetClipboardText)                                                                                            \
    X(SDL_SetCursor)                                                                                                   \
    X(SDL_SetHint)                                                                                                     \
    X(SDL_SetRenderDrawColor)                                                                                          \
    X(SDL_SetTextureBlendMode)                                                                                         \
    X(SDL_ShowSimpleMessageBox)                                                                                        \
    X(SDL_StartTextInput)                                                                                              \
    X(SDL_StopTextInput)                                                                                               \
    X(SDL_UpdateTexture)                                                                                               \
    X(SDL_WaitEvent)                                                                                                   \
    X(SDL_WaitEventTimeout)                                                                                            \
    X(SDL_free)                                                                                                        \
    X(SDL_strdup)

namespace host {

namespace {

    // Function and kFunctionNames, used below, both follow the one list above, so a forwarder's
    // Function::name selects the entry that was looked up under the same spelling.
    VANTOR_DECLARE_LOADED_FUNCTIONS(VANTOR_SDL_FUNCTIONS);

    // SDL 2 keeps this name for every release of its stable interface.
    constexpr const char* kLibraries[] = { "libSDL2-2.0.so.0" };

    // The object is built on the first call, whether that comes from loadSdl() or from a
    // forwarder, and the language makes that first initialisation happen once even if threads
    // race. Later calls return the same object, so what loadSdl() loads is what the forwarders
    // use.
    const base::LoadedFunctions& loaded()
    {
        // Never destroyed: work abandoned at exit may still call through it.
        static const auto* functions
            = new base::LoadedFunctions(kLibraries, kFunctionNames, "the window library (SDL)");
        return *functions;
    }

} // namespace

// A forwarder can return only what the SDL function itself returns, so it has no way to say that
// the library is missing. This result is where a caller learns that, and it should be checked
// before the first SDL call.
base::Expected<void> loadSdl()
{
    return loaded().load();
}

} // namespace host

// For example, VANTOR_SDL_FORWARD(SDL_Init, flags) becomes a return of the entry for
// Function::SDL_Init, cast to int (*)(Uint32) and called with flags. decltype only reads the type
// of the global function and never calls it, so the forwarder does not call itself. The return
// also works in void functions, because C++ lets them return a void expression, and a function
// without parameters leaves the argument list empty.
#define VANTOR_SDL_FORWARD(name, ...)                                                                                  \
    return reinterpret_cast<decltype(&::name)>(host::loaded().function(host::Function::name))(__VA_ARGS__)

// Declared as SDL_syswm.h does, without the X headers it pulls in (their macros break other code of a unity unit).
struct SDL_SysWMinfo;
// The forwarding macro needs this declaration in scope to take the function's type. An incomplete
// SDL_SysWMinfo is enough, since only a pointer to it is passed on. The caller needs the full
// type, because SDL expects the version field to be filled in before the call.
extern "C" SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

extern "C" {

// These definitions must keep the exact signatures of SDL.h. With C linkage a differing parameter
// list is a conflicting declaration, not an overload, so a mismatch stops the build.
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    VANTOR_SDL_FORWARD(SDL_CreateRenderer, window, index, flags);
}

SDL_Cursor* SDL_CreateSystemCursor(SDL_SystemCursor id)
{
    VANTOR_SDL_FORWARD(SDL_CreateSystemCursor, id);
}

void SDL_FreeCursor(SDL_Cursor* cursor)
{
    VANTOR_SDL_FORWARD(SDL_FreeCursor, cursor);
}

void SDL_SetCursor(SDL_Cursor* cursor)
{
    VANTOR_SDL_FORWARD(SDL_SetCursor, cursor);
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
    VANTOR_SDL_FORWARD(SDL_CreateTexture, renderer, format, access, w, h);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    VANTOR_SDL_FORWARD(SDL_CreateWindow, title, x, y, w, h, flags);
}

// SDL frees a renderer's remaining textures along with it, so a texture that is destroyed
// separately has to go before its renderer.
void SDL_DestroyRenderer(SDL_Renderer* renderer)
{
    VANTOR_SDL_FORWARD(SDL_DestroyRenderer, renderer);
}

void SDL_DestroyTexture(SDL_Texture* texture)
{
    VANTOR_SDL_FORWARD(SDL_DestroyTexture, texture);
}

void SDL_DestroyWindow(SDL_Window* window)
{
    VANTOR_SDL_FORWARD(SDL_DestroyWindow, window);
}

SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info)
{
    VANTOR_SDL_FORWARD(SDL_GetWindowWMInfo, window, info);
}

// The text is allocated inside the loaded library and belongs to the caller, who must release it
// with SDL_free, not with free or delete.
char* SDL_GetClipboardText()
{
    VANTOR_SDL_FORWARD(SDL_GetClipboardText);
}

const char* SDL_GetCurrentVideoDriver()
{
    VANTOR_SDL_FORWARD(SDL_GetCurrentVideoDriver);
}

int SDL_GetDisplayDPI(int displayIndex, float* ddpi, float* hdpi, float* vdpi)
{
    VANTOR_SDL_FORWARD(SDL_GetDisplayDPI, displayIndex, ddpi, hdpi, vdpi);
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect)
{
    VANTOR_SDL_FORWARD(SDL_GetDisplayUsableBounds, displayIndex, rect);
}

// This too goes through the loaded library, so it can explain a failed SDL call but not a failure
// to load SDL; that error comes from loadSdl().
const char* SDL_GetError()
{
    VANTOR_SDL_FORWARD(SDL_GetError);
}

SDL_Keymod SDL_GetModState()
{
    VANTOR_SDL_FORWARD(SDL_GetModState);
}

Uint32 SDL_GetMouseState(int* x, int* y)
{
    VANTOR_SDL_FORWARD(SDL_GetMouseState, x, y);
}

// The size is in pixels, whereas SDL_GetWindowSize answers in window coordinates. The two can
// differ on a high-density display, so one must not stand in for the other.
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    VANTOR_SDL_FORWARD(SDL_GetRendererOutputSize, renderer, w, h);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    VANTOR_SDL_FORWARD(SDL_GetWindowSize, window, w, h);
}

SDL_bool SDL_HasClipboardText()
{
    VANTOR_SDL_FORWARD(SDL_HasClipboardText);
}

int SDL_Init(Uint32 flags)
{
    VANTOR_SDL_FORWARD(SDL_Init, flags);
}

int SDL_PollEvent(SDL_Event* event)
{
    VANTOR_SDL_FORWARD(SDL_PollEvent, event);
}

// SDL copies the event into its queue, so the caller's struct may be a local. Memory the event
// points to is not copied and must stay valid until the event is handled.
int SDL_PushEvent(SDL_Event* event)
{
    VANTOR_SDL_FORWARD(SDL_PushEvent, event);
}

void SDL_RaiseWindow(SDL_Window* window)
{
    VANTOR_SDL_FORWARD(SDL_RaiseWindow, window);
}

void SDL_Quit()
{
    VANTOR_SDL_FORWARD(SDL_Quit);
}

// Failure is reported as (Uint32)-1, not as zero or a negative number, because the result is
// unsigned.
Uint32 SDL_RegisterEvents(int numevents)
{
    VANTOR_SDL_FORWARD(SDL_RegisterEvents, numevents);
}

int SDL_RenderClear(SDL_Renderer* renderer)
{
    VANTOR_SDL_FORWARD(SDL_RenderClear, renderer);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect)
{
    VANTOR_SDL_FORWARD(SDL_RenderCopy, renderer, texture, srcrect, dstrect);
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    VANTOR_SDL_FORWARD(SDL_RenderPresent, renderer);
}

void SDL_RestoreWindow(SDL_Window* window)
{
    VANTOR_SDL_FORWARD(SDL_RestoreWindow, window);
}

int SDL_SetClipboardText(const char* text)
{
    VANTOR_SDL_FORWARD(SDL_SetClipboardText, text);
}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    VANTOR_SDL_FORWARD(SDL_SetHint, name, value);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    VANTOR_SDL_FORWARD(SDL_SetRenderDrawColor, renderer, r, g, b, a);
}

int SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode)
{
    VANTOR_SDL_FORWARD(SDL_SetTextureBlendMode, texture, blendMode);
}

// SDL allows this before SDL_Init and with a null window, which suits reporting that no window
// could be opened.
int SDL_ShowSimpleMessageBox(Uint32 flags, const char* title, const char* message, SDL_Window* window)
{
    VANTOR_SDL_FORWARD(SDL_ShowSimpleMessageBox, flags, title, message, window);
}

void SDL_StartTextInput()
{
    VANTOR_SDL_FORWARD(SDL_StartTextInput);
}

void SDL_StopTextInput()
{
    VANTOR_SDL_FORWARD(SDL_StopTextInput);
}

// The pitch is the number of bytes from one row to the next, not a count of pixels: tightly packed
// rows of 100 four-byte pixels need 400. A null rect updates the whole texture.
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    VANTOR_SDL_FORWARD(SDL_UpdateTexture, texture, rect, pixels, pitch);
}

int SDL_WaitEvent(SDL_Event* event)
{
    VANTOR_SDL_FORWARD(SDL_WaitEvent, event);
}

// The timeout is in whole milliseconds, while SdlHost::waitForEvents takes seconds, so a wait of
// 0.25 there is 250 here. A result of 0 means that no event was delivered.
int SDL_WaitEventTimeout(SDL_Event* event, int timeout)
{
    VANTOR_SDL_FORWARD(SDL_WaitEventTimeout, event, timeout);
}

// Releases memory that SDL allocated, such as the results of SDL_GetClipboardText and SDL_strdup.
// Going through the same loaded library keeps allocation and release in one allocator.
void SDL_free(void* mem)
{
    VANTOR_SDL_FORWARD(SDL_free, mem);
}

// The copy comes from SDL's allocator, so it can be handed to code that will release it with
// SDL_free, as the receiver of a drop event does with the event's string.
char* SDL_strdup(const char* text)
{
    VANTOR_SDL_FORWARD(SDL_strdup, text);
}

} // extern "C"
