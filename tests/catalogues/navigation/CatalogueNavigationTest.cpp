/*
 * Drives the graphic and collage navigation controllers with simulated touches and key presses and
 * checks when these may pop a screen. The fixture turns a drag from the left edge or an Escape
 * press into window events and lets animations finish, so the stack can be read right afterwards.
 * One test walks the stack up and down, the other puts an editing screen on top and expects both
 * gestures to leave it alone.
 */
#include <functional>
#include <gtest/gtest.h>

#include "catalogues/screens/LMCollageNavigationVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "editor/LMEditorHost.h"
#include "platform/ui/window/TextInput.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using ui::testing::ScreenTest;

class CatalogueNavigationTest : public ScreenTest {
protected:
    // Drags one finger from x = 4 to x = 4 + 10 * 25 = 254 at a constant height, one move per
    // sixtieth of a second. The clock advances between events so that the drag has a duration and
    // a speed.
    void edgeSwipe()
    {
        window->sendTouches({ { 7, ui::TouchPhase::Began, { 4, 400 } } }, loop.now());
        for (int step = 1; step <= 10; ++step) {
            loop.advance(1.0 / 60);
            window->sendTouches({ { 7, ui::TouchPhase::Moved, { 4 + step * 25.0, 400 } } }, loop.now());
        }
        loop.advance(1.0 / 60);
        window->sendTouches({ { 7, ui::TouchPhase::Ended, { 254, 400 } } }, loop.now());
        finishAnimations();
    }

    void escape()
    {
        window->sendKeyEvent({ ui::Key::Escape });
        finishAnimations();
    }
};

// Both controllers allow going back exactly while there is a screen to go back to, by an edge drag or by
// Escape, also after popping back to the root.
TEST_F(CatalogueNavigationTest, BackGestureIsOnOnlyWithAScreenToGoBackTo)
{
    // The factory returns the common base class, so one loop body can serve both controllers.
    struct Case {
        const char* name;
        std::function<Ref<LMCatalogueNavigationVC>(Ref<ui::ViewController>)> make;
        bool useEscape;
    };
    const Case cases[] = {
        { "graphic, edge drag", [](auto root) { return base::makeRef<LMGraphicNavigationVC>(root); }, false },
        { "graphic, Escape", [](auto root) { return base::makeRef<LMGraphicNavigationVC>(root); }, true },
        { "collage, edge drag", [](auto root) { return base::makeRef<LMCollageNavigationVC>(root); }, false },
        { "collage, Escape", [](auto root) { return base::makeRef<LMCollageNavigationVC>(root); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto navigation = c.make(make("root"));
        show(navigation);
        auto back = [&] { c.useEscape ? escape() : edgeSwipe(); };

        EXPECT_FALSE(navigation->isBackGestureEnabled());
        // Going back at the root must change nothing; the same is tried again after the pop below.
        back();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);

        navigation->pushViewController(make("second"), false);
        finishAnimations();
        EXPECT_TRUE(navigation->isBackGestureEnabled());
        back();
        ASSERT_EQ(navigation->viewControllers().size(), 1u);
        EXPECT_EQ(navigation->topViewController()->title(), "root");
        EXPECT_FALSE(navigation->isBackGestureEnabled());
        back();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);

        // Two screens are left at once and by a call instead of a gesture, so the gesture must be
        // switched off by the stack's depth, not by the gesture's own end.
        navigation->pushViewController(make("second"), false);
        navigation->pushViewController(make("third"), false);
        finishAnimations();
        navigation->popToRootViewController(false);
        finishAnimations();
        EXPECT_FALSE(navigation->isBackGestureEnabled());
    }
}

// A screen that edits a canvas is left only through its own Back, which stores the canvas: neither the edge drag
// nor Escape pops it, nor does Escape dismiss the presented stack from under it.
TEST_F(CatalogueNavigationTest, AnEditingScreenIsNeitherSwipedNorEscapedAway)
{
    // Adds nothing to a plain view controller except the LMEditorHost base, so that base is what
    // must block the gesture.
    class EditingScreen : public ui::ViewController, public LMEditorHost { };
    for (bool useEscape : { false, true }) {
        SCOPED_TRACE(useEscape ? "Escape" : "edge drag");
        auto root = make("root");
        show(root);
        auto navigation = base::makeRef<LMCollageNavigationVC>(make("list"));
        // Presented over a root so that Escape would have a stack to dismiss if the navigation
        // controller let it through.
        root->present(navigation, false);
        finishAnimations();
        navigation->pushViewController(base::makeRef<EditingScreen>(), false);
        finishAnimations();
        EXPECT_FALSE(navigation->isBackGestureEnabled());
        useEscape ? escape() : edgeSwipe();
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(root->presentedViewController(), navigation.get());
        navigation->dismiss(false);
        finishAnimations();
    }
}

} // namespace
