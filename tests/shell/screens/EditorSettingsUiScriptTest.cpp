// The editing screen's settings drop-down, opened from the home's blank canvas on a phone and a pad: it hangs under
// the gear that opened it, inside the window, and no label of its rows runs into a switch or a radio circle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ui/Control.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using shell_ui_script_test::AppUiScriptTest;
using testing_support::viewById;

gfx::Rect inWindow(const ui::View& view)
{
    return view.convertRectToView(view.bounds(), nullptr);
}

// Where a label's words are drawn: from its left edge, as wide as the words (a label narrower than its words
// lets them run on).
gfx::Rect wordsOf(const ui::Label& label)
{
    auto frame = inWindow(label);
    double width = std::ceil(label.intrinsicContentSize().width);
    return { frame.minX(), frame.minY(), std::max(frame.width(), width), frame.height() };
}

// Sharing more than an edge.
bool overlap(gfx::Rect a, gfx::Rect b)
{
    return !a.intersection(b).isEmpty();
}

using EditorSettingsUiScriptTest = AppUiScriptTest;

TEST_P(EditorSettingsUiScriptTest, TheDropDownHangsUnderItsGearWithEveryLabelClearOfTheControls)
{
    run(blankSquareCanvas() + "tap #btnSettings\nwait 0.3\nexpect #viewDropDownMenu\nscreenshot settings\n",
        "settings");
    auto* screen = editor();
    ASSERT_TRUE(screen);
    auto& menu = viewById(*screen, "viewDropDownMenu");
    auto gear = inWindow(viewById(*screen, "btnSettings"));
    auto box = inWindow(menu);
    // Just under the gear, and across it.
    EXPECT_GE(box.minY(), gear.maxY());
    EXPECT_LE(box.minY() - gear.maxY(), 8.0);
    EXPECT_LT(box.minX(), gear.maxX());
    EXPECT_GT(box.maxX(), gear.minX());
    EXPECT_TRUE(window->bounds().contains(box));

    std::vector<const ui::Label*> labels;
    std::vector<const ui::View*> controls;
    std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
        if (auto* label = dynamic_cast<const ui::Label*>(&view))
            labels.push_back(label);
        else if (dynamic_cast<const ui::Switch*>(&view) || dynamic_cast<const ui::ImageView*>(&view))
            controls.push_back(&view);
        // A button's own parts (the appearances' tap targets have no title) are the button's.
        if (dynamic_cast<const ui::Control*>(&view))
            return;
        for (const auto& child : view.subviews())
            walk(*child);
    };
    walk(menu);
    ASSERT_EQ(labels.size(), 6u) << "two hints, the section's title and three appearances";
    ASSERT_EQ(controls.size(), 5u) << "two switches and three radio circles";
    for (const auto* control : controls)
        EXPECT_TRUE(box.contains(inWindow(*control))) << host->nameOf(*control);
    // Words are read apart from the circle or switch beside them only with some room between.
    constexpr double kRoom = 6;
    for (const auto* label : labels) {
        SCOPED_TRACE(label->text());
        auto words = wordsOf(*label);
        EXPECT_TRUE(box.contains(words));
        for (const auto* control : controls)
            EXPECT_FALSE(overlap(words.insetBy(-kRoom, 0), inWindow(*control))) << host->nameOf(*control);
    }
    // Each appearance takes a tap anywhere on its circle or its words, and on none of another's.
    struct Choice {
        const char* button;
        const char* radio;
        const char* title;
    };
    const Choice choices[] = {
        { "btnAutoMode", "igvRadioboxAuto", "Automatic" },
        { "btnLightMode", "igvRadioboxLight", "Light" },
        { "btnDarkMode", "igvRadioboxDark", "Dark" },
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.title);
        auto target = inWindow(viewById(*screen, choice.button));
        EXPECT_TRUE(target.contains(inWindow(viewById(*screen, choice.radio))));
        auto* label = dynamic_cast<ui::Label*>(host->findView(choice.title));
        ASSERT_TRUE(label);
        EXPECT_TRUE(target.contains(wordsOf(*label)));
        for (const auto& other : choices) {
            if (&other != &choice) {
                EXPECT_FALSE(overlap(target, inWindow(viewById(*screen, other.button)))) << other.button;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorSettingsUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
