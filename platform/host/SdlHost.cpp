#include "platform/host/SdlHost.h"

#include <SDL.h>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/Timer.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/host/DroppedText.h"
#include "platform/host/SdlLibrary.h"
#include "platform/host/WindowScale.h"
#include "platform/host/XWindowErrors.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TextInput.h"
#include "platform/ui/window/Window.h"

namespace host {

namespace {

    // Touch identifiers: the mouse, the fingers of the wheel gestures, then SDL's fingers.
    constexpr std::uint64_t kMouseTouch = 1;
    constexpr std::uint64_t kWheelFirstTouch = 2;
    constexpr std::uint64_t kWheelSecondTouch = 3;
    constexpr std::uint64_t kFingerTouchBase = 1000;
    // A wheel gesture ends when no wheel step came for this long.
    constexpr double kWheelGestureEnd = 0.25;
    constexpr double kWheelPinchDistance = 120;
    constexpr double kWheelPinchStep = 1.1;
    constexpr double kWheelRotateStep = 5 * std::numbers::pi / 180;
    constexpr double kWheelScrollStep = 40;

    // Window units per point, as the desktop sets its scale (WindowScale.h).
    double windowDensity(gfx::Size points)
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        auto inputs = sessionWindowScaleInputs(driver && std::string_view(driver) == "x11");
        inputs.points = points;
        float ddpi = 0;
        if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
            inputs.monitorDpi = ddpi;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            inputs.usable = gfx::Size(usable.w, usable.h);
        return windowScale(inputs);
    }

    std::optional<ui::Key> keyFor(SDL_Keycode code)
    {
        switch (code) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return ui::Key::Return;
        case SDLK_ESCAPE:
            return ui::Key::Escape;
        case SDLK_BACKSPACE:
            return ui::Key::Backspace;
        case SDLK_DELETE:
            return ui::Key::Delete;
        case SDLK_TAB:
            return ui::Key::Tab;
        case SDLK_LEFT:
            return ui::Key::Left;
        case SDLK_RIGHT:
            return ui::Key::Right;
        case SDLK_UP:
            return ui::Key::Up;
        case SDLK_DOWN:
            return ui::Key::Down;
        case SDLK_HOME:
            return ui::Key::Home;
        case SDLK_END:
            return ui::Key::End;
        case SDLK_PAGEUP:
            return ui::Key::PageUp;
        case SDLK_PAGEDOWN:
            return ui::Key::PageDown;
        default:
            return std::nullopt;
        }
    }

    // The desktop clipboard through SDL.
    class SdlClipboard final : public ui::Pasteboard::Backend {
    public:
        std::optional<std::string> read() override
        {
            if (!SDL_HasClipboardText())
                return std::nullopt;
            char* text = SDL_GetClipboardText();
            if (!text)
                return std::nullopt;
            std::string result(text);
            SDL_free(text);
            return result;
        }
        void write(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    };

} // namespace

struct SdlHost::State {
    base::RunLoop* loop { nullptr };
    ui::Window* window { nullptr };
    SDL_Window* sdlWindow { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* texture { nullptr };
    int textureWidth { 0 };
    int textureHeight { 0 };
    Uint32 wakeEvent { 0 };
    std::unique_ptr<ui::Compositor> compositor;
    // The desktop clipboard, in force while the window lives.
    base::Installed<std::shared_ptr<ui::Pasteboard::Backend>>::Registration pasteboard;
    bool textInputActive { false };
    bool mouseDown { false };
    // The modifier keys down, as of the last key event handled.
    SDL_Keymod heldModifiers { KMOD_NONE };

    // The made-up two-finger gesture of Ctrl (+ Shift) + wheel.
    struct WheelGesture {
        bool active { false };
        gfx::Point center;
        double distance { kWheelPinchDistance };
        double angle { 0 };
    } wheel;
    base::Timer wheelTimer;
    // Set while the window is on X11: tells when another program destroyed it.
    std::unique_ptr<XWindowErrors> xErrors;

    bool windowGone() const { return xErrors && xErrors->windowGone(); }

    ~State()
    {
        compositor = nullptr;
        if (textCursor)
            SDL_FreeCursor(textCursor);
        if (arrowCursor)
            SDL_FreeCursor(arrowCursor);
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (xErrors)
            xErrors->beforeDestroy();
        if (sdlWindow)
            SDL_DestroyWindow(sdlWindow);
        // Destroying a window another program destroyed first is an error of its own.
        if (xErrors)
            xErrors->settle();
        xErrors = nullptr;
        pasteboard.reset();
        SDL_Quit();
    }

    double now() const { return loop->now(); }

    // Window units (what SDL reports for the mouse) to points.
    gfx::Point pointFromWindow(int x, int y) const
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        gfx::Size points = window->bounds().size;
        return { width > 0 ? x * points.width / width : 0, height > 0 ? y * points.height / height : 0 };
    }

    double pixelsPerPoint() const
    {
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        double points = window->bounds().width();
        return points > 0 ? width / points : 1;
    }

    // Shows the frame; `changes`, when given, hold every pixel that changed since the frame shown before.
    void present(gfx::BitmapContext& bitmap, const std::vector<gfx::IntRect>* changes = nullptr)
    {
        // The drawing library crashes drawing into a window that is gone.
        if (windowGone())
            return;
        cairo_surface_t* surface = bitmap.surface();
        cairo_surface_flush(surface);
        int width = bitmap.pixelSize().width;
        int height = bitmap.pixelSize().height;
        bool newTexture = !texture || width != textureWidth || height != textureHeight;
        if (newTexture) {
            if (texture)
                SDL_DestroyTexture(texture);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            textureWidth = width;
            textureHeight = height;
            if (!texture)
                return;
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        const uint8_t* pixels = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        if (newTexture || !changes) {
            SDL_UpdateTexture(texture, nullptr, pixels, stride);
        } else {
            if (changes->empty())
                return;
            // Only what the frame changed goes up to the texture: what it repainted and what a scroll moved.
            for (auto rect : *changes) {
                SDL_Rect area { rect.x, rect.y, rect.width, rect.height };
                SDL_UpdateTexture(texture, &area, pixels + size_t(rect.y) * stride + size_t(rect.x) * 4, stride);
            }
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    void resized()
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow, &width, &height);
        double density = windowUnitsPerPoint;
        gfx::Size points { std::max(1.0, width / density), std::max(1.0, height / density) };
        ui::Screen::main().setSize(points);
        window->setFrame({ { 0, 0 }, points });
        compositor->setSize(points, pixelsPerPoint());
    }

    void sendTouch(std::uint64_t id, ui::TouchPhase phase, gfx::Point point)
    {
        window->sendTouches({ { id, phase, point } }, now());
    }

    void wheelStep(gfx::Point point, double steps, bool rotates)
    {
        auto place = [&](double side) {
            return wheel.center
                + gfx::Point(std::cos(wheel.angle), std::sin(wheel.angle)) * (side * wheel.distance / 2);
        };
        if (!wheel.active) {
            wheel = { true, point, kWheelPinchDistance, 0 };
            window->sendTouches({ { kWheelFirstTouch, ui::TouchPhase::Began, place(-1), true },
                                    { kWheelSecondTouch, ui::TouchPhase::Began, place(1), true } },
                now());
        }
        if (rotates)
            wheel.angle += steps * kWheelRotateStep;
        else
            wheel.distance *= std::pow(kWheelPinchStep, steps);
        window->sendTouches({ { kWheelFirstTouch, ui::TouchPhase::Moved, place(-1) },
                                { kWheelSecondTouch, ui::TouchPhase::Moved, place(1) } },
            now());
        wheelTimer.start(kWheelGestureEnd, base::Timer::Repeats::No, [this, place] {
            window->sendTouches({ { kWheelFirstTouch, ui::TouchPhase::Ended, place(-1) },
                                    { kWheelSecondTouch, ui::TouchPhase::Ended, place(1) } },
                now());
            wheel.active = false;
        });
    }

    void scroll(gfx::Point point, gfx::Point delta)
    {
        ui::View* hit = window->hitTest(point, nullptr);
        ui::ScrollView* sidewaysRow = nullptr;
        bool pageScrolls = false;
        for (ui::View* view = hit; view; view = view->superview()) {
            if (auto* scrollView = dynamic_cast<ui::ScrollView*>(view)) {
                if (scrollView->scrollBy(delta))
                    return;
                if (!scrollView->isScrollEnabled())
                    continue;
                if (scrollView->canScrollVertically())
                    pageScrolls = true;
                else if (!sidewaysRow && scrollView->canScrollHorizontally())
                    sidewaysRow = scrollView;
            }
        }
        // A step up or down over a row that only scrolls sideways belongs to the page around it, even at the page's
        // end. Where nothing around it scrolls up or down at all, a wheel that only turns that way would do nothing:
        // it moves the row, down going right, as with Shift.
        if (sidewaysRow && !pageScrolls && delta.x == 0 && delta.y != 0)
            sidewaysRow->scrollBy({ delta.y, 0 });
    }

    // An I-beam over text that can be edited (a field, the text being edited), the arrow elsewhere.
    void showCursorFor(gfx::Point point)
    {
        ui::View* hit = window->hitTest(point, nullptr);
        bool text = hit && dynamic_cast<ui::TextInput*>(hit) && hit->canBecomeFirstResponder();
        if (text == textCursorShown)
            return;
        textCursorShown = text;
        SDL_Cursor*& cursor = text ? textCursor : arrowCursor;
        if (!cursor)
            cursor = SDL_CreateSystemCursor(text ? SDL_SYSTEM_CURSOR_IBEAM : SDL_SYSTEM_CURSOR_ARROW);
        if (cursor)
            SDL_SetCursor(cursor);
    }

    void handle(const SDL_Event& event);
    // Turns SDL's text input on or off as the window's first responder wants it.
    void syncTextInput();

    SDL_Cursor* textCursor { nullptr };
    SDL_Cursor* arrowCursor { nullptr };
    bool textCursorShown { false };

    double windowUnitsPerPoint { 1 };
};

void SdlHost::State::handle(const SDL_Event& event)
{
    Ref<ui::View> protect = window->shared_from_this();
    switch (event.type) {
    case SDL_QUIT:
        // The app ends after the loop: run()'s caller stores what is open first.
        loop->stop();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (auto* frame = compositor->frameBuffer())
                present(*frame);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            heldModifiers = SDL_GetModState();
            ui::Application::shared().becomeActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            window->touchDispatcher().cancelAllTouches(now());
            mouseDown = false;
            ui::Application::shared().resignActive();
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            break;
        mouseDown = true;
        sendTouch(kMouseTouch, ui::TouchPhase::Began, pointFromWindow(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (!mouseDown) {
            showCursorFor(pointFromWindow(event.motion.x, event.motion.y));
            break;
        }
        sendTouch(kMouseTouch, ui::TouchPhase::Moved, pointFromWindow(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown)
            break;
        mouseDown = false;
        sendTouch(kMouseTouch, ui::TouchPhase::Ended, pointFromWindow(event.button.x, event.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        gfx::Size points = window->bounds().size;
        gfx::Point point { event.tfinger.x * points.width, event.tfinger.y * points.height };
        auto phase = event.type == SDL_FINGERDOWN ? ui::TouchPhase::Began
            : event.type == SDL_FINGERUP          ? ui::TouchPhase::Ended
                                                  : ui::TouchPhase::Moved;
        sendTouch(kFingerTouchBase + std::uint64_t(event.tfinger.fingerId), phase, point);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        gfx::Point point = pointFromWindow(x, y);
        // SDL counts up and right as positive: up shows what lies above, right what lies to the right.
        double up = event.wheel.preciseY != 0 ? event.wheel.preciseY : event.wheel.y;
        double right = event.wheel.preciseX != 0 ? event.wheel.preciseX : event.wheel.x;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            up = -up;
            right = -right;
        }
        // The keys held as this wheel step came, not as the queue is read: a quick Shift and notch ends in the
        // same batch of events.
        SDL_Keymod modifiers = heldModifiers;
        if ((modifiers & KMOD_CTRL) && (modifiers & KMOD_SHIFT))
            wheelStep(point, up, true);
        else if (modifiers & KMOD_CTRL)
            wheelStep(point, up, false);
        else if (modifiers & KMOD_SHIFT)
            // The desktop's way to scroll sideways with a wheel that only turns up and down: down goes right.
            scroll(point, { (right - up) * kWheelScrollStep, 0 });
        else
            scroll(point, { right * kWheelScrollStep, -up * kWheelScrollStep });
        break;
    }
    case SDL_KEYUP:
        heldModifiers = SDL_Keymod(event.key.keysym.mod);
        break;
    case SDL_KEYDOWN: {
        heldModifiers = SDL_Keymod(event.key.keysym.mod);
        ui::KeyEvent key;
        SDL_Keymod modifiers = SDL_Keymod(event.key.keysym.mod);
        key.modifiers = { (modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_ALT) != 0 };
        if (auto mapped = keyFor(event.key.keysym.sym)) {
            key.key = *mapped;
        } else if (key.modifiers.control && event.key.keysym.sym >= SDLK_a && event.key.keysym.sym <= SDLK_z) {
            key.key = ui::Key::Character;
            key.character = char32_t(event.key.keysym.sym);
        } else {
            break;
        }
        window->sendKeyEvent(key);
        break;
    }
    case SDL_TEXTINPUT:
        window->sendText(event.text.text);
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        // The desktop gives a local path (a folder too), or, from a file manager that offers a file's text form
        // first, text naming it; other dragged text is not taken. The copy is SDL's to hand back.
        if (event.drop.file) {
            std::string given = event.drop.file;
            SDL_free(event.drop.file);
            auto file
                = event.type == SDL_DROPFILE ? std::optional<std::filesystem::path>(given) : fileOfDroppedText(given);
            auto& application = ui::Application::shared();
            if (auto* delegate = application.delegate(); delegate && file)
                delegate->didDropFile(application, *file);
        }
        break;
    default:
        break;
    }
    syncTextInput();
}

void SdlHost::State::syncTextInput()
{
    // The text input method is on only while something edits text.
    bool wantsText = window->activeTextInput() != nullptr;
    if (wantsText != textInputActive) {
        textInputActive = wantsText;
        if (wantsText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
}

base::Expected<std::unique_ptr<SdlHost>> SdlHost::create(
    base::RunLoop& loop, ui::Window& window, const std::string& title, WindowPlace place)
{
    RETURN_IF_ERROR(loadSdl());
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // A click on a window behind others is a click on what is under the pointer, as elsewhere on the desktop,
    // not only a focus change (SDL drops a click that comes with the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    XWindowErrors::takeErrors();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return base::makeError(base::ErrorCode::Unsupported, std::string("cannot start SDL: ") + SDL_GetError());
    auto state = std::make_unique<State>();
    state->loop = &loop;
    state->window = &window;
    gfx::Size points = window.bounds().size;
    double density = windowDensity(points);
    state->windowUnitsPerPoint = density;
    gfx::IntSize size { int(std::lround(points.width * density)), int(std::lround(points.height * density)) };
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    if (SDL_Rect usable; place != WindowPlace::Centred && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        auto origin = windowOrigin(place, { usable.x, usable.y, usable.w, usable.h }, size);
        x = origin.x;
        y = origin.y;
    }
    state->sdlWindow = SDL_CreateWindow(
        title.c_str(), x, y, size.width, size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!state->sdlWindow)
        return base::makeError(base::ErrorCode::Unsupported, std::string("cannot open a window: ") + SDL_GetError());
    state->renderer = SDL_CreateRenderer(state->sdlWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!state->renderer)
        state->renderer = SDL_CreateRenderer(state->sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!state->renderer)
        return base::makeError(
            base::ErrorCode::Unsupported, std::string("cannot draw in the window: ") + SDL_GetError());
    state->xErrors = XWindowErrors::watch(state->sdlWindow);
    // SDL starts with its text input on; nothing edits text yet.
    SDL_StopTextInput();
    state->wakeEvent = SDL_RegisterEvents(1);
    state->compositor
        = std::make_unique<ui::Compositor>(loop, window.layer().shared_from_this(), points, state->pixelsPerPoint());
    State* raw = state.get();
    state->compositor->setFrameCallback(
        [raw](gfx::BitmapContext& bitmap) { raw->present(bitmap, &raw->compositor->lastChanges()); });
    state->pasteboard = ui::Pasteboard::backends().install(std::make_shared<SdlClipboard>());
    return std::make_unique<SdlHost>(base::PassKey<SdlHost>(), std::move(state));
}

SdlHost::SdlHost(base::PassKey<SdlHost>, std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

SdlHost::~SdlHost()
{
    if (m_state && m_state->loop)
        m_state->loop->setHost(nullptr);
}

void SdlHost::run()
{
    m_state->loop->setHost(this);
    m_state->compositor->renderFrame();
    m_state->loop->run();
    m_state->loop->setHost(nullptr);
}

void SdlHost::showError(const std::string& title, const std::string& message)
{
    if (!loadSdl().hasValue())
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

void SdlHost::raise()
{
    SDL_RestoreWindow(m_state->sdlWindow);
    SDL_RaiseWindow(m_state->sdlWindow);
}

bool SdlHost::showsTextCursorForTesting() const
{
    return m_state->textCursorShown;
}

ui::Compositor& SdlHost::compositor() const
{
    return *m_state->compositor;
}

void SdlHost::queueDropForTesting(DroppedAs kind, const std::string& item)
{
    SDL_Event event {};
    event.type = SDL_DROPBEGIN;
    SDL_PushEvent(&event);
    event = {};
    event.type = kind == DroppedAs::File ? SDL_DROPFILE : SDL_DROPTEXT;
    event.drop.file = SDL_strdup(item.c_str());
    SDL_PushEvent(&event);
    event = {};
    event.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&event);
}

void SdlHost::waitForEvents(std::optional<double> timeoutSeconds)
{
    // A field can take the keyboard without any event from the desktop (a dialog that opens with it): SDL reads
    // the keys typed next as text only if its text input is on before it reads them.
    m_state->syncTextInput();
    SDL_Event event;
    int got = 0;
    if (timeoutSeconds)
        got = SDL_WaitEventTimeout(&event, std::max(0, int(std::ceil(*timeoutSeconds * 1000))));
    else
        got = SDL_WaitEvent(&event);
    while (got) {
        if (event.type != m_state->wakeEvent)
            m_state->handle(event);
        got = SDL_PollEvent(&event);
    }
    // A window destroyed by another program ends the app as a close does.
    if (m_state->windowGone())
        m_state->loop->stop();
}

bool SdlHost::windowGone() const
{
    return m_state->windowGone();
}

void SdlHost::wake()
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = m_state->wakeEvent;
    SDL_PushEvent(&event);
}

} // namespace host
