#pragma once

#include <cstdint>

#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempHome.h"

namespace ui::testing {

// The "Vantor Test" fixture face: every glyph a rectangle with a round advance (H 0.7, I 0.3, o 0.6, x 0.5,
// space 0.25 em) and lines exactly one em tall, so text sizes are known in advance.
inline text::Font testFont(double size)
{
    static bool registered = [] {
        auto result
            = text::FontRegistry::the().registerFontFile(testing_support::fixturePath("text/VantorTest-Regular.ttf"));
        return result.hasValue();
    }();
    EXPECT_TRUE(registered);
    auto font = text::Font::named("VantorTest-Regular", size);
    EXPECT_TRUE(font.has_value());
    return font.value_or(text::Font::systemFont(size));
}

// A window on a manual clock that views can be put into and touched.
class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        Screen::main().configure(Screen::Configuration::phone());
        TraitCollection::setCurrentStyle(InterfaceStyle::Light);
    }
    ~WindowTest() override
    {
        window = nullptr;
        Application::shared().reset();
    }

    // Touches down and up at a point in `view`'s bounds space.
    void tap(View& view, gfx::Point point)
    {
        gfx::Point inWindow = view.convertPointToView(point, window.get());
        auto id = ++m_touch;
        window->sendTouches({ { id, TouchPhase::Began, inWindow } }, loop.now());
        loop.advance(1.0 / 60);
        window->sendTouches({ { id, TouchPhase::Ended, inWindow } }, loop.now());
        loop.runUntilIdle();
    }
    void tap(View& view) { tap(view, view.bounds().center()); }

    // A straight drag in `view`'s bounds space, one step per frame (fixed at the start: a scroll view's own
    // space moves while it scrolls, so drag scroll views in their superview's space).
    void drag(View& view, gfx::Point from, gfx::Point to, int steps = 10, bool lift = true)
    {
        auto id = ++m_touch;
        gfx::Point start = view.convertPointToView(from, window.get());
        gfx::Point end = view.convertPointToView(to, window.get());
        window->sendTouches({ { id, TouchPhase::Began, start } }, loop.now());
        for (int step = 1; step <= steps; ++step) {
            loop.advance(1.0 / 60);
            window->sendTouches(
                { { id, TouchPhase::Moved, start + (end - start) * (double(step) / steps) } }, loop.now());
        }
        if (lift) {
            loop.advance(1.0 / 60);
            window->sendTouches({ { id, TouchPhase::Ended, end } }, loop.now());
        }
        loop.runUntilIdle();
    }

    ManualMainLoop loop;
    Ref<Window> window { Window::create() };

private:
    std::uint64_t m_touch { 0 };
};

// A text control in the window in the test face, telling a recording delegate, which it lets go of at the end
// (the delegate dies before the window does).
template<class TextControl, class Delegate> class TextControlTest : public WindowTest {
protected:
    explicit TextControlTest(Ref<TextControl> made)
        : control(std::move(made))
    {
        control->setFont(testFont(10));
        control->setDelegate(&delegate);
        window->addSubview(control);
    }
    ~TextControlTest() override { control->setDelegate(nullptr); }

    Delegate delegate;
    Ref<TextControl> control;
};

} // namespace ui::testing
