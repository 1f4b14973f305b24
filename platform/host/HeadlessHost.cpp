/*
 * Drives a window with no display, by sending it made-up touches, keys and text and moving a
 * manual clock a frame at a time. A gesture sends its first touch, advances the clock between the
 * later ones and then settles the run loop, so its effects are in place when the call returns.
 * Views are looked up by query and located in window coordinates, the space touches are sent in.
 * Worker jobs can be waited for after each frame; the first failure of such a wait is kept until
 * takeFrameWorkFailure() collects it.
 */
#include "platform/host/HeadlessHost.h"
#include "platform/host/HeadlessOtherWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/base/BackgroundWork.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/AppEnding.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace host {

namespace {

    // Built on first use and shared by the installer below and the waits that read it.
    base::Hook<std::size_t()>& otherUnfinishedWorkHook()
    {
        static base::Hook<std::size_t()> hook;
        return hook;
    }

    // Read afresh for each wait, so a count installed after the host was made is still used.
    std::function<std::size_t()> otherUnfinishedWork()
    {
        return otherUnfinishedWorkHook().value();
    }

    // The distance between the two fingers of a pinch or rotation as it starts.
    constexpr double kTwoFingerDistance = 100;

    // Rounds to the nearest frame, with a minimum of two: 2.6 frames give 3 steps and a duration
    // of 0 gives 2. Callers can therefore divide by the result, and a moving gesture has a point
    // between its ends.
    int stepsFor(double seconds)
    {
        return std::max(2, int(std::lround(seconds / HeadlessHost::kStep)));
    }

    // The views from the root down to the view.
    std::vector<const ui::View*> pathTo(const ui::View& view)
    {
        std::vector<const ui::View*> path;
        for (const ui::View* current = &view; current; current = current->superview())
            path.push_back(current);
        std::reverse(path.begin(), path.end());
        return path;
    }

    // Whether `front` is drawn over `back`, neither containing the other: where their branches part, later
    // subviews are on top.
    bool isInFront(const ui::View& front, const ui::View& back)
    {
        // With paths root, A, x and root, B, the shared part has length 1, so A and B are compared
        // by their places among the root's subviews.
        auto frontPath = pathTo(front);
        auto backPath = pathTo(back);
        size_t common = 0;
        while (common < frontPath.size() && common < backPath.size() && frontPath[common] == backPath[common])
            ++common;
        // No shared root means separate trees, and a path used up means that one view contains the
        // other or is the same; neither case has a front.
        if (common == 0 || common == frontPath.size() || common == backPath.size())
            return false;
        auto subviews = frontPath[common - 1]->subviews();
        auto indexOf = [&](const ui::View* child) {
            return std::find_if(subviews.begin(), subviews.end(), [&](auto& view) { return view.get() == child; })
                - subviews.begin();
        };
        return indexOf(frontPath[common]) > indexOf(backPath[common]);
    }

    // The accessibility label wins over the text on screen. Used for naming a view in messages,
    // not for finding it.
    std::string shownText(const ui::View& view)
    {
        if (!view.accessibilityLabel().empty())
            return view.accessibilityLabel();
        if (auto* label = dynamic_cast<const ui::Label*>(&view))
            return label->text();
        if (auto* button = dynamic_cast<const ui::Button*>(&view))
            return button->currentTitle();
        return {};
    }

    std::string typeName(const ui::View& view)
    {
        // typeid on a reference to a polymorphic object gives its actual class, not ui::View. The
        // demangled text is allocated with malloc, hence std::free; if demangling fails, the raw
        // name is used.
        const char* mangled = typeid(view).name();
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
        return status == 0 && demangled ? demangled.get() : mangled;
    }

    // A leading # compares the identifier and nothing else, so a label showing "#1" is not found
    // by that text. Other queries must equal the whole text, case included.
    bool matches(const ui::View& view, std::string_view query)
    {
        if (!query.empty() && query.front() == '#')
            return view.accessibilityIdentifier() == query.substr(1);
        if (view.accessibilityLabel() == query)
            return true;
        if (auto* label = dynamic_cast<const ui::Label*>(&view))
            return label->text() == query;
        if (auto* button = dynamic_cast<const ui::Button*>(&view))
            return button->currentTitle() == query;
        // A placeholder shows only while the field is empty, so a field found this way stops
        // matching once it holds text.
        if (auto* field = dynamic_cast<const ui::TextField*>(&view))
            return !field->placeholder().empty() && field->placeholder() == query && field->text().empty();
        return false;
    }

} // namespace

HeadlessOtherWorkRegistration installHeadlessOtherUnfinishedWorkForTesting(std::function<std::size_t()> unfinishedCount)
{
    return otherUnfinishedWorkHook().install(std::move(unfinishedCount));
}

// Keeps references to the loop, clock and window, which must outlive the host. The compositor
// takes the window's size and the screen's scale as they are now.
HeadlessHost::HeadlessHost(base::RunLoop& loop, base::ManualClock& clock, ui::Window& window)
    : m_loop(loop)
    , m_clock(clock)
    , m_window(window)
{
    auto& screen = ui::Screen::main();
    m_compositor = std::make_unique<ui::Compositor>(
        m_loop, window.layer().shared_from_this(), window.bounds().size, screen.scale());
    // Only the exact value 1 turns this on. The null test comes first because a string_view cannot
    // be built from a null pointer.
    const char* paintOnlyLookedAt = std::getenv(kPaintOnlyLookedAtVariable);
    m_compositor->setPaintsOnlyWhenLooked(paintOnlyLookedAt && std::string_view(paintOnlyLookedAt) == "1");
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::advance(double seconds)
{
    // Work the app sent to worker queues on one frame is done before the clock moves to the next, however long
    // it takes in real time: what a script sees at a time on the app's clock does not depend on how fast the
    // machine is (an export that starts another stage after a pause on the clock shows its result on time).
    double end = m_clock.now() + std::max(0.0, seconds);
    // The body runs at least once, so advance(0) still gives the loop a turn. The last step is cut
    // to fit: 2.5 frames run as two whole steps and a half. The loop ends because m_loop.advance()
    // moves m_clock.
    do {
        m_loop.advance(std::min(kStep, end - m_clock.now()));
        if (m_framesWaitForWorkers)
            finishFrameWork();
    } while (m_clock.now() < end);
    m_loop.runUntilIdle();
}

// Lets worker jobs finish before the next frame, within a limit in real time. A failure is stored
// rather than returned, as advance() has no result to carry it.
void HeadlessHost::finishFrameWork()
{
    // Work that overran the limit once is not waited for again on every frame; the failure is reported.
    if (m_frameWorkFailure) {
        m_loop.runUntilIdle();
        return;
    }
    auto finished = base::finishBackgroundWork(m_loop, kBackgroundWorkTimeLimit, otherUnfinishedWork());
    if (!finished.hasValue())
        m_frameWorkFailure = finished.error();
}

// Hands the failure over once: a second call succeeds, and later frames wait for workers again.
base::Expected<void> HeadlessHost::takeFrameWorkFailure()
{
    if (!m_frameWorkFailure)
        return {};
    auto failure = std::move(*m_frameWorkFailure);
    m_frameWorkFailure.reset();
    return failure;
}

// Asks for no clock step, unlike advance(), so the time on the app's clock stays where the gesture
// left it.
void HeadlessHost::settle()
{
    m_loop.runUntilIdle();
}

// The error goes straight to the caller and is not stored, so it does not stop the waits after
// each frame.
base::Expected<void> HeadlessHost::finishBackgroundWork(double realTimeLimitSeconds)
{
    return base::finishBackgroundWork(m_loop, realTimeLimitSeconds, otherUnfinishedWork());
}

bool HeadlessHost::isVisible(const ui::View& view) const
{
    // One hidden or nearly transparent ancestor hides the view. Each alpha is tested alone, not
    // multiplied: 0.05 inside 0.05 still counts as visible. Overlap with the window by a part is
    // enough, and neither covering views nor clipping ancestors are considered here.
    for (const ui::View* current = &view; current; current = current->superview()) {
        if (current->isHidden() || current->alpha() <= 0.01)
            return false;
        if (current == &m_window)
            return view.convertRectToView(view.bounds(), &m_window).intersects(m_window.bounds());
    }
    // The walk ended without meeting this window, so the view is not in it.
    return false;
}

ui::View* HeadlessHost::findView(std::string_view query) const
{
    // Front to back: later subviews are on top.
    std::function<ui::View*(ui::View&)> search = [&](ui::View& view) -> ui::View* {
        // A hidden view rules out its whole subtree, so nothing below it is searched.
        if (view.isHidden())
            return nullptr;
        auto subviews = view.subviews();
        for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
            if (auto* found = search(**it))
                return found;
        }
        // Tested after the subviews, so a label inside a button is found before the button when
        // both match the query. Visibility comes second because it climbs to the window again for
        // each match.
        if (matches(view, query) && isVisible(view))
            return &view;
        return nullptr;
    };
    return search(m_window);
}

gfx::Point HeadlessHost::centerOf(const ui::View& view) const
{
    return view.convertPointToView(view.bounds().center(), &m_window);
}

// Hit-tests the view's centre, the point a tap would use, and returns the unrelated view that
// would take the touch there, or null.
ui::View* HeadlessHost::coveringView(const ui::View& view) const
{
    ui::View* hit = m_window.hitTest(centerOf(view), nullptr);
    // A hit inside the view, or on an ancestor that takes touches for it, does not count as
    // covering.
    if (!hit || hit->isDescendantOf(view) || view.isDescendantOf(*hit))
        return nullptr;
    if (isInFront(*hit, view))
        return hit;
    // A centre that an ancestor clips away is not shown there: the touch reaches what lies behind.
    gfx::Point centre = centerOf(view);
    // For example, a row centred at y 450 in a clipping list that ends at 400 is not shown there,
    // so a footer lying behind takes the touch and is returned.
    for (const ui::View* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->clipsToBounds() && !ancestor->convertRectToView(ancestor->bounds(), &m_window).contains(centre))
            return hit;
    }
    return nullptr;
}

// Picks the most exact name available: #save, then "Save" in quotes, then the class name, with the
// nearest identified ancestor added, as in ui::View in #toolbar.
std::string HeadlessHost::nameOf(const ui::View& view)
{
    if (!view.accessibilityIdentifier().empty())
        return "#" + view.accessibilityIdentifier();
    if (auto text = shownText(view); !text.empty())
        return "\"" + text + "\"";
    std::string name = typeName(view);
    for (const ui::View* ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (!ancestor->accessibilityIdentifier().empty())
            return name + " in #" + ancestor->accessibilityIdentifier();
    }
    return name;
}

void HeadlessHost::tap(gfx::Point point)
{
    // The same id on both events makes them one touch. The frame between them gives press and lift
    // different times and lets the app react to the press first.
    auto id = nextTouchId();
    m_window.sendTouches({ { id, ui::TouchPhase::Began, point } }, m_clock.now());
    advance(kStep);
    m_window.sendTouches({ { id, ui::TouchPhase::Ended, point } }, m_clock.now());
    settle();
}

void HeadlessHost::doubleTap(gfx::Point point)
{
    tap(point);
    // Six frames pass between the first lift and the second press, and each tap takes one more, so
    // the presses are seven frames apart.
    advance(kStep * 6);
    tap(point);
}

void HeadlessHost::longPress(gfx::Point point, double seconds)
{
    auto id = nextTouchId();
    m_window.sendTouches({ { id, ui::TouchPhase::Began, point } }, m_clock.now());
    // The finger stays still while time passes, so whatever waits for a hold can fire before the
    // lift.
    advance(seconds);
    m_window.sendTouches({ { id, ui::TouchPhase::Ended, point } }, m_clock.now());
    settle();
}

void HeadlessHost::drag(gfx::Point from, gfx::Point to, double seconds)
{
    auto id = nextTouchId();
    int steps = stepsFor(seconds);
    m_window.sendTouches({ { id, ui::TouchPhase::Began, from } }, m_clock.now());
    // Time moves before each point is sent. With 4 steps from x 0 to 100 the moves land on 25, 50,
    // 75 and 100, so the lift repeats the last point at the same time.
    for (int step = 1; step <= steps; ++step) {
        advance(seconds / steps);
        m_window.sendTouches(
            { { id, ui::TouchPhase::Moved, from + (to - from) * (double(step) / steps) } }, m_clock.now());
    }
    m_window.sendTouches({ { id, ui::TouchPhase::Ended, to } }, m_clock.now());
    settle();
}

void HeadlessHost::twoFingers(
    gfx::Point center, double startDistance, double endDistance, double startAngle, double endAngle, double seconds)
{
    auto first = nextTouchId();
    auto second = nextTouchId();
    // Puts a finger half the distance from the centre, on the side given by -1 or 1: distance 100
    // and angle 0 around (200, 200) give (150, 200) and (250, 200).
    auto place = [&](double distance, double angle, double side) {
        return center + gfx::Point(std::cos(angle), std::sin(angle)) * (side * distance / 2);
    };
    // Both touches go in one call, so the window sees the fingers land together.
    m_window.sendTouches({ { first, ui::TouchPhase::Began, place(startDistance, startAngle, -1) },
                             { second, ui::TouchPhase::Began, place(startDistance, startAngle, 1) } },
        m_clock.now());
    int steps = stepsFor(seconds);
    // Declared outside the loop because the lift below needs the final positions.
    double distance = startDistance;
    double angle = startAngle;
    for (int step = 1; step <= steps; ++step) {
        double t = double(step) / steps;
        distance = startDistance + (endDistance - startDistance) * t;
        angle = startAngle + (endAngle - startAngle) * t;
        advance(seconds / steps);
        m_window.sendTouches({ { first, ui::TouchPhase::Moved, place(distance, angle, -1) },
                                 { second, ui::TouchPhase::Moved, place(distance, angle, 1) } },
            m_clock.now());
    }
    m_window.sendTouches({ { first, ui::TouchPhase::Ended, place(distance, angle, -1) },
                             { second, ui::TouchPhase::Ended, place(distance, angle, 1) } },
        m_clock.now());
    settle();
}

void HeadlessHost::pinch(gfx::Point center, double scale, double seconds)
{
    // A scale of 2 spreads the fingers from 100 to 200 apart, while a scale below 1 brings them
    // together.
    twoFingers(center, kTwoFingerDistance, kTwoFingerDistance * scale, 0, 0, seconds);
}

void HeadlessHost::rotate(gfx::Point center, double radians, double seconds)
{
    // The distance stays fixed while both fingers turn about the centre; the sign of the angle
    // sets the direction.
    twoFingers(center, kTwoFingerDistance, kTwoFingerDistance, 0, radians, seconds);
}

bool HeadlessHost::type(std::string_view utf8)
{
    // The window's answer is kept before settling, so it tells whether the text was taken, not
    // what came of it.
    bool typed = m_window.sendText(utf8);
    settle();
    return typed;
}

// Goes straight to the delegate, without touches or a check that the file exists; with no delegate
// nothing is delivered.
void HeadlessHost::drop(const std::filesystem::path& file)
{
    auto& application = ui::Application::shared();
    if (auto* delegate = application.delegate())
        delegate->didDropFile(application, file);
    settle();
}

base::Expected<void> HeadlessHost::close()
{
    if (m_closed)
        return {};
    // Set before the ending starts, so a later call returns success without ending the app twice,
    // even if the first call failed.
    m_closed = true;
    // What the app does on its way out may wait on its clock (a save starts a moment after it is asked for), so
    // the clock moves a frame at a time, the worker queues' work finished after each, while the end is held.
    auto ending = endApplication(
        [this](const std::function<bool()>& held, double limit) -> base::Expected<void> {
            // The limit is counted in steps of the app's clock, so real time spent waiting for
            // workers does not use it up.
            for (double waited = 0; held() && waited < limit; waited += kStep)
                advance(kStep);
            // A worker failure is reported ahead of the timeout, and taking it here clears it.
            RETURN_IF_ERROR(takeFrameWorkFailure());
            // Asked again because the loop stops either when the hold is released or when the
            // limit is reached.
            if (held())
                return base::makeError(base::ErrorCode::Timeout,
                    "the app was still ending after " + std::to_string(int(limit)) + " s on its clock");
            return {};
        },
        [this] { return finishBackgroundWork(); });
    // Without a window to stay open, an end the app refused is a failure to report.
    if (ending.error)
        return *ending.error;
    return {};
}

bool HeadlessHost::key(ui::Key key, ui::KeyModifiers modifiers, char32_t character)
{
    bool used = m_window.sendKeyEvent({ key, modifiers, character });
    settle();
    return used;
}

Ref<gfx::Image> HeadlessHost::snapshot()
{
    settle();
    // The compositor draws only when a frame is still owed (a change not yet shown, an animation running);
    // a frame settle() already drew is the picture.
    return m_compositor->snapshot();
}

// Does not settle first, unlike snapshot(), and gives back no picture.
void HeadlessHost::paintOwedFrame()
{
    m_compositor->paintOwedFrame();
}

base::Expected<void> HeadlessHost::screenshot(const std::filesystem::path& path)
{
    auto image = snapshot();
    if (!image)
        return base::makeError(base::ErrorCode::Unknown, "no frame to save");
    ASSIGN_OR_RETURN(auto bytes, gfx::encodePng(*image));
    std::error_code error;
    // A bare file name has no parent to create. An error here is not returned; the result of the
    // write is what the caller sees.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    return base::writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace host
