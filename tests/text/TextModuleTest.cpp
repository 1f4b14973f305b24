/*
 * Registers the text module, then looks up what it should have added: the "Text" object kind,
 * which must recognise and copy a text object, and seven scenes across two storyboards.
 * Registration has to come first, as the lookups go through shared registries.
 */
#include "text/TextModule.h"

#include <gtest/gtest.h>

#include "editor/LMDocumentRegistry.h"
#include "platform/ui/screens/Storyboard.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "text/LMTextObjectView.h"

namespace {

TEST(TextModuleTest, RegistersTheTextKindAndTheScreens)
{
    ui::testing::ManualMainLoop loop;
    registerTextModule();
    auto* kind = LMDocumentRegistry::shared().objectKind("Text");
    ASSERT_TRUE(kind);
    auto object = LMTextObjectView::create({ 0, 0, 100, 100 });
    EXPECT_TRUE(kind->owns(*object));
    EXPECT_TRUE(std::dynamic_pointer_cast<LMTextObjectView>(kind->makeCopy(*object)));
    for (auto [storyboard, scene] : { std::pair { "PhotoEdit", "LMEnterTextVC" }, { "PhotoEdit", "LMEnterMemeTextVC" },
             { "EditorTool", "LMFontPickerVC" }, { "EditorTool", "LMEditShadowVC" }, { "EditorTool", "LMEditTextVC" },
             { "EditorTool", "LMEditTextBubblesVC" }, { "EditorTool", "LMEditBubbleTextVC" } }) {
        auto board = ui::Storyboard::named(storyboard);
        // Asserted because the board is dereferenced next; a scene that is missing only fails its
        // own expectation, so the others are still tried.
        ASSERT_TRUE(board) << storyboard;
        EXPECT_TRUE(board->instantiateViewController(scene)) << scene;
    }
}

} // namespace
