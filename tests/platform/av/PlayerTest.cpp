/*
 * Drives a player through whole playbacks on a manually advanced clock and checks the time, the
 * picture, the sound and the end notifications. A test builds a clip, lets the decoder fill its
 * buffer, then moves the clock in small steps and settles after each, so results do not hang on
 * decoding speed. Tests of lateness skip the settling or move the clock from inside the audio
 * output. The sound tests add an output that counts what it is given, and compare the time heard
 * with the time shown.
 */
#include "platform/av/Player.h"

#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/av/AudioOutput.h"
#include "platform/av/PlayerLooper.h"
#include "platform/base/BackgroundWork.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using namespace av;
using av::testing::ClipSpec;

// Counts end notifications from the default notification center, which is shared, so a
// notification from any player alive during the test is counted, not just those of one player.
class PlayerTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    PlayerTest()
    {
        // The callback captures this, so the registration must not outlive the fixture; the
        // destructor removes it with the id kept here.
        m_observer = base::NotificationCenter::defaultCenter().addObserver(
            kPlayerItemDidPlayToEndTimeNotification, [this](const base::Notification& notification) {
                ++endNotifications;
                // The cast succeeds only if the notification carries exactly a Ref<PlayerItem>;
                // any other type in the std::any throws std::bad_any_cast.
                endedItem = std::any_cast<Ref<PlayerItem>>(notification.object);
            });
    }
    ~PlayerTest() override { base::NotificationCenter::defaultCenter().removeObserver(m_observer); }

    Ref<PlayerItem> itemFor(const ClipSpec& spec, const std::string& name = "clip.mp4")
    {
        return PlayerItem::create(av::testing::clipIn(home.path(), spec, name));
    }

    // A player of a clip of that many frames.
    Ref<Player> playerOf(int frameCount)
    {
        ClipSpec spec;
        spec.frameCount = frameCount;
        return Player::create(itemFor(spec));
    }

    // Lets the decoder fill its buffer, so the next clock step finds its frames ready.
    void settle(Player& player)
    {
        // A full buffer is not the only way to be done: a player whose item has gone, or whose
        // item failed, will never fill one, and waiting for it would fail the test. The assertion
        // leaves only this helper, so the calling test carries on after a failure.
        ASSERT_TRUE(loop.runUntil([&] {
            return !player.currentItem() || player.currentItem()->isPlaybackBufferFull()
                || player.currentItem()->status() == PlayerItem::Status::Failed;
        }));
        // Work queued by the last decoding step, such as a seek's completion, still has to run
        // before the caller looks at the player.
        loop.runUntilIdle();
    }

    // Moves the clock in display-rate steps, with the decoder keeping up.
    void play(Player& player, double seconds)
    {
        constexpr double step = 1.0 / 60;
        // The half step absorbs rounding in the summed doubles, so the count of steps comes out
        // exact: 0.5 s is 30 steps, never 31.
        for (double done = 0; done + step / 2 < seconds; done += step) {
            settle(player);
            loop.advance(step);
        }
        settle(player);
    }

    // Gives -1 when no picture is shown, which cannot be mistaken for frame 0.
    int shownFrame(const Player& player) const
    {
        return player.currentImage() ? av::testing::frameIndexOf(*player.currentImage()) : -1;
    }

    int endNotifications { 0 };
    Ref<PlayerItem> endedItem;

private:
    base::ObserverId m_observer { 0 };
};

TEST_F(PlayerTest, FramesFollowTheClockAndPlaybackPausesAtTheEnd)
{
    ClipSpec spec;
    spec.frameCount = 30;
    Ref<PlayerItem> item = itemFor(spec);
    Ref<Player> player = Player::create(item);
    settle(*player);
    EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(shownFrame(*player), 0);
    EXPECT_EQ(player->currentTime(), Time::zero());

    player->play();
    EXPECT_EQ(player->rate(), 1);
    play(*player, 0.5);
    EXPECT_EQ(player->currentTime(), Time(1, 2)) << player->currentTime().toString();
    EXPECT_EQ(shownFrame(*player), 15);
    EXPECT_EQ(endNotifications, 0);

    // The clip lasts 30/30 = 1 s and 0.5 + 0.7 runs past it, so the time must stop at exactly 1 s
    // with the last frame, 29, still on screen.
    play(*player, 0.7);
    EXPECT_EQ(endNotifications, 1);
    EXPECT_EQ(endedItem, item);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(player->currentTime(), Time(1, 1));
    EXPECT_EQ(shownFrame(*player), 29);
}

TEST_F(PlayerTest, PauseStopsTimeAndSeekToZeroStartsOver)
{
    Ref<Player> player = playerOf(30);
    settle(*player);
    player->play();
    play(*player, 0.2);
    player->pause();
    // The clock moves on half a second while paused, yet the time stays at 1/5 s, which is frame
    // 6.
    play(*player, 0.5);
    EXPECT_EQ(player->currentTime(), Time(1, 5));
    EXPECT_EQ(shownFrame(*player), 6);

    player->play();
    play(*player, 1);
    ASSERT_EQ(endNotifications, 1);
    // At the end, as the trim screen does: back to the start and play again.
    bool seeked = false;
    player->seek(Time::zero(), [&](bool finished) { seeked = finished; });
    // Playing is requested before the seek has finished, so the seek must neither be lost nor stop
    // the playback that follows it.
    player->play();
    settle(*player);
    EXPECT_TRUE(seeked);
    EXPECT_EQ(shownFrame(*player), 0);
    play(*player, 0.1);
    EXPECT_EQ(player->currentTime(), Time(1, 10));
    EXPECT_EQ(shownFrame(*player), 3);
}

TEST_F(PlayerTest, SeeksShowTheFrameAtTheTimeAndASupersededSeekReportsFalse)
{
    Ref<Player> player = playerOf(30);
    settle(*player);
    std::vector<bool> results;
    player->seek(Time(1, 4), [&](bool finished) { results.push_back(finished); });
    // Even when the decoder is quick enough to have the frame, the seek finishes later, from the run loop.
    EXPECT_TRUE(results.empty());
    // Replaces the seek to 1/4 s while that one is still pending. Both handlers run, the replaced
    // one first with false, and the picture is that of 2/3 s, frame 20.
    player->seek(Time(2, 3), [&](bool finished) { results.push_back(finished); });
    ASSERT_TRUE(loop.runUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<bool> { false, true }));
    EXPECT_EQ(shownFrame(*player), 20);
    EXPECT_EQ(player->currentTime(), Time(2, 3));
    EXPECT_EQ(player->rate(), 0);
}

TEST_F(PlayerTest, ALateDecoderHoldsTimeInsteadOfSkippingAhead)
{
    Ref<Player> player = playerOf(60);
    player->play();
    // The whole second passes before the decoder gets a chance to run.
    loop.advance(1);
    settle(*player);
    double now = player->currentTime().seconds();
    // A full second has passed on the clock, so a player that simply followed it would stand at 1
    // s.
    EXPECT_LT(now, 0.5);
    ASSERT_GE(shownFrame(*player), 0);
    // Time stands within the frame on screen.
    EXPECT_GE(now + 1e-9, shownFrame(*player) / 30.0);
    // For a shown frame n the time lies between n/30 and (n + 1)/30; the 1e-9 allows for rounding
    // in the doubles.
    EXPECT_LE(now, (shownFrame(*player) + 1) / 30.0 + 1e-9);
}

TEST_F(PlayerTest, TheLooperRepeatsTheItemUntilItIsDisabled)
{
    ClipSpec spec;
    spec.frameCount = 30;
    Ref<PlayerItem> item = itemFor(spec);
    // The player starts empty, and creating the looper is what puts the item in place.
    Ref<Player> player = Player::create();
    Ref<PlayerLooper> looper = PlayerLooper::create(player, item);
    EXPECT_EQ(player->currentItem(), item);
    settle(*player);
    player->play();
    // With a clip of 1 s, 2.5 s make two complete passes and half of a third: two loops, two end
    // notifications, and frame 15 at 1/2 s.
    play(*player, 2.5);
    EXPECT_EQ(looper->loopCount(), 2);
    EXPECT_EQ(endNotifications, 2);
    EXPECT_EQ(player->currentTime(), Time(1, 2)) << player->currentTime().toString();
    EXPECT_EQ(shownFrame(*player), 15);
    EXPECT_EQ(player->rate(), 1);

    looper->disableLooping();
    // Disabling lets the pass under way finish. Its end is notified as the third but adds no loop,
    // and the player then pauses as it would without a looper.
    play(*player, 1);
    EXPECT_EQ(looper->loopCount(), 2);
    EXPECT_EQ(endNotifications, 3);
    EXPECT_EQ(player->rate(), 0);
    EXPECT_EQ(player->currentTime(), Time(1, 1));
    EXPECT_EQ(shownFrame(*player), 29);
}

TEST_F(PlayerTest, EndActionsNoneAndAdvance)
{
    ClipSpec spec;
    spec.frameCount = 6;
    Ref<Player> player = Player::create(itemFor(spec));
    // With None the rate stays 1 after the end, but the time stops at the clip's 6/30 = 1/5 s, and
    // the 0.3 s that follow bring no second notification.
    player->setActionAtItemEnd(Player::ActionAtItemEnd::None);
    settle(*player);
    player->play();
    play(*player, 0.5);
    EXPECT_EQ(endNotifications, 1);
    EXPECT_EQ(player->rate(), 1);
    EXPECT_EQ(player->currentTime(), Time(1, 5));

    // The rate is still 1 from the first item, so the second plays without another call to play().
    player->replaceCurrentItem(itemFor(spec, "second.mp4"));
    player->setActionAtItemEnd(Player::ActionAtItemEnd::Advance);
    settle(*player);
    play(*player, 0.5);
    EXPECT_EQ(endNotifications, 2);
    // Nothing is queued behind the item, so advancing leaves the player empty.
    EXPECT_FALSE(player->currentItem());
}

TEST_F(PlayerTest, RotatedVideoIsShownUpright)
{
    ClipSpec spec;
    spec.frameCount = 3;
    spec.transform = { 0, 1, -1, 0, 48, 0 };
    Ref<PlayerItem> item = itemFor(spec);
    EXPECT_EQ(item->presentationSize(), gfx::IntSize(48, 64));
    std::vector<gfx::IntSize> observed;
    // Watching before the item is in place: a quick decoder can have the first frame ready as the item goes in.
    Ref<Player> player = Player::create();
    player->setFrameObserver([&](const Ref<gfx::Image>& image) { observed.push_back(image->pixelSize()); });
    player->replaceCurrentItem(item);
    settle(*player);
    ASSERT_TRUE(player->currentImage());
    EXPECT_EQ(player->currentImage()->pixelSize(), gfx::IntSize(48, 64));
    EXPECT_TRUE(av::testing::isWhiteAt(*player->currentImage(), 40, 8));
    // Exactly one picture is reported although the whole buffer was filled: frames decoded ahead
    // are not announced until they are shown.
    EXPECT_EQ(observed, (std::vector<gfx::IntSize> { { 48, 64 } }));
}

TEST_F(PlayerTest, AnItemWithoutVideoRunsForItsDuration)
{
    std::filesystem::path file = home.path() / "sound.mp4";
    ASSERT_TRUE(av::testing::writeSoundOnly(file, 22050).hasValue());

    Ref<PlayerItem> item = PlayerItem::create(file);
    // Ready straight after creation, with no settling, as there is no first frame to wait for.
    EXPECT_EQ(item->status(), PlayerItem::Status::ReadyToPlay);
    EXPECT_TRUE(item->presentationSize().isEmpty());
    Ref<Player> player = Player::create(item);
    player->play();
    loop.advance(0.25);
    EXPECT_EQ(endNotifications, 0);
    // The duration lies between 0.25 s and 0.75 s, so this step crosses the end, and the time must
    // stop at the duration and not run on to 0.75 s.
    loop.advance(0.5);
    EXPECT_EQ(endNotifications, 1);
    EXPECT_EQ(player->currentTime(), Time::fromSeconds(item->duration().seconds()));
    EXPECT_FALSE(player->currentImage());
}

TEST_F(PlayerTest, AnItemThatCannotOpenFailsWithAReason)
{
    std::filesystem::path file = home.path() / "broken.mp4";
    av::testing::writeBytes(file, "not a movie");
    Ref<PlayerItem> item = PlayerItem::create(file);
    EXPECT_EQ(item->status(), PlayerItem::Status::Failed);
    ASSERT_TRUE(item->error());
    Ref<Player> player = Player::create(item);
    player->play();
    // Playing a failed item must do nothing for a full second of clock time: no picture, and no
    // end notification for something that never played.
    loop.advance(1);
    EXPECT_TRUE(player->error());
    EXPECT_FALSE(player->currentImage());
    EXPECT_EQ(endNotifications, 0);
}

// Settling the app waits for the frames a player owes (its first, a seek's, the next one while it plays), so what
// shows at a time on the clock does not depend on how fast the machine decodes; a player with nothing more to
// show holds nothing up.
TEST_F(PlayerTest, SettlingTheAppWaitsForTheFramesThePlayerHasToShow)
{
    auto settleApp = [&] {
        auto settled = base::finishBackgroundWork(loop, 60);
        ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    };
    Ref<Player> player = playerOf(30);
    settleApp();
    EXPECT_EQ(shownFrame(*player), 0);
    bool seeked = false;
    player->seek(Time(10, 30), [&](bool finished) { seeked = finished; });
    settleApp();
    EXPECT_TRUE(seeked);
    EXPECT_EQ(shownFrame(*player), 10);

    player->play();
    // Thirty steps of 1/60 s are half a second, or 15 frames, which leads from frame 10 to frame
    // 25.
    for (int step = 0; step < 30; ++step) {
        loop.advance(1.0 / 60);
        settleApp();
    }
    EXPECT_EQ(shownFrame(*player), 25);
    // About ten more steps reach the end of the clip; the limit of 30 keeps the loop from running
    // for ever if the rate never drops to 0.
    for (int step = 0; step < 30 && player->rate() != 0; ++step) {
        loop.advance(1.0 / 60);
        settleApp();
    }
    EXPECT_EQ(endNotifications, 1);
    EXPECT_EQ(base::OutsideWork::unfinishedCount(), 0u) << "at the end";

    std::filesystem::path sound = home.path() / "sound.mp4";
    ASSERT_TRUE(av::testing::writeSoundOnly(sound, 22050).hasValue());
    std::filesystem::path broken = home.path() / "broken.mp4";
    av::testing::writeBytes(broken, "not a movie");
    for (const auto& file : { sound, broken }) {
        SCOPED_TRACE(file.filename().string());
        Ref<Player> nothingToShow = Player::create(PlayerItem::create(file));
        nothingToShow->play();
        // Checked right after play() without settling, since neither a sound-only nor a broken
        // file may register work to wait for, even briefly.
        EXPECT_EQ(base::OutsideWork::unfinishedCount(), 0u);
    }
}

} // namespace

namespace {

// Plays into nothing at the manual clock's pace, counting what it was given.
class CountingAudioOutput final : public av::NullAudioOutput {
public:
    void enqueue(std::span<const float> samples) override
    {
        // The span holds the samples of all channels together, so dividing by the channel count
        // gives frames. The total is never reset, and clearing the queue does not lower it.
        enqueuedFrames += samples.size() / size_t(channelCount());
        NullAudioOutput::enqueue(samples);
    }
    size_t enqueuedFrames { 0 };
};

class PlayerSoundTest : public PlayerTest {
protected:
    Ref<Player> playerWithSound(int frameCount, double audioSeconds, const std::string& name = "clip.mp4")
    {
        ClipSpec spec;
        spec.frameCount = frameCount;
        spec.audioSeconds = audioSeconds;
        Ref<Player> player = Player::create(itemFor(spec, name));
        // The output is attached before the first play(), so it sees the sound from the start.
        player->setAudioOutput(output);
        settle(*player);
        return player;
    }

    // What is heard now is what is on screen, to within a frame.
    void expectInSync(const Player& player)
    {
        auto heard = player.audioTime();
        ASSERT_TRUE(heard) << "sound plays at " << player.currentTime().toString();
        // A whole frame apart still counts: the two times are summed from different steps.
        EXPECT_NEAR(heard->seconds(), player.currentTime().seconds(), 1.0 / 30 + 1e-9);
        // Queued ahead, but not the whole track.
        EXPECT_GT(output->queuedSeconds(), 0);
        EXPECT_LT(output->queuedSeconds(), 1.0);
    }

    // Shared by the test and its player. A test that needs a fresh count replaces it before it
    // builds the next player.
    Ref<CountingAudioOutput> output = base::makeRef<CountingAudioOutput>();
};

TEST_F(PlayerSoundTest, SoundFollowsThePictureThroughPauseSeekAndMute)
{
    Ref<Player> player = playerWithSound(90, 3);
    EXPECT_FALSE(player->audioTime()) << "no sound before play";
    EXPECT_EQ(output->enqueuedFrames, 0u);

    player->play();
    play(*player, 1.0);
    expectInSync(*player);

    player->pause();
    EXPECT_FALSE(player->audioTime());
    EXPECT_EQ(output->queuedSeconds(), 0) << "a pause silences what was queued";
    size_t enqueued = output->enqueuedFrames;
    play(*player, 0.5);
    // An unchanged total shows that nothing was queued during the pause, which an empty queue
    // alone would not prove.
    EXPECT_EQ(output->enqueuedFrames, enqueued);

    player->seek(Time(1, 2));
    player->play();
    play(*player, 0.5);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1.0 / 30);
    expectInSync(*player);

    player->setMuted(true);
    EXPECT_FALSE(player->audioTime());
    EXPECT_EQ(output->queuedSeconds(), 0);
    // The picture plays on while muted, so after unmuting the sound has to join at the current
    // time and not where it was silenced.
    play(*player, 0.3);
    player->setMuted(false);
    play(*player, 0.2);
    expectInSync(*player);

    // Playback is at about 1.5 s of 3 s by now, so two more seconds are sure to pass the end.
    play(*player, 2.0);
    EXPECT_EQ(player->rate(), 0) << "paused at the end";
    EXPECT_FALSE(player->audioTime());
    EXPECT_EQ(output->queuedSeconds(), 0);
}

TEST_F(PlayerSoundTest, ALateFrameHoldsTheSoundWithThePicture)
{
    Ref<Player> player = playerWithSound(90, 3);
    player->play();
    play(*player, 0.5);
    expectInSync(*player);
    // The clock jumps past what the decoder has ready: the picture waits, and the sound starts again there.
    loop.advance(1.0);
    settle(*player);
    // Settling only makes the frames ready; it takes another step of the clock for the player to
    // move on and bring the sound back.
    loop.advance(1.0 / 60);
    settle(*player);
    expectInSync(*player);
}

TEST_F(PlayerSoundTest, NoSoundWhereThereIsNoneToPlay)
{
    struct Case {
        const char* name;
        double audioSeconds;
        float rate;
    };
    const Case cases[] = {
        { "a clip without a sound track", 0, 1 },
        { "played faster than recorded", 3, 2 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        output = base::makeRef<CountingAudioOutput>();
        Ref<Player> player = playerWithSound(60, c.audioSeconds, std::string(c.name) + ".mp4");
        // Setting a rate other than 0 starts playback by itself, so play() is not called. At rate
        // 2 the half second covers about 1 s of the clip, which still passes the 0.4 s check.
        player->setRate(c.rate);
        play(*player, 0.5);
        EXPECT_GT(player->currentTime().seconds(), 0.4);
        EXPECT_FALSE(player->audioTime());
        EXPECT_EQ(output->enqueuedFrames, 0u);
    }
}

TEST_F(PlayerSoundTest, ALoopStartsTheSoundOverWithThePicture)
{
    Ref<Player> player = playerWithSound(30, 1);
    auto looper = PlayerLooper::create(player, player->currentItem());
    player->play();
    // One and a half passes of a 1 s clip end half a second into the second pass, where sound and
    // picture must agree again.
    play(*player, 1.5);
    EXPECT_NEAR(player->currentTime().seconds(), 0.5, 1.0 / 30);
    expectInSync(*player);
}

// A busy machine: each start of the sound (a reader opened and its first sound decoded) takes longer than the
// sound may stray from the picture, while the picture plays on.
class SlowStartAudioOutput final : public av::NullAudioOutput {
public:
    // Keeps a reference to the clock, which must outlive the output; the test passes the fixture's
    // own.
    explicit SlowStartAudioOutput(base::ManualClock& clock)
        : m_clock(clock)
    {
    }
    void clear() override
    {
        NullAudioOutput::clear();
        m_cleared = true;
        // 0.08 s is more than two frames of 1/30 s, so by the time the new sound is queued the
        // picture has already left the place it was meant for.
        m_clock.advance(0.08);
    }
    void enqueue(std::span<const float> samples) override
    {
        // Only the first samples after a clear count as a start. Several clears in a row count
        // once, and later samples of the same run add nothing.
        starts += m_cleared ? 1 : 0;
        m_cleared = false;
        NullAudioOutput::enqueue(samples);
    }
    // Sound queued again after it was silenced.
    int starts { 0 };

private:
    base::ManualClock& m_clock;
    bool m_cleared { false };
};

TEST_F(PlayerSoundTest, ASlowStartOfTheSoundJoinsThePictureInsteadOfStartingOverForEver)
{
    for (bool looping : { false, true }) {
        SCOPED_TRACE(looping ? "looping" : "once");
        auto slow = base::makeRef<SlowStartAudioOutput>(clock);
        ClipSpec spec;
        spec.frameCount = 30;
        spec.audioSeconds = 1;
        if (!looping)
            spec.frameCount = 90, spec.audioSeconds = 3;
        Ref<Player> player = Player::create(itemFor(spec, looping ? "loop.mp4" : "once.mp4"));
        player->setAudioOutput(slow);
        settle(*player);
        Ref<PlayerLooper> looper = looping ? PlayerLooper::create(player, player->currentItem()) : nullptr;
        player->play();
        // The starts add clock time of their own, 0.08 s each. Three of them make 2.74 s, still
        // inside the third pass when looping, and one start leaves the 3 s clip short of its end,
        // so sound is playing in both cases when it is checked.
        play(*player, 2.5);
        auto heard = player->audioTime();
        ASSERT_TRUE(heard);
        EXPECT_NEAR(heard->seconds(), player->currentTime().seconds(), 1.0 / 30 + 1e-9);
        // One start, and one at each new pass.
        EXPECT_EQ(slow->starts, looping ? 3 : 1);
        // Comes after the checks, because a paused player has no audio time to compare.
        player->pause();
    }
}

} // namespace
