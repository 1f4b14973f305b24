// The clip under a video canvas on the editing screen: it plays while the screen shows and its playing mode is
// on, with its sound, and stops under whatever covers the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/av/Player.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Application.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"

namespace editor_screens_test {
namespace {

    // Reads the player's rate, frame and sound time directly, and keeps two things apart: the
    // playing mode, which the toggle sets, and the rate, which also drops to 0 while something
    // covers the screen.
    class VideoCanvasPlaybackTest : public EditScreenTest {
    protected:
        // The editing screen on a two-second clip with sound, pushed as the app opens it and settled: the clock
        // has not moved since the screen appeared.
        Ref<LMEditMainVC> openClip(const std::string& name = "clip.mp4")
        {
            // Sixty frames over the two seconds make 30 frames a second, the figure behind the
            // frame numbers expected below.
            av::testing::ClipSpec spec;
            spec.frameCount = 60;
            spec.audioSeconds = 2;
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            // The inputs are filled in before the push, because the push is what brings the screen
            // up with its clip. A test that opens two clips passes a different name for each, as
            // both go into the same home folder.
            screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
            screen->canvasInputs.editSourceType = shell::LM_EDIT_SOURCE_TYPE::_VIDEO;
            screen->canvasInputs.editVideoURL = av::testing::clipIn(m_home.path(), spec, name);
            navigation->pushViewController(screen, false);
            auto settled = host->finishBackgroundWork();
            // The error is read only on failure, since gtest evaluates the streamed message only
            // then.
            EXPECT_TRUE(settled.hasValue()) << settled.error().toString();
            return screen;
        }
        static LMVideoBackground& background(LMEditMainVC& screen) { return screen.editorView()->videoBackground(); }
        // Dereferences the player unchecked, so call it only on a screen whose clip has been
        // opened, as openClip leaves it.
        static av::Player& player(LMEditMainVC& screen) { return *background(screen).videoPlayerForTesting(); }
        // The button belongs to the root panel of the bottom navigation, hence front(). The
        // reference cast throws if another kind of controller sits there.
        static ui::Button& playButton(LMEditMainVC& screen)
        {
            return viewById<ui::Button>(
                dynamic_cast<LMEditSubMenuMainVC&>(*screen.navBottomTool()->viewControllers().front()), "btnVideoPlay");
        }
        // The number is read back from the picture of the frame itself, so it tells what is shown
        // rather than what the clock implies; -1 means there is no picture yet.
        static int shownFrame(LMEditMainVC& screen)
        {
            auto& image = player(screen).currentImage();
            return image ? av::testing::frameIndexOf(*image) : -1;
        }
        // Goes through a real tap, so a covered button would not toggle. A failing ASSERT leaves
        // only this helper, and the calling test carries on.
        void toggle(LMEditMainVC& screen)
        {
            host->tap(host->centerOf(playButton(screen)));
            ASSERT_TRUE(host->finishBackgroundWork().hasValue());
        }
        // Posts only the notification the app sends on its return; no leaving of the app comes
        // before it.
        static void appBecomesActive()
        {
            base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
        }
        // Sound is heard exactly while the picture moves, at the picture's time.
        static void expectSoundFollowsPicture(LMEditMainVC& screen)
        {
            auto& clip = player(screen);
            auto heard = clip.audioTime();
            // Checked in both directions: a stopped clip must have no sound time at all, and a
            // moving one must have one.
            EXPECT_EQ(heard.has_value(), clip.rate() != 0);
            if (heard) {
                EXPECT_NEAR(heard->seconds(), clip.currentTime().seconds(), 0.1);
            }
        }
    };

    TEST_F(VideoCanvasPlaybackTest, TheFirstFrameShowsOnceTheScreenHasSettled)
    {
        auto screen = openClip();
        EXPECT_EQ(shownFrame(*screen), 0);
        // On screen too: the clip's colour in the lower right of the canvas, where its frames carry their number.
        auto picture = host->snapshot();
        ASSERT_TRUE(picture);
        auto& holder = *screen->editorView()->giphyView();
        // The point lies at 80 percent of the width and height, so a 300 by 300 holder gives (240,
        // 240), and is then converted to the window, which is what the snapshot shows.
        auto bounds = holder.bounds();
        auto point = holder.convertPointToView(
            { bounds.minX() + bounds.width() * 0.8, bounds.minY() + bounds.height() * 0.8 }, &host->window());
        // The snapshot counts pixels and the window points. At two pixels per point, a point at x
        // 100 is read at pixel 200.
        double scale = picture->pixelWidth() / host->window().bounds().width();
        auto pixel = picture->pixelAt(int(point.x * scale), int(point.y * scale));
        EXPECT_TRUE(av::testing::channelsNear(pixel, av::testing::colorForFrame(0)))
            << int(pixel.r) << " " << int(pixel.g) << " " << int(pixel.b);
    }

    TEST_F(VideoCanvasPlaybackTest, PlaysOnEntryAndTheTogglePausesAndPlaysPictureAndSound)
    {
        auto screen = openClip();
        EXPECT_TRUE(background(*screen).videoIsPlayingMode());
        EXPECT_TRUE(playButton(*screen).isSelected());
        EXPECT_EQ(player(*screen).rate(), 1);
        host->advance(0.5);
        // Half a second at 30 frames a second is frame 15.
        EXPECT_EQ(shownFrame(*screen), 15) << "the frames follow the app's clock";
        expectSoundFollowsPicture(*screen);

        toggle(*screen);
        EXPECT_FALSE(playButton(*screen).isSelected());
        EXPECT_FALSE(background(*screen).videoIsPlayingMode());
        EXPECT_EQ(player(*screen).rate(), 0);
        expectSoundFollowsPicture(*screen);
        int paused = shownFrame(*screen);
        host->advance(0.5);
        EXPECT_EQ(shownFrame(*screen), paused);

        toggle(*screen);
        EXPECT_TRUE(playButton(*screen).isSelected());
        EXPECT_TRUE(background(*screen).videoIsPlayingMode());
        EXPECT_EQ(player(*screen).rate(), 1);
        // 0.2 seconds is six frames, which from about frame 15 stays well short of the clip's 60,
        // so a larger number is enough to show that it moves again.
        host->advance(0.2);
        EXPECT_GT(shownFrame(*screen), paused);
        expectSoundFollowsPicture(*screen);
    }

    // Runs the same steps twice, with the mode on and off. The rate must be 0 in both runs while
    // the editor is covered, and come back to 1 only in the run whose mode is still on.
    TEST_F(VideoCanvasPlaybackTest, ComingBackAndTheAppsReturnResumeOnlyInPlayingMode)
    {
        for (bool playingMode : { true, false }) {
            SCOPED_TRACE(playingMode ? "playing mode" : "paused by the toggle");
            auto screen = openClip(playingMode ? "playing.mp4" : "paused.mp4");
            if (!playingMode)
                toggle(*screen);
            // Another screen over the editor: the clip pauses, its mode stays, and the app's return does not
            // start it behind that screen.
            navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
            settle();
            EXPECT_EQ(player(*screen).rate(), 0);
            EXPECT_EQ(background(*screen).videoIsPlayingMode(), playingMode);
            appBecomesActive();
            EXPECT_EQ(player(*screen).rate(), 0);
            expectSoundFollowsPicture(*screen);

            navigation->popViewController(false);
            settle();
            EXPECT_EQ(player(*screen).rate(), playingMode ? 1 : 0);
            // Stops the player directly, without the toggle, so the mode is unchanged. The
            // notification must then restart the clip in playing mode and leave it still
            // otherwise.
            player(*screen).pause();
            appBecomesActive();
            EXPECT_EQ(player(*screen).rate(), playingMode ? 1 : 0);
            expectSoundFollowsPicture(*screen);
            navigation->popToRootViewController(false);
            settle();
            // The test's own reference keeps the screen alive after the pop, so its player can
            // still be read.
            EXPECT_EQ(player(*screen).rate(), 0) << "the closed editor is silent";
        }
    }

    TEST_F(VideoCanvasPlaybackTest, TheSaveScreenPausesTheClipUntilItGoes)
    {
        auto screen = openClip();
        // Hands the screen a finished image export, which brings up the save screen. The lambda
        // returns a value, so it can use only EXPECT; each caller follows with an ASSERT before
        // using the pointer.
        auto presentSave = [&] {
            screen->didFinishExport(
                LMEditorResult { LMEditorResultType::image, makeImage(40, 40), std::nullopt, std::nullopt });
            settle();
            auto* save = dynamic_cast<LMSaveVC*>(presented());
            EXPECT_TRUE(save);
            return save;
        };
        auto* save = presentSave();
        ASSERT_TRUE(save);
        EXPECT_EQ(player(*screen).rate(), 0);
        // Covering the editor changes the rate but not the mode, and the kept mode is what lets
        // the clip start again after onBack.
        EXPECT_TRUE(background(*screen).videoIsPlayingMode());
        appBecomesActive();
        EXPECT_EQ(player(*screen).rate(), 0) << "not under the save screen";
        expectSoundFollowsPicture(*screen);

        // Back to the editor: it plays again.
        save->onBack();
        settle();
        EXPECT_FALSE(presented());
        EXPECT_EQ(player(*screen).rate(), 1);

        // Home from the save screen closes the editor: the clip stays silent.
        save = presentSave();
        // The pointer does not own the save screen, so it is fetched anew for the second
        // presentation instead of reusing the one dismissed by onBack.
        ASSERT_TRUE(save);
        save->onHome();
        settle();
        EXPECT_NE(navigation->topViewController(), screen.get());
        EXPECT_EQ(player(*screen).rate(), 0);
        expectSoundFollowsPicture(*screen);
    }

} // namespace
} // namespace editor_screens_test
