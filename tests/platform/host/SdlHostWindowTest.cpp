// The window host in a real X server: what the window shows after each frame is the frame the compositor painted,
// and that frame is a whole repaint's picture. Input comes through the server as a person's mouse gives it.
#include "platform/host/SdlHost.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/render/FrameDamage.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TraitCollection.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/support/GraphicsDrivers.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/XServerTestSupport.h"

namespace host::testing {
namespace {

    constexpr const char* kTitle = "window host test";
    constexpr gfx::Size kPoints { 200, 300 };
    constexpr double kScale = 2;
    constexpr gfx::Rect kListFrame { 0, 36, 200, 230 };
    constexpr double kRowHeight = 56;
    constexpr int kRows = 30;
    // One notch of the wheel, in points.
    constexpr double kNotch = 40;
    // A guard against a server that never answers; every wait is on a condition.
    constexpr auto kGuard = std::chrono::seconds(10);

    gfx::Color rowColour(int index)
    {
        return gfx::Color::fromHSB(std::fmod(index * 0.137, 1.0), 0.35 + 0.04 * (index % 5), 0.95);
    }

    // A tile that notes every touch that reaches it (a list's item is chosen by a touch that ends on it).
    class TouchedTile final : public ui::View {
    public:
        using View::View;
        void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override
        {
            ++touched;
            View::touchesBegan(touches, event);
        }
        int touched { 0 };
    };

    Ref<ui::Label> label(gfx::Rect frame, const std::string& text)
    {
        auto made = ui::Label::create(frame);
        made->setText(text);
        return made;
    }

    class SdlHostWindowTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (!TestXServer::installed())
                GTEST_SKIP() << "Xvfb is not installed";
            ASSERT_TRUE(server.running()) << "the X server did not start";
            ui::Screen::main().configure({ kPoints, kScale, ui::UserInterfaceIdiom::Phone });
            ui::TraitCollection::setCurrentStyle(ui::InterfaceStyle::Light);
            buildScreen();
            auto made = SdlHost::create(loop.loop(), *window, kTitle);
            ASSERT_TRUE(made.hasValue()) << made.error().toString();
            host = std::move(made.value());
            testing_support::keepGraphicsDriversLoaded();
            ASSERT_TRUE(pumpUntil([&] { return (xWindow = server.viewableWindow(kTitle)) != 0; }))
                << "the window was not mapped";
            // As the host's run does before its loop.
            host->compositor().renderFrame();
            ASSERT_TRUE(windowShowsTheFrame());
        }

        void TearDown() override
        {
            host = nullptr;
            window = nullptr;
            ui::Application::shared().reset();
        }

        // A top bar with a badge and a spinner, a list of rows (every fourth a row of tiles that scrolls
        // sideways), a tab bar, and a panel below the window that slides up over it.
        void buildScreen()
        {
            window = ui::Window::create();
            window->setBackgroundColor(gfx::Color::white());
            stage = ui::View::create({ { 0, 0 }, kPoints });
            stage->setBackgroundColor(gfx::Color::white());
            auto bar = ui::View::create({ 0, 0, 200, 36 });
            bar->setBackgroundColor(gfx::Color(0.15, 0.2, 0.45));
            auto title = label({ 10, 8, 120, 20 }, "Templates");
            title->setTextColor(gfx::Color::white());
            bar->addSubview(title);
            badge = ui::View::create({ 136, 10, 16, 16 });
            badge->setBackgroundColor(gfx::Color(0.9, 0.2, 0.2));
            badge->layer().setCornerRadius(8);
            bar->addSubview(badge);
            spinner = ui::ActivityIndicator::create();
            spinner->setColor(gfx::Color::white());
            spinner->setCenter({ 178, 18 });
            bar->addSubview(spinner);
            stage->addSubview(bar);

            list = ui::ScrollView::create(kListFrame);
            list->setBackgroundColor(gfx::Color::white());
            list->setContentSize({ kListFrame.width(), kRows * kRowHeight });
            for (int index = 0; index < kRows; ++index)
                list->addSubview(index % 4 == 2 ? sidewaysRow(index) : plainRow(index));
            stage->addSubview(list);
            auto tabs = ui::View::create({ 0, 266, 200, 34 });
            tabs->setBackgroundColor(gfx::Color(0.93, 0.93, 0.95));
            tabs->addSubview(label({ 20, 8, 60, 18 }, "Create"));
            tabs->addSubview(label({ 120, 8, 60, 18 }, "Projects"));
            stage->addSubview(tabs);
            window->addSubview(stage);

            panel = ui::View::create({ 0, kPoints.height, 200, 110 });
            panel->setBackgroundColor(gfx::Color(0.98, 0.75, 0.35));
            panel->layer().setCornerRadius(12);
            panel->addSubview(label({ 16, 12, 160, 20 }, "Background"));
            for (int index = 0; index < 4; ++index) {
                auto swatch = ui::View::create({ 16 + index * 44.0, 44, 36, 36 });
                swatch->setBackgroundColor(rowColour(index * 7));
                panel->addSubview(swatch);
            }
            window->addSubview(panel);
            window->makeKeyAndVisible();
        }

        Ref<ui::View> plainRow(int index)
        {
            auto row = ui::View::create({ 0, index * kRowHeight, 200, kRowHeight - 4 });
            row->setBackgroundColor(rowColour(index));
            row->addSubview(label({ 12, 16, 100, 20 }, "Row " + std::to_string(index)));
            auto mark = ui::View::create({ 150 + (index % 3) * 12.0, 14, 24, 24 });
            mark->setBackgroundColor(rowColour(index + 11));
            mark->layer().setCornerRadius(5);
            row->addSubview(mark);
            return row;
        }

        Ref<ui::View> sidewaysRow(int index)
        {
            auto row = ui::ScrollView::create({ 0, index * kRowHeight, 200, kRowHeight - 4 });
            row->setBackgroundColor(gfx::Color(0.97, 0.97, 0.97));
            row->setContentSize({ 6 * 86.0, kRowHeight - 4 });
            for (int tile = 0; tile < 6; ++tile) {
                auto view = base::makeRef<TouchedTile>(gfx::Rect { 4 + tile * 86.0, 2, 80, kRowHeight - 8 });
                tiles.push_back(view.get());
                view->setBackgroundColor(rowColour(index * 6 + tile + 3));
                view->addSubview(label({ 8, 14, 64, 18 }, "Tile " + std::to_string(tile)));
                row->addSubview(view);
            }
            sideways.push_back(row.get());
            return row;
        }

        // Handles what the server sends the window until `done` holds; false when the guard runs out first.
        bool pumpUntil(const std::function<bool()>& done)
        {
            auto end = std::chrono::steady_clock::now() + kGuard;
            while (!done()) {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                host->waitForEvents(0.05);
            }
            return true;
        }

        // One frame interval on the manual clock: the frame due in it is painted and shown.
        void nextFrame() { loop.advance(ui::Compositor::kFrameInterval); }

        static gfx::IntPoint windowPixel(gfx::Point point)
        {
            return { int(std::lround(point.x * kScale)), int(std::lround(point.y * kScale)) };
        }

        // Whether the last frame painted is a whole repaint's picture and the window comes to show every pixel of
        // it (the server shows a present once it gets to it).
        ::testing::AssertionResult windowShowsTheFrame()
        {
            auto& compositor = host->compositor();
            gfx::BitmapContext* frame = compositor.frameBuffer();
            if (!frame)
                return ::testing::AssertionFailure() << "no frame was painted";
            auto painted = ui::testing::pixelBytes(*frame->makeImage());
            auto whole = ui::testing::renderLayer(
                window->layer(), compositor.size(), compositor.scale(), compositor.lastFrameTimeForTesting());
            if (painted != ui::testing::pixelBytes(*whole))
                return ::testing::AssertionFailure() << "the frame is not what a whole repaint paints";
            gfx::IntSize size = frame->pixelSize();
            std::vector<std::uint32_t> expected;
            for (size_t at = 0; at < painted.size(); at += 4) {
                if (painted[at + 3] != 255)
                    return ::testing::AssertionFailure() << "the frame is not opaque";
                expected.push_back(
                    std::uint32_t(painted[at]) << 16 | std::uint32_t(painted[at + 1]) << 8 | painted[at + 2]);
            }
            auto end = std::chrono::steady_clock::now() + kGuard;
            while (true) {
                auto shown = server.windowPixels(xWindow, size);
                size_t stale = 0;
                size_t first = expected.size();
                for (size_t at = 0; at < expected.size(); ++at) {
                    if (at >= shown.size() || shown[at] != expected[at]) {
                        first = std::min(first, at);
                        ++stale;
                    }
                }
                if (stale == 0)
                    return ::testing::AssertionSuccess();
                if (std::chrono::steady_clock::now() > end) {
                    std::ostringstream out;
                    out << stale << " of " << expected.size() << " pixels the window shows are not the frame's";
                    if (first < shown.size()) {
                        out << "; the first at " << first % size_t(size.width) << "," << first / size_t(size.width)
                            << ": " << std::hex << shown[first] << " for " << expected[first];
                    }
                    return ::testing::AssertionFailure() << out.str();
                }
            }
        }

        // Notches of the wheel (button 4 up, 5 down) with the pointer at `point`: each moves the list by a notch,
        // and the next frame shows it.
        void wheel(gfx::Point point, unsigned button, int notches)
        {
            server.movePointer(xWindow, windowPixel(point));
            auto shifted = ui::FrameDamage::shiftedFrames.watch();
            for (int notch = 0; notch < notches; ++notch) {
                SCOPED_TRACE("notch " + std::to_string(notch + 1));
                double before = list->contentOffset().y;
                server.clickButton(button);
                ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y != before; }))
                    << "the wheel did not move the list";
                EXPECT_EQ(list->contentOffset().y, before + (button == 5 ? kNotch : -kNotch));
                nextFrame();
                ASSERT_TRUE(windowShowsTheFrame());
            }
            // The frames moved the list's pixels rather than paint them again.
            EXPECT_GT(shifted.count(), 0u);
        }

        // A row that scrolls sideways, all of it in view.
        ui::ScrollView* sidewaysRowInView() const
        {
            gfx::Rect shown = list->bounds();
            for (ui::ScrollView* row : sideways) {
                if (row->frame().minY() >= shown.minY() && row->frame().maxY() <= shown.maxY())
                    return row;
            }
            return nullptr;
        }

        // A drag up the list a frame at a time, let go while moving.
        void dragAndFling()
        {
            gfx::Point start { 100, 220 };
            server.movePointer(xWindow, windowPixel(start));
            server.pressButton(1);
            ASSERT_TRUE(pumpUntil([&] { return window->touchDispatcher().hasActiveTouches(); }));
            double from = list->contentOffset().y;
            auto shifted = ui::FrameDamage::shiftedFrames.watch();
            for (int step = 1; step <= 4; ++step) {
                SCOPED_TRACE("step " + std::to_string(step));
                loop.advance(ui::Compositor::kFrameInterval);
                server.movePointer(xWindow, windowPixel(start - gfx::Point(0, 30 * step)));
                ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y == from + 30 * step; }))
                    << "the list did not follow the drag";
                nextFrame();
                ASSERT_TRUE(windowShowsTheFrame());
            }
            server.releaseButton(1);
            ASSERT_TRUE(pumpUntil([&] { return !window->touchDispatcher().hasActiveTouches(); }));
            for (int frame = 0; frame < 8; ++frame) {
                SCOPED_TRACE("fling frame " + std::to_string(frame));
                nextFrame();
                ASSERT_TRUE(windowShowsTheFrame());
            }
            EXPECT_GT(list->contentOffset().y, from + 120) << "the list flings on";
            EXPECT_GT(shifted.count(), 0u);
            // Stopped there, so the steps after show their own changes alone.
            list->stopScrolling();
        }

        // Frames of animations that run for `seconds`, and the one after they end.
        void animationFrames(double seconds)
        {
            int frames = int(std::ceil(seconds / ui::Compositor::kFrameInterval)) + 1;
            for (int frame = 0; frame < frames; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                nextFrame();
                ASSERT_TRUE(windowShowsTheFrame());
            }
        }

        TestXServer server { { 640, 720 } };
        testing_support::ScopedEnvironment scale { "VANTOR_WINDOW_SCALE", "2" };
        ui::testing::ManualMainLoop loop;
        Ref<ui::Window> window;
        Ref<ui::View> stage;
        Ref<ui::View> badge;
        Ref<ui::ActivityIndicator> spinner;
        Ref<ui::ScrollView> list;
        std::vector<ui::ScrollView*> sideways;
        std::vector<TouchedTile*> tiles;
        Ref<ui::View> panel;
        std::unique_ptr<SdlHost> host;
        unsigned long xWindow { 0 };
    };

    TEST_F(SdlHostWindowTest, TheWindowShowsEveryFrameAsPainted)
    {
        struct Step {
            const char* name;
            std::function<void()> run;
        };
        const Step steps[] = {
            { "twelve notches of the wheel down the list",
                [&] {
                    wheel({ 100, 150 }, 5, 12);
                } },
            { "the wheel up over a row that scrolls sideways",
                [&] {
                    ui::ScrollView* row = sidewaysRowInView();
                    ASSERT_NE(row, nullptr);
                    gfx::Point centre = row->convertPointToView({ 100, row->bounds().height() / 2 }, window.get());
                    ui::View* hit = window->hitTest(centre, nullptr);
                    ASSERT_TRUE(hit && (hit == row || hit->isDescendantOf(*row)));
                    wheel(centre, 4, 3);
                    EXPECT_EQ(row->contentOffset(), gfx::Point()) << "the row did not move sideways";
                } },
            { "a drag up the list and its fling", [&] { dragAndFling(); } },
            { "a spinner turning and a badge fading",
                [&] {
                    spinner->startAnimating();
                    ui::View::animate(0.2, [&] { badge->setAlpha(0.3); });
                    animationFrames(0.2);
                } },
            { "a panel sliding up as the screen moves up for it",
                [&] {
                    // Nothing else animating, the screen slides as a whole.
                    spinner->stopAnimating();
                    auto shifted = ui::FrameDamage::shiftedFrames.watch();
                    ui::View::animate(0.25, [&] {
                        stage->setFrame({ { 0, -60 }, kPoints });
                        panel->setFrame({ 0, 190, 200, 110 });
                    });
                    animationFrames(0.25);
                    // The screen's pixels were moved, not painted again, and the window took them.
                    EXPECT_GT(shifted.count(), 0u);
                } },
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            ASSERT_NO_FATAL_FAILURE(step.run());
        }
    }

    // A wheel with or without modifiers scrolls or pinches, and never reaches a view as a touch (which a list takes
    // as a tap on the item under the pointer). Sideways, left shows what lies to the left.
    TEST_F(SdlHostWindowTest, TheWheelScrollsSidewaysAndNeverTaps)
    {
        ui::ScrollView* row = sidewaysRowInView();
        ASSERT_NE(row, nullptr);
        gfx::Point centre = row->convertPointToView({ 100, row->bounds().height() / 2 }, window.get());
        int pinches = 0;
        row->addGestureRecognizer(ui::PinchGestureRecognizer::create([&](ui::GestureRecognizer&) { ++pinches; }));
        server.giveFocus(xWindow);
        ASSERT_TRUE(pumpUntil([] { return ui::Application::shared().isActive(); })) << "the window took no focus";
        server.movePointer(xWindow, windowPixel(centre));
        auto touchedTiles = [&] {
            int touched = 0;
            for (auto* tile : tiles)
                touched += tile->touched;
            return touched;
        };
        struct Case {
            const char* name;
            const char* modifier;
            unsigned button;
            double sideways;
        };
        // In the order run: each starts where the one before left the row.
        const Case cases[] = {
            { "Shift and the wheel down go right", "Shift_L", 5, kNotch },
            { "Shift and the wheel up go back left", "Shift_L", 4, -kNotch },
            { "the tilt wheel right goes right", nullptr, 7, kNotch },
            { "the tilt wheel left goes back left", nullptr, 6, -kNotch },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            double listBefore = list->contentOffset().y;
            double before = row->contentOffset().x;
            if (c.modifier)
                server.pressKey(c.modifier);
            server.clickButton(c.button);
            if (c.modifier)
                server.releaseKey(c.modifier);
            ASSERT_TRUE(pumpUntil([&] { return row->contentOffset().x != before || touchedTiles() > 0; }))
                << "the wheel did not move the row";
            EXPECT_EQ(row->contentOffset().x, before + c.sideways);
            EXPECT_EQ(list->contentOffset().y, listBefore) << "the list moved";
            EXPECT_EQ(touchedTiles(), 0) << "the wheel touched a tile";
            loop.advance(0.3);
        }

        // At the row's start, left has nothing more to show.
        ASSERT_EQ(row->contentOffset().x, 0);
        double listBefore = list->contentOffset().y;
        server.clickButton(6);
        server.clickButton(5);
        ASSERT_TRUE(pumpUntil([&] { return list->contentOffset().y != listBefore; })) << "the wheel down did not come";
        EXPECT_EQ(row->contentOffset().x, 0);

        // Ctrl and the wheel pinch for the recognisers, and reach no tile.
        list->setContentOffset({ 0, listBefore });
        server.pressKey("Control_L");
        server.clickButton(4);
        server.releaseKey("Control_L");
        ASSERT_TRUE(pumpUntil([&] { return pinches > 0 || touchedTiles() > 0; })) << "the wheel did not pinch";
        loop.advance(0.3);
        EXPECT_EQ(touchedTiles(), 0) << "the pinch touched a tile";
        EXPECT_FALSE(window->touchDispatcher().hasActiveTouches());

        // Over a page that does not scroll up or down, the plain wheel would do nothing: it moves the row, down going
        // right as with Shift.
        list->setScrollEnabled(false);
        for (unsigned button : { 5u, 4u }) {
            SCOPED_TRACE(button == 5 ? "the wheel down on a still page" : "the wheel up on a still page");
            double before = row->contentOffset().x;
            server.clickButton(button);
            ASSERT_TRUE(pumpUntil([&] { return row->contentOffset().x != before; }))
                << "the wheel did not move the row";
            EXPECT_EQ(row->contentOffset().x, before + (button == 5 ? kNotch : -kNotch));
            EXPECT_EQ(list->contentOffset().y, listBefore) << "the still page moved";
        }
    }

    // The pointer is an I-beam over a field, and the arrow again off it.
    TEST_F(SdlHostWindowTest, ThePointerIsAnIBeamOverText)
    {
        auto field = ui::TextField::create({ 20, 4, 100, 28 });
        field->setBackgroundColor(gfx::Color::white());
        window->addSubview(field);
        struct Step {
            const char* name;
            gfx::Point point;
            bool text;
        };
        const Step steps[] = {
            { "over the field", { 60, 18 }, true },
            { "over the list", { 100, 150 }, false },
            { "over the field again", { 30, 10 }, true },
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            server.movePointer(xWindow, windowPixel(step.point));
            EXPECT_TRUE(pumpUntil([&] { return host->showsTextCursorForTesting() == step.text; }));
        }
    }

    // A field the app gives the keyboard to with no event from the desktop (a dialog that opens with its field
    // ready) takes the very first key typed, also after another field had the keyboard and gave it up.
    TEST_F(SdlHostWindowTest, AFieldTheAppFocusesTakesTheFirstKeyTyped)
    {
        auto earlier = ui::TextField::create({ 20, 4, 100, 28 });
        auto dialogField = ui::TextField::create({ 20, 40, 100, 28 });
        window->addSubview(earlier);
        window->addSubview(dialogField);
        server.giveFocus(xWindow);
        ASSERT_TRUE(pumpUntil([] { return ui::Application::shared().isActive(); })) << "the window took no focus";
        struct Step {
            const char* name;
            ui::TextField* field;
            const char* key;
            const char* text;
        };
        const Step steps[] = {
            { "the first field", earlier.get(), "a", "a" },
            { "the dialog's field, after the first gave the keyboard up", dialogField.get(), "b", "b" },
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.name);
            if (auto* editing = window->activeTextInput())
                dynamic_cast<ui::View*>(editing)->resignFirstResponder();
            // Any event in between, as the desktop sends them while the user works.
            server.movePointer(xWindow, windowPixel({ 100, 150 + (&step - steps) * 10.0 }));
            host->waitForEvents(0.05);
            ASSERT_TRUE(step.field->becomeFirstResponder());
            server.pressKey(step.key);
            server.releaseKey(step.key);
            EXPECT_TRUE(pumpUntil([&] { return step.field->text() == step.text; }))
                << "the field holds \"" << step.field->text() << "\"";
        }
        dialogField->resignFirstResponder();
    }

} // namespace
} // namespace host::testing
