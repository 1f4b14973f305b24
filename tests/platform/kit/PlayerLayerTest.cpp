/*
 * Checks that a layer tied to a player shows the player's current picture, keeps up with the clock
 * and lets go of a player that is replaced. The fixture writes a short clip into the temporary
 * home and steps the loop by a sixtieth of a second, waiting for the decoder around each step so
 * that results do not depend on its speed. Tests then read the frame number back from the layer's
 * picture.
 */
#include "platform/kit/PlayerLayer.h"

#include <gtest/gtest.h>

#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/LayerState.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using kit::PlayerLayer;

class PlayerLayerTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    Ref<av::Player> makePlayer(const std::string& name, int frameCount)
    {
        av::testing::ClipSpec spec;
        spec.frameCount = frameCount;
        std::filesystem::path file = home.path() / name;
        EXPECT_TRUE(av::testing::writeClip(file, spec).hasValue());
        return av::Player::create(av::PlayerItem::create(file));
    }

    void settle(av::Player& player)
    {
        // A missing or failed item ends the wait too, as neither would ever fill its buffer.
        ASSERT_TRUE(loop.runUntil([&] {
            return !player.currentItem() || player.currentItem()->isPlaybackBufferFull()
                || player.currentItem()->status() == av::PlayerItem::Status::Failed;
        }));
        loop.runUntilIdle();
    }

    void play(av::Player& player, double seconds)
    {
        constexpr double step = 1.0 / 60;
        // The half step absorbs rounding in the sum: 0.5 seconds takes exactly 30 steps, never a
        // 31st.
        for (double done = 0; done + step / 2 < seconds; done += step) {
            settle(player);
            loop.advance(step);
        }
        settle(player);
    }

    static int shownFrame(const ui::Layer& layer)
    {
        return layer.contents() ? av::testing::frameIndexOf(*layer.contents()) : -1;
    }
};

TEST_F(PlayerLayerTest, ShowsThePlayersFrameAtTheClockTimeFittedInside)
{
    Ref<av::Player> player = makePlayer("clip.mp4", 30);
    Ref<PlayerLayer> layer = PlayerLayer::create(player);
    EXPECT_EQ(layer->contentsGravity(), ui::ContentsGravity::ResizeAspect);
    // Nothing yet, or the first frame when the decoder was quick enough to have it as the item went in.
    EXPECT_EQ(layer->contents(), player->currentImage());

    settle(*player);
    EXPECT_EQ(shownFrame(*layer), 0);

    player->play();
    play(*player, 0.5);
    EXPECT_EQ(layer->contents(), player->currentImage());
    // Half a second at 30 frames a second is frame 15.
    EXPECT_EQ(shownFrame(*layer), 15);
}

TEST_F(PlayerLayerTest, AnotherPlayerTakesOverAndTheOldOneNoLongerDraws)
{
    Ref<av::Player> first = makePlayer("first.mp4", 30);
    Ref<av::Player> second = makePlayer("second.mp4", 30);
    settle(*first);
    settle(*second);
    second->seek(av::Time(1, 3));
    settle(*second);

    // A player that already shows a frame is shown at once.
    Ref<PlayerLayer> layer = PlayerLayer::create(first);
    EXPECT_EQ(shownFrame(*layer), 0);
    layer->setPlayer(second);
    // The second player was moved to a third of a second, which is frame 10.
    EXPECT_EQ(shownFrame(*layer), 10);

    first->play();
    play(*first, 0.5);
    EXPECT_EQ(shownFrame(*layer), 10);

    layer->setPlayer(nullptr);
    EXPECT_EQ(layer->contents(), nullptr);
}

TEST_F(PlayerLayerTest, APlayerOutlivingItsLayerKeepsPlaying)
{
    Ref<av::Player> player = makePlayer("clip.mp4", 30);
    settle(*player);
    // The returned layer is not kept, so the player goes on without it.
    PlayerLayer::create(player);
    player->play();
    play(*player, 0.2);
    EXPECT_EQ(player->rate(), 1);
}

} // namespace
