/*
 * Walks one canvas through a chain of edits and checks after each whether the play button is
 * visible. The steps are a table of actions run in order on the same screen, and each builds on
 * the state left by the last, so moving or removing one changes what the later ones mean. Text
 * comes and goes by panel choice, duplication, deletion, undo and redo.
 */
#include <functional>
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "platform/base/Bundle.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMCanvasText.h"
#include "text/LMEditTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/LMTextObjectView.h"
#include "text/TextModule.h"

// The header's play button shows while some text on the canvas carries an animation, whatever changed it:
// a choice in the text panel, a deletion, its undo, a duplicate.

namespace editor_screens_test {
namespace {

    class PlayButtonTest : public EditScreenTest, protected WithTextModule { };

    TEST_F(PlayButtonTest, FollowsWhetherAnyTextIsAnimated)
    {
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        auto textObject = LMCanvasText::addTextObject(
            *canvas, "Moving", LM_BUBBLE_TYPE::none, std::nullopt, text::TextAlignment::Center, false, 40);
        settle(0.5);
        // Looked up afresh on each call, because selecting, duplicating or deleting can put
        // another controller on top and a kept pointer could go stale.
        auto panel = [&] { return dynamic_cast<LMEditTextVC*>(screen->navBottomTool()->topViewController()); };
        ASSERT_TRUE(panel()) << "the new text is edited in its panel";
        // Entry 0 of the panel's list is "None", 1 "Fade", 2 "Drop".
        struct Step {
            const char* what;
            std::function<void()> action;
            bool shown;
        };
        // From "Drop chosen" on, the number of animated texts goes 1, 2, 1, 0, 1, 0. The button
        // must stay while one is left and hide only at 0.
        const std::vector<Step> steps = {
            { "a plain text", [] {}, false },
            { "Fade chosen", [&] { panel()->selectAnimationEffect(1); }, true },
            { "None chosen", [&] { panel()->selectAnimationEffect(0); }, false },
            { "Drop chosen", [&] { panel()->selectAnimationEffect(2); }, true },
            { "a duplicate", [&] { canvas->objects().duplicateObject(); }, true },
            { "the duplicate deleted", [&] { screen->deleteActiveObject(); }, true },
            { "the text selected and deleted",
                [&] {
                    // deleteActiveObject() works on the active object, so the original text is
                    // selected first.
                    textObject->showEditingHandles(true);
                    screen->deleteActiveObject();
                },
                false },
            { "the deletion undone", [&] { screen->undo(); }, true },
            { "the deletion redone", [&] { screen->redo(); }, false },
        };
        for (const auto& step : steps) {
            step.action();
            settle(0.3);
            EXPECT_EQ(!viewById<ui::Button>(*screen->viewTopBar(), "btnPlayAnimation").isHidden(), step.shown)
                << step.what;
        }
    }

} // namespace
} // namespace editor_screens_test
