#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextRange.h"
#include "platform/ui/View.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TextInput.h"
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

// A text control held to a bound of five bytes, edited as a person would: what it takes, what it refuses and why.
// The same for every text control, which share their editing.
template<class TextControl> void expectEditsHeldToABound(Window& window, TextControl& control)
{
    auto bound = [](std::string_view text) -> std::optional<std::string> {
        if (text.size() <= 5)
            return std::nullopt;
        return "too long: " + std::to_string(text.size());
    };
    std::vector<std::string> refusals;
    control.setTextBound(bound, [&refusals](const std::string& reason) { refusals.push_back(reason); });
    const KeyEvent paste { Key::Character, { false, true, false }, U'v' };
    struct Case {
        const char* name;
        std::string start;
        // Selected before the edit (none: the caret at the end).
        std::optional<text::TextRange> selection;
        const char* typed;
        const char* pasted;
        bool backspace;
        std::string after;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        { "typing within", "abc", std::nullopt, "de", nullptr, false, "abcde", {} },
        { "typing past", "abcde", std::nullopt, "f", nullptr, false, "abcde", { "too long: 6" } },
        { "a paste past", "ab", std::nullopt, nullptr, "cdefgh", false, "ab", { "too long: 8" } },
        { "a paste over a selection, within", "abcde", text::TextRange { 0, 5 }, nullptr, "xyz", false, "xyz", {} },
        // A text set from code past the bound can still be shortened, but not kept as long with other letters.
        { "a delete from a text past", "abcdefgh", std::nullopt, nullptr, nullptr, true, "abcdefg", {} },
        { "a letter over one of a text past", "abcdefgh", text::TextRange { 0, 1 }, "X", nullptr, false, "abcdefgh",
            { "too long: 8" } },
    };
    control.becomeFirstResponder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusals.clear();
        control.setText(c.start);
        if (c.selection)
            control.setSelectedRange(*c.selection);
        if (c.typed)
            window.sendText(c.typed);
        if (c.pasted) {
            Pasteboard::general().setString(c.pasted);
            window.sendKeyEvent(paste);
        }
        if (c.backspace)
            window.sendKeyEvent({ Key::Backspace });
        EXPECT_EQ(control.text(), c.after);
        EXPECT_EQ(refusals, c.refused);
    }
    // Without a bound every edit is taken.
    control.setTextBound(nullptr, nullptr);
    control.setText("abcde");
    window.sendText("f");
    EXPECT_EQ(control.text(), "abcdef");
}

} // namespace ui::testing
