#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Point.h"
#include "platform/ui/window/TextInput.h"

namespace base {
class ManualClock;
class RunLoop;
}

namespace gfx {
class Image;
}

namespace ui {
class Compositor;
class View;
class Window;
}

namespace host {

// Shows a window without a display: frames are rendered offscreen at the screen's size and scale, input is
// injected as finger movements stepped one frame (1/60 s) at a time on the manual clock, and frames can be
// saved as PNG screenshots. Tests and `vantor --headless` drive the app through it. The loop must run on
// the manual clock; loop, clock and window must outlive the host. Main thread only.
class HeadlessHost {
public:
    static constexpr double kStep = 1.0 / 60;
    // When this environment variable is "1" (the test harness sets it), frames are painted only when something
    // looks at them (a snapshot, a screenshot, the end of a script step); layout, timers and animations still
    // run every frame and the pictures are the same. `vantor --headless` otherwise paints every frame, as a
    // person's machine does.
    static constexpr const char* kPaintOnlyLookedAtVariable = "VANTOR_PAINT_ONLY_LOOKED_AT";

    HeadlessHost(base::RunLoop&, base::ManualClock&, ui::Window&);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    ui::Window& window() const { return m_window; }
    ui::Compositor& compositor() const { return *m_compositor; }
    base::RunLoop& runLoop() const { return m_loop; }

    // Wall-clock seconds finishBackgroundWork waits by default: long enough for an export of a few seconds.
    static constexpr double kBackgroundWorkTimeLimit = 60;

    // Moves the clock on a frame at a time, firing timers, animations and frames on the way. After each frame
    // the work on the worker queues (and what it sends back) is finished before the clock moves again, so an
    // app-clock time sees the same state on a slow machine as on a fast one. Work still running after
    // kBackgroundWorkTimeLimit of real time is left running and reported by takeFrameWorkFailure.
    void advance(double seconds);
    // Whether advance finishes worker work after each frame (the default). A window draws its frames on time
    // whatever the workers do; a benchmark that times work overlapping frames (a save encoding while its HUD
    // turns) lets the frames go on without waiting, as a window's do, and finishes the work itself.
    void setFramesWaitForWorkersForTesting(bool wait) { m_framesWaitForWorkers = wait; }
    // The failure of worker work that overran the limit during advance since the last call, once.
    base::Expected<void> takeFrameWorkFailure();
    // Runs what is due now.
    void settle();
    // Runs what is due now until the worker queues (the shared pool, which also carries the serial queues'
    // file writes) have finished their work and nothing they sent back is left; the clock does not move.
    // Fails, naming how many tasks are still unfinished, when that takes more than the limit in real time.
    base::Expected<void> finishBackgroundWork(double realTimeLimitSeconds = kBackgroundWorkTimeLimit);

    // A visible view by query: "#name" matches the accessibility identifier; any other text matches a
    // label's text, a button's title or an accessibility label. The frontmost match wins.
    ui::View* findView(std::string_view query) const;
    // Whether the view and its ancestors are shown and it overlaps the window.
    bool isVisible(const ui::View&) const;
    // The view's centre in window coordinates.
    gfx::Point centerOf(const ui::View&) const;
    // What a touch at the view's centre reaches instead of the view, when that lies in front of it (a
    // pop-up over it) or an ancestor clips the centre away; null when the touch reaches the view, one of its
    // subviews or ancestors, or a view behind it (the view itself takes no touches).
    ui::View* coveringView(const ui::View&) const;
    // How a script names the view: "#identifier", its text in quotes, or its type within the nearest
    // ancestor that has an identifier.
    static std::string nameOf(const ui::View&);

    // Input in window coordinates; each finishes with the touches lifted and what is due run.
    void tap(gfx::Point);
    void doubleTap(gfx::Point);
    void longPress(gfx::Point, double seconds = 0.8);
    void drag(gfx::Point from, gfx::Point to, double seconds = 0.3);
    // Two fingers 100 points apart about `center`, ending `scale` times as far apart.
    void pinch(gfx::Point center, double scale, double seconds = 0.3);
    // Two fingers turning by `radians` (clockwise on screen) about `center`.
    void rotate(gfx::Point center, double radians, double seconds = 0.3);
    // Typed text, to the first responder.
    bool type(std::string_view utf8);
    bool key(ui::Key, ui::KeyModifiers = {}, char32_t character = 0);
    // A file dropped on the window from the desktop, as the windowed host passes it on: to the application's
    // delegate, path unchecked.
    void drop(const std::filesystem::path&);
    // The window's close button, as the windowed host takes it (endApplication): the application terminates and
    // the work it starts on the way out (storing the open canvas) is finished, moving the clock on while work
    // outside the worker queues is unfinished. Nothing is delivered after it. Fails when that work overran its
    // limits, or when the app refused to end (the open canvas could not be stored), saying why.
    base::Expected<void> close();
    bool isClosed() const { return m_closed; }

    // Lays out and renders a frame now.
    Ref<gfx::Image> snapshot();
    // Paints the last frame if it was left unpainted (see kPaintOnlyLookedAtVariable).
    void paintOwedFrame();
    base::Expected<void> screenshot(const std::filesystem::path&);

private:
    void twoFingers(gfx::Point center, double startDistance, double endDistance, double startAngle, double endAngle,
        double seconds);
    std::uint64_t nextTouchId() { return m_nextTouchId++; }
    void finishFrameWork();

    base::RunLoop& m_loop;
    base::ManualClock& m_clock;
    ui::Window& m_window;
    std::unique_ptr<ui::Compositor> m_compositor;
    std::uint64_t m_nextTouchId { 1 };
    std::optional<base::Error> m_frameWorkFailure;
    bool m_framesWaitForWorkers { true };
    bool m_closed { false };
};

} // namespace host
