/*
 * Runs the video trimming screen on a real clip and checks the exported file, the progress
 * display, the failure alert and the looping preview. The fixture writes the clip first, and
 * presentTrim hands it to a new screen over a plain opener. Tests then use the screen's own
 * buttons and trimmer view and read the outcome from the player, the HUD and a recording receiver.
 * Advancing the loop moves the clock that playback follows, while runUntil waits for work such as
 * decoding and exporting to get done.
 */
#include <gtest/gtest.h>

#include "media/screens/LMVideoTrimVC.h"

#include "platform/av/Asset.h"
#include "platform/av/Player.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/kit/PlayerLayer.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ViewById.h"

namespace {

// Keeps the output addresses in order of arrival, so the size counts finished trims and the last
// entry is the newest. One receiver serves all screens of a test.
class RecordingReceiver final : public shell::LMVideoTrimVCDelegate {
public:
    void didFinishTrimmingVideo(const base::Url& url) override { trimmed.push_back(url); }
    std::vector<base::Url> trimmed;
};

class LMVideoTrimVCTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    LMVideoTrimVCTest()
    {
        clip = home.path() / "clip.mp4";
        av::testing::ClipSpec spec;
        // 60 frames at 30 a second make a clip of 2 s, long enough for the ranges used below.
        spec.frameCount = 60;
        spec.framesPerSecond = 30;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(av::testing::writeClip(clip, spec).hasValue());
        window->setRootViewController(opener);
        window->makeKeyAndVisible();
    }
    ~LMVideoTrimVCTest() override
    {
        // Takes the screens off the window first, then lets the loop finish what they still had
        // pending while the fixture's members exist.
        window->setRootViewController(nullptr);
        loop.advance(1.0);
    }

    // Without a video the inputs are not applied at all, so the screen has neither a clip nor a
    // receiver. With one, they go in before the screen is presented.
    Ref<LMVideoTrimVC> presentTrim(std::optional<std::filesystem::path> video)
    {
        auto trim = base::makeRef<LMVideoTrimVC>();
        if (video)
            trim->applyVideoTrimInputs({ base::Url::fileUrl(*video), receiver });
        opener->present(trim, false);
        loop.advance(1.0);
        return trim;
    }

    // Sends the button's action directly, so no touch or hit testing is involved.
    static void tap(LMVideoTrimVC& trim, const char* button)
    {
        testing_support::viewById<ui::Button>(trim.view(), button).sendActions(ui::ControlEvent::TouchUpInside);
    }
    static kit::VideoTrimmerView& trimmer(LMVideoTrimVC& trim)
    {
        return testing_support::viewById<kit::VideoTrimmerView>(trim.view(), "trimmerView");
    }
    static ui::View& playerView(LMVideoTrimVC& trim) { return testing_support::viewById(trim.view(), "playerView"); }
    // The player the preview shows, none before the video is open.
    static av::Player* player(LMVideoTrimVC& trim)
    {
        // The player is reached through the layer that shows it, so the tests look at the playback
        // the user would see.
        for (auto& layer : playerView(trim).layer().sublayers()) {
            if (auto* shown = dynamic_cast<kit::PlayerLayer*>(layer.get()))
                return shown->player().get();
        }
        return nullptr;
    }

    // Moves the clock with the decoder kept ahead, so the player never stands waiting for a late frame.
    void playFor(LMVideoTrimVC& trim, double seconds)
    {
        // Also ends when there is no player, so a screen without a video does not wait for the
        // limit. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(
            loop.runUntil([&] { return !player(trim) || player(trim)->currentItem()->isPlaybackBufferFull(); }, 60));
        loop.advance(seconds);
    }

    // Here count is the total number of trims the receiver should have by the end, not the number
    // added by this call.
    void trimAndWait(LMVideoTrimVC& trim, size_t count)
    {
        tap(trim, "btnDone");
        // The HUD stays from the start of the export until its completion.
        EXPECT_TRUE(kit::ProgressHud::isVisible());
        // Waiting ends when the HUD goes or the limit is reached; the count below tells a
        // delivered trim from a failed or unfinished one.
        loop.runUntil([] { return !kit::ProgressHud::isVisible(); }, 60);
        // Gives the screen time to be dismissed and the delegate time to be told.
        loop.advance(1.0);
        EXPECT_GE(receiver->trimmed.size(), count);
    }

    std::filesystem::path clip;
    Ref<RecordingReceiver> receiver = base::makeRef<RecordingReceiver>();
    Ref<ui::Window> window = ui::Window::create();
    Ref<ui::ViewController> opener = base::makeRef<ui::ViewController>();
};

// Each case uses a new screen, so the second one has to remove a file that an earlier screen
// exported.
TEST_F(LMVideoTrimVCTest, EachTrimExportsItsRangeToAFreshFileAndRemovesThePreviousOne)
{
    struct Case {
        double start;
        double end;
    };
    // The ranges last 1.0 s and 1.2 s; one starts inside the clip and the other at its beginning.
    const Case cases[] = { { 0.5, 1.5 }, { 0.0, 1.2 } };
    std::optional<std::filesystem::path> previous;
    for (auto& c : cases) {
        SCOPED_TRACE(c.start);
        size_t before = receiver->trimmed.size();
        auto trim = presentTrim(clip);
        ASSERT_TRUE(trimmer(*trim).asset());
        trimmer(*trim).setRange(c.start, c.end);
        trimAndWait(*trim, before + 1);
        ASSERT_EQ(before + 1, receiver->trimmed.size());
        EXPECT_EQ(nullptr, opener->presentedViewController()) << "the screen went before the delegate heard";
        auto output = std::filesystem::path(receiver->trimmed.back().path());
        EXPECT_EQ(base::Paths::documents(), output.parent_path());
        auto asset = av::Asset::open(output);
        ASSERT_TRUE(asset.hasValue()) << "a playable MPEG-4 file";
        // The tolerance of 0.1 s equals three frames at 30 a second, so the first trim may last
        // from 0.9 to 1.1 s.
        EXPECT_NEAR(c.end - c.start, asset.value()->duration().seconds(), 0.1);
        // The first pass has no earlier output to compare with. In the second, the new file needs
        // another name and the first must be gone.
        if (previous) {
            EXPECT_NE(*previous, output);
            EXPECT_FALSE(std::filesystem::exists(*previous)) << "the previous trim is removed";
        }
        EXPECT_TRUE(std::filesystem::exists(clip)) << "the source stays";
        previous = output;
    }
}

TEST_F(LMVideoTrimVCTest, ExportShowsHowFarItIs)
{
    auto trim = presentTrim(clip);
    ASSERT_TRUE(trimmer(*trim).asset());
    tap(*trim, "btnDone");
    // Read straight after the tap, before the loop moves, so the export is still at 0.
    auto* hud = kit::ProgressHud::current();
    ASSERT_TRUE(hud);
    EXPECT_EQ(kit::ProgressHud::Kind::Progress, hud->kind());
    EXPECT_EQ(0, hud->progress());
    // Each poll shows the export's own progress, which only grows, until the export is done.
    double last = 0;
    loop.runUntil(
        [&] {
            // The clock is moved inside the condition by one polling interval per check, so the
            // display gets a chance to update between two readings.
            loop.advance(LMVideoTrimVC::kExportProgressInterval);
            // Checked again because the export may have ended, and the HUD gone, during the
            // advance just above. Equal readings in a row are allowed.
            if (auto* shown = kit::ProgressHud::current(); shown && kit::ProgressHud::isVisible()) {
                EXPECT_EQ(kit::ProgressHud::Kind::Progress, shown->kind());
                EXPECT_GE(shown->progress(), last);
                EXPECT_LE(shown->progress(), 1);
                last = shown->progress();
            }
            return !kit::ProgressHud::isVisible();
        },
        60);
    loop.advance(1.0);
    EXPECT_EQ(1u, receiver->trimmed.size());
    EXPECT_FALSE(trim->presentedViewController()) << "no failure alert";
}

// No inputs are applied, so there is no range to export: Done has to raise the alert over the trim
// screen, which stays presented.
TEST_F(LMVideoTrimVCTest, WithoutARangeDoneShowsTheFailureAlertAndStays)
{
    auto trim = presentTrim(std::nullopt);
    tap(*trim, "btnDone");
    loop.advance(1.0);
    auto* alert = dynamic_cast<ui::AlertController*>(trim->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(std::optional<std::string>("Cannot trim viedeo now. Try again later!"), alert->alertTitle());
    ASSERT_EQ(1u, alert->actions().size());
    EXPECT_TRUE(receiver->trimmed.empty());
    EXPECT_EQ(trim.get(), opener->presentedViewController());
}

TEST_F(LMVideoTrimVCTest, ThePlayerAreaIsDarkInEitherAppearance)
{
    for (auto style : { ui::InterfaceStyle::Light, ui::InterfaceStyle::Dark }) {
        // Set before the screen is presented, so it is built under the appearance being tested.
        window->setOverrideUserInterfaceStyle(style);
        auto trim = presentTrim(clip);
        ASSERT_EQ(playerView(*trim).layer().sublayers().size(), 1u);
        auto ground = playerView(*trim).layer().sublayers().front()->backgroundColor();
        ASSERT_TRUE(ground);
        // The weights are the usual ones for perceived brightness and add up to 1, so a grey of
        // 0.1 in each channel gives 0.1 and passes, while white gives 1.
        EXPECT_LT(0.299 * ground->red + 0.587 * ground->green + 0.114 * ground->blue, 0.15) << ground->toString();
        trim->dismiss(false);
        loop.advance(1.0);
    }
}

// Follows one screen through a whole session, so each step depends on the playing or paused state
// left by the one before.
TEST_F(LMVideoTrimVCTest, PlaybackLoopsTheRangeAndHandleMovesSeekAndResume)
{
    auto trim = presentTrim(clip);
    ASSERT_TRUE(player(*trim));
    trimmer(*trim).setRange(0.0, 1.0);
    tap(*trim, "btnPlay");
    EXPECT_TRUE(testing_support::viewById<ui::Button>(trim->view(), "btnPlay").isSelected()) << "shown playing";
    EXPECT_TRUE(trim->isTimerRunningForTesting());
    // Past the end of the range playback jumps back to its start: 1.4 s of play over a 1 s range ends early in
    // the second pass.
    for (int step = 0; step < 9; ++step)
        playFor(*trim, 0.1);
    // Nine steps of 0.1 s bring playback to 0.9 s, still inside the range.
    EXPECT_NEAR(0.9, player(*trim)->currentTime().seconds(), 0.05) << "playback follows the clock";
    for (int step = 0; step < 5; ++step)
        playFor(*trim, 0.1);
    EXPECT_LT(player(*trim)->currentTime().seconds(), 1.0 + 0.15);
    // After 14 steps 1.4 s have been played; less the range of 1.0 s, that leaves about 0.4 s in
    // the second pass.
    EXPECT_LT(player(*trim)->currentTime().seconds(), 0.5) << "back from the end of the range";
    EXPECT_NE(0, player(*trim)->rate()) << "the loop keeps playing";

    // A handle being moved pauses and seeks; its release resumes, since the user had it playing.
    trimmer(*trim).moveStartHandle(0.5, false);
    EXPECT_EQ(0, player(*trim)->rate());
    EXPECT_FALSE(trim->isTimerRunningForTesting());
    // Gives the seek time to land before the position is read.
    loop.advance(0.2);
    EXPECT_NEAR(0.5, player(*trim)->currentTime().seconds(), 0.05);
    trimmer(*trim).moveStartHandle(0.5, true);
    EXPECT_NE(0, player(*trim)->rate());
    EXPECT_TRUE(trim->isTimerRunningForTesting());

    // Paused by the button, a release does not resume.
    tap(*trim, "btnPlay");
    EXPECT_FALSE(testing_support::viewById<ui::Button>(trim->view(), "btnPlay").isSelected());
    // The same drag and release as before, now with the position bar and after the user's own
    // pause, which the release has to respect.
    trimmer(*trim).movePositionBar(0.7, false);
    trimmer(*trim).movePositionBar(0.7, true);
    EXPECT_EQ(0, player(*trim)->rate());
    EXPECT_FALSE(trim->isTimerRunningForTesting());

    // Cancelling closes the screen and leaves no timer behind, and the receiver hears nothing.
    tap(*trim, "btnCancel");
    loop.advance(1.0);
    EXPECT_FALSE(trim->isTimerRunningForTesting());
    EXPECT_EQ(nullptr, opener->presentedViewController());
    EXPECT_TRUE(receiver->trimmed.empty());
}

} // namespace
