#include <gtest/gtest.h>
#include <optional>

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// The canvas panel's colour button opens the colour panel; what it leaves behind depends on how the colour
// panel is left: Done keeps the last colour picked, Cancel brings back the background as it was when the
// colour panel opened, see-through or not.

namespace editor_screens_test::canvas_panel_colour {
namespace {

    struct Case {
        const char* name;
        bool transparentAtOpen;
        std::optional<gfx::Color> picked;
        bool done;
        bool transparentAfter;
        gfx::Color shownAfter;
    };

    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    const gfx::Color kRed { 0.9, 0.1, 0.1, 1 };

    class CanvasPanelColourTest : public EditScreenTest, public ::testing::WithParamInterface<Case> { };

    // On the tablet the panel's row (image, size, colour and see-through switch) spreads over the width instead
    // of keeping to its left half.
    TEST_F(CanvasPanelColourTest, OnATabletTheRowSpreadsOverTheWidth)
    {
        useScreen(ui::Screen::Configuration::pad());
        auto screen = openBlankCanvas(1000, 1000);
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        auto& root = panel->view();
        ASSERT_NEAR(root.bounds().width(), 820, 1);
        auto& container = viewById(*panel, "viewBgColorContainer");
        auto colour = container.convertRectToView(container.bounds(), &root);
        EXPECT_GT(colour.minX(), root.bounds().width() / 2) << colour.toString();
        EXPECT_LE(colour.maxX(), root.bounds().width()) << colour.toString();
        auto& sizeButton = viewById<ui::Button>(*panel, "btnChangeSize");
        auto size = sizeButton.convertRectToView(sizeButton.bounds(), &root);
        EXPECT_GT(size.midX(), root.bounds().width() / 4) << size.toString();
    }

    TEST_P(CanvasPanelColourTest, LeavingTheColourPanel)
    {
        const auto& c = GetParam();
        auto screen = openBlankCanvas(1000, 1000);
        auto canvas = screen->editorView();
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel) << "a blank design opens on the canvas panel";
        auto& transparent = viewById<ui::Switch>(*panel, "transparentSwitch");
        auto& colourButton = viewById<controls::LMColorButton>(*panel, "btnBgColor");
        if (c.transparentAtOpen) {
            host->tap(host->centerOf(transparent));
            settle();
            ASSERT_TRUE(canvas->enableTransparentBackground());
        }
        host->tap(host->centerOf(colourButton));
        settle();
        auto* picker = dynamic_cast<controls::LMMainColorPicker*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(picker) << "the colour panel is pushed";
        if (c.picked)
            picker->eyeDropperDidPickColor(*c.picked);
        if (c.done)
            picker->onApply();
        else
            picker->onCancel();
        settle();
        ASSERT_EQ(screen->navBottomTool()->topViewController(), panel);
        EXPECT_EQ(canvas->enableTransparentBackground(), c.transparentAfter);
        EXPECT_EQ(transparent.isOn(), c.transparentAfter);
        EXPECT_EQ(canvas->imgView()->backgroundColor(), c.transparentAfter ? gfx::Color::clear() : c.shownAfter);
        EXPECT_EQ(colourButton.color(), c.shownAfter);
    }

    const Case kCases[] = {
        { "CancelWhileSeeThrough", true, std::nullopt, false, true, gfx::Color::white() },
        { "PickedThenCancelledWhileSeeThrough", true, kRed, false, true, gfx::Color::white() },
        { "PickedThenCancelled", false, kRed, false, false, gfx::Color::white() },
        { "PickedAndDoneWhileSeeThrough", true, kRed, true, false, kRed },
        // The colour the panel opened with, picked, is a pick like any other.
        { "StartingColourPickedAndDoneWhileSeeThrough", true, gfx::Color::white(), true, false, gfx::Color::white() },
    };

    INSTANTIATE_TEST_SUITE_P(Leaving, CanvasPanelColourTest, ::testing::ValuesIn(kCases),
        [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editor_screens_test::canvas_panel_colour
