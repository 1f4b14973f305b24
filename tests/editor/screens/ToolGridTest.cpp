// The editing screen's tool grid as each kind of canvas opens it: new, and reopened from its saved project by its
// id alone, as the projects tab opens it.
#include <gtest/gtest.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "platform/av/Player.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

namespace editor_screens_test {
namespace {

    using Titles = std::vector<std::string>;

    // Fixture that opens clip canvases and takes a canvas through saving and reopening. Each
    // helper ends with the new screen pushed and hands it back, so a test reads the tool row and
    // play button the same way whether the canvas is new or reopened.
    class ToolGridTest : public EditScreenTest {
    protected:
        // The width the row of tools takes when nothing limits it: its content's.
        static double toolRowWidth(LMEditSubMenuMainVC& tools)
        {
            auto& row = viewById<ui::CollectionView>(tools, "toolCollectionView");
            // The content size comes from layout, so a pending layout is done first; otherwise the
            // width could belong to an earlier state of the row.
            row.layoutIfNeeded();
            return row.contentSize().width;
        }
        static Titles titles(LMEditMainVC& screen) { return shownToolTitles(toolGrid(screen)); }
        Ref<LMEditMainVC> openClip(shell::LM_EDIT_SOURCE_TYPE type)
        {
            av::testing::ClipSpec spec;
            spec.frameCount = 30;
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
            // Video and GIF canvases share the photo mode and an mp4 clip; the source type alone
            // tells them apart.
            screen->canvasInputs.editSourceType = type;
            // The counter goes up before use, giving clip1.mp4, then clip2.mp4, so a later clip in
            // the same test doesn't overwrite one that an earlier project was made from.
            screen->canvasInputs.editVideoURL
                = av::testing::clipIn(m_home.path(), spec, "clip" + std::to_string(++m_clips) + ".mp4");
            return push(screen);
        }
        // The screen's canvas edited and left by Back, which saves it, then opened again by its project's id on
        // a new screen.
        Ref<LMEditMainVC> saveAndReopen(LMEditMainVC& screen)
        {
            auto canvas = screen.editorView();
            // Nothing on the canvas really changes; setting the flag is enough for Back to have
            // something to save.
            canvas->document().setHasEdits(true);
            host->tap(host->centerOf(viewById<ui::Button>(screen, "btnBack")));
            settle();
            EXPECT_TRUE(canvas->inputs().localProjectId);
            navigation->popToRootViewController(false);
            settle();
            auto reopened = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            // Mode and source type are left unset here, so the row and play button must follow
            // from the saved project. A missing id has already failed the EXPECT above, which
            // doesn't stop the helper, and value_or avoids reading an empty optional.
            reopened->canvasInputs.localProjectId = canvas->inputs().localProjectId.value_or("");
            return push(reopened);
        }

        int m_clips { 0 };
    };

    TEST_F(ToolGridTest, EachCanvasKindNewAndReopenedHasItsRowAndPlayButton)
    {
        // The rows are compared in order as well as content. A clip has the still row without
        // Background and Resize; a collage also lacks Images and starts with Edit Frame.
        const Titles still { "Background", "Text", "Stickers", "Images", "Cutouts", "Borders", "Resize", "Paint",
            "Draw", "Packs" };
        const Titles clip { "Text", "Stickers", "Images", "Cutouts", "Borders", "Paint", "Draw", "Packs" };
        const Titles collage { "Edit Frame", "Text", "Stickers", "Cutouts", "Borders", "Paint", "Draw", "Packs" };
        struct Case {
            const char* name;
            std::function<Ref<LMEditMainVC>()> open;
            bool reopen;
            Titles titles;
            bool playButton;
        };
        auto video = [&] { return openClip(shell::LM_EDIT_SOURCE_TYPE::_VIDEO); };
        auto gif = [&] { return openClip(shell::LM_EDIT_SOURCE_TYPE::_GIF); };
        auto design = [&] { return openToolGrid(); };
        auto grid3 = [&] { return openCollage(3); };
        const Case cases[] = {
            { "new video", video, false, clip, true },
            { "reopened video", video, true, clip, true },
            // The play button is the video's alone.
            { "new GIF", gif, false, clip, false },
            { "reopened GIF", gif, true, clip, false },
            { "reopened design", design, true, still, false },
            { "reopened collage", grid3, true, collage, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = c.open();
            ASSERT_TRUE(screen);
            // The old screen is held by this variable until the assignment, so the reference
            // passed in outlives its removal from the navigation stack.
            if (c.reopen)
                screen = saveAndReopen(*screen);
            ASSERT_TRUE(screen->editorView());
            EXPECT_EQ(titles(*screen), c.titles);
            // Each tool takes 75 points and the row 20 more: 8 clip tools give 620, 10 still tools
            // give 770.
            EXPECT_EQ(toolRowWidth(toolGrid(*screen)), 75.0 * double(c.titles.size()) + 20);
            EXPECT_EQ(viewById(toolGrid(*screen), "viewVideoPlayButton").isHidden(), !c.playButton);
            // The play button adds 68 points to the height of 120.
            EXPECT_EQ(screen->bottomMainHeight(), c.playButton ? 188 : 120) << "room for the play button";
            // Back to the root, so the next case doesn't stack its screen on this one.
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(ToolGridTest, AReopenedVideoPausesAndPlaysFromItsButton)
    {
        auto first = openClip(shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
        auto screen = saveAndReopen(*first);
        auto& background = screen->editorView()->videoBackground();
        ASSERT_TRUE(background.videoPlayerForTesting());
        auto& button = viewById<ui::Button>(toolGrid(*screen), "btnVideoPlay");
        // Selected means playing: the reopened video runs at rate 1 before any tap.
        EXPECT_TRUE(button.isSelected());
        EXPECT_EQ(background.videoPlayerForTesting()->rate(), 1);
        // On screen, inside the window: a person can reach it.
        auto centre = host->centerOf(button);
        EXPECT_TRUE(host->window().bounds().contains(centre));
        // Being inside the window isn't enough, as another view could cover the button; the hit
        // test must return this very button.
        EXPECT_EQ(host->window().hitTest(centre, nullptr), &button);
        host->tap(centre);
        settle();
        EXPECT_FALSE(button.isSelected());
        EXPECT_FALSE(background.videoIsPlayingMode());
        EXPECT_EQ(background.videoPlayerForTesting()->rate(), 0);
        // The same point is tapped again, which relies on the button staying in place while
        // paused.
        host->tap(centre);
        settle();
        EXPECT_EQ(background.videoPlayerForTesting()->rate(), 1);
    }

} // namespace
} // namespace editor_screens_test
