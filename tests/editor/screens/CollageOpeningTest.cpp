/*
 * Opens collage layouts from the collage list and follows them into the editing screen on the
 * fixture's navigation stack. A layout travels from the list, through the screen's canvas inputs,
 * to the collage view, whose mask views stand for the cells. Opening goes on after the call that
 * starts it, so the tests wait for the expected top screen and settle before they look. The last
 * test hands layout data straight to the list, to show what its change-of-layout flag decides.
 */
#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/collage/MaskView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    using CollageOpeningTest = EditScreenTest;

    // Null when the screen has no canvas, so callers assert before use. The pointer is borrowed
    // from the canvas and can be compared to tell whether the view was replaced.
    CollageView* collageOf(LMEditMainVC& screen)
    {
        auto canvas = screen.editorView();
        return canvas ? LMEditorViewCollage::collageViewOf(*canvas) : nullptr;
    }

    TEST_F(CollageOpeningTest, AListItemOpensACollageEditingScreen)
    {
        // Grid item 2: three cells; item 6 is listed as not rectangular.
        struct Case {
            int item;
            size_t cells;
            bool editableLayout;
        };
        for (const auto& c : { Case { 2, 3, true }, Case { 6, 2, false } }) {
            SCOPED_TRACE(c.item);
            auto screen = openCollage(c.item);
            ASSERT_TRUE(screen);
            EXPECT_EQ(screen->canvasInputs.mEditMode, shell::LM_MODE::_COLLAGE);
            ASSERT_TRUE(screen->canvasInputs.dicCollageInfo);
            // The fallback is the opposite of the expected value, so a missing key fails: item 2
            // expects true and falls back to false.
            EXPECT_EQ(
                screen->canvasInputs.dicCollageInfo->value("SVG_EDIT_LAYOUT", !c.editableLayout), c.editableLayout);
            EXPECT_EQ(
                screen->canvasInputs.dicCollageInfo->value("key", std::string()), std::to_string(c.item) + "Grid");
            auto* collage = collageOf(*screen);
            ASSERT_TRUE(collage);
            EXPECT_EQ(collage->arrayMaskViews().size(), c.cells);
            // Back to the start screen, so that the second case begins from the same stack as the
            // first.
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(CollageOpeningTest, ChangingTheLayoutReturnsToTheEditorWithItsPhotos)
    {
        auto screen = openCollage(2);
        ASSERT_TRUE(screen);
        auto* collage = collageOf(*screen);
        ASSERT_TRUE(collage);
        ASSERT_EQ(collage->arrayMaskViews().size(), 3u);
        // Photos go in as the photo chooser gives them: to the cell that asked.
        std::vector<Ref<gfx::Image>> photos;
        for (size_t i = 0; i < 2; ++i) {
            photos.push_back(makeImage(300 + int(i), 200));
            // The cell must ask first: didChooseImage names no cell itself.
            collage->maskViewDidSelectAddPhoto(*collage->arrayMaskViews()[i]);
            collage->didChooseImage(photos.back(), std::nullopt);
        }
        ASSERT_TRUE(collage->arrayMaskViews()[0]->image());
        ASSERT_TRUE(collage->arrayMaskViews()[1]->image());
        // Taken before the list is pushed, so an equal depth later means that the list has gone
        // and no second editor was added.
        size_t depth = navigation->viewControllers().size();

        auto list = pushCollageList(0, true);
        list->openCollage(4, &bundleCollageCategory(0));
        m_loop.runUntil([&] { return navigation->topViewController() == screen.get(); }, 60);
        settle();
        ASSERT_EQ(navigation->topViewController(), screen.get()) << "back on the same editing screen";
        EXPECT_EQ(navigation->viewControllers().size(), depth);
        ASSERT_EQ(collageOf(*screen), collage) << "the collage view is kept";
        ASSERT_EQ(collage->arrayMaskViews().size(), 4u) << "grid item 4 has four cells";
        EXPECT_TRUE(collage->arrayMaskViews()[0]->image());
        EXPECT_TRUE(collage->arrayMaskViews()[1]->image());
        EXPECT_FALSE(collage->arrayMaskViews()[2]->image());
    }

    TEST_F(CollageOpeningTest, AChangeOfLayoutWithoutAnEditorBelowDoesNothing)
    {
        auto list = pushCollageList(0, true);
        // The layout is given inline, so there is nothing to load and settling is enough.
        auto info = base::Json { { "SVG_DATA", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>" } };
        list->pushEditor(info);
        settle();
        EXPECT_EQ(navigation->topViewController(), list.get());
        // Without the flag a new editing screen opens.
        list->fromChangeLayoutFlag = false;
        // The same data again, so the flag alone makes the difference.
        list->pushEditor(info);
        settle();
        auto* editor = dynamic_cast<LMEditMainVC*>(navigation->topViewController());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->canvasInputs.mEditMode, shell::LM_MODE::_COLLAGE);
    }

} // namespace
} // namespace editor_screens_test
