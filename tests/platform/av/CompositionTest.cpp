/*
 * Checks how composition tracks are assembled from pieces of a source clip, and how layer settings
 * apply over time. For each fixture test a one-second clip is written and opened, ranges of its
 * video track are laid onto composition tracks, and the resulting segments, durations and track
 * ids are compared in exact rational time. The final test needs no media: it sets values on a
 * layer instruction and reads them back at chosen times.
 */
#include "platform/av/Composition.h"

#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/av/VideoCompositionLayerInstruction.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;

class CompositionTest : public ::testing::Test {
protected:
    // Thirty frames last exactly one second, so a range of Time(1, 1) takes the whole clip and one
    // of Time(2, 1) runs past its end. The checks use EXPECT because ASSERT macros return from the
    // function, which a constructor does not allow.
    CompositionTest()
    {
        av::testing::ClipSpec spec;
        spec.frameCount = 30;
        EXPECT_TRUE(av::testing::writeClip(home.path() / "clip.mp4", spec).hasValue());
        asset = Asset::open(home.path() / "clip.mp4").value();
        track = *asset->firstTrack(MediaType::Video);
    }

    // Gives failure messages a readable timeline. A piece of a quarter second at 0.5 s, taken from
    // the clip's beginning, reads as start+duration followed by "from" and the source time; an
    // empty piece has no source time to print.
    static std::string describe(const CompositionTrack& track)
    {
        std::string text;
        for (const auto& segment : track.segments()) {
            text += "[" + std::to_string(segment.target.start.seconds()) + "+"
                + std::to_string(segment.target.duration.seconds());
            text += segment.isEmpty() ? " empty] " : " from " + std::to_string(segment.sourceStart.seconds()) + "] ";
        }
        return text;
    }

    // Declared first, so it is destroyed last and the folder outlives the asset opened from it.
    testing_support::TempHome home;
    Ref<Asset> asset;
    AssetTrack track;
};

TEST_F(CompositionTest, InsertionsShiftLaterPiecesAndSplitThePieceTheyLandIn)
{
    Ref<Composition> composition = Composition::create();
    Ref<CompositionTrack> video = composition->addMutableTrack(MediaType::Video);
    EXPECT_EQ(video->trackId(), 1);
    ASSERT_TRUE(video->insertTimeRange({ Time::zero(), Time(1, 1) }, asset, track, Time::zero()).hasValue());
    // Into the middle of the first piece: it is split around the new one.
    ASSERT_TRUE(video->insertTimeRange({ Time(1, 2), Time(1, 4) }, asset, track, Time(1, 4)).hasValue());
    // Past the end: the gap becomes an empty stretch.
    ASSERT_TRUE(video->insertTimeRange({ Time::zero(), Time(1, 4) }, asset, track, Time(3, 2)).hasValue());
    // An empty range at zero pushes every earlier piece back by half a second. Before it the
    // pieces start at 0, 1/4, 1/2, 5/4 (the gap) and 3/2; after it they start at 1/2, 3/4, 1, 7/4
    // and 2, which makes six with the new one.
    video->insertEmptyTimeRange({ Time::zero(), Time(1, 2) });

    const auto& segments = video->segments();
    ASSERT_EQ(segments.size(), 6u) << describe(*video);
    struct Expected {
        Time start;
        Time duration;
        bool empty;
        Time sourceStart;
    };
    const Expected expected[] = {
        { Time::zero(), Time(1, 2), true, Time::zero() },
        { Time(1, 2), Time(1, 4), false, Time::zero() },
        { Time(3, 4), Time(1, 4), false, Time(1, 2) },
        { Time(1, 1), Time(3, 4), false, Time(1, 4) },
        { Time(7, 4), Time(1, 4), true, Time::zero() },
        { Time(2, 1), Time(1, 4), false, Time::zero() },
    };
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(describe(*video));
        EXPECT_EQ(segments[i].target.start, expected[i].start) << i;
        EXPECT_EQ(segments[i].target.duration, expected[i].duration) << i;
        EXPECT_EQ(segments[i].isEmpty(), expected[i].empty) << i;
        // An empty piece shows nothing of the source, so its source start is not compared.
        if (!expected[i].empty) {
            EXPECT_EQ(segments[i].sourceStart, expected[i].sourceStart) << i;
        }
    }
    EXPECT_EQ(composition->duration(), Time(9, 4));
    // A time on the border of two pieces belongs to the one that starts there: 3/4 s finds the
    // inserted piece, not the one ending at that moment.
    EXPECT_EQ(video->segmentAt(Time(3, 4))->sourceStart, Time(1, 2));
    EXPECT_EQ(video->naturalSize(), gfx::Size(64, 48));
}

TEST_F(CompositionTest, RefusesRangesOutsideTheSourceAndTracksOfAnotherKind)
{
    Ref<Composition> composition = Composition::create();
    Ref<CompositionTrack> audio = composition->addMutableTrack(MediaType::Audio);
    EXPECT_EQ(composition->addMutableTrack(MediaType::Video)->trackId(), 2);
    EXPECT_FALSE(audio->insertTimeRange({ Time::zero(), Time(1, 2) }, asset, track, Time::zero()).hasValue());
    Ref<CompositionTrack> video = composition->tracksWithMediaType(MediaType::Video).front();
    // Three bad ranges in turn: one longer than the clip, one of no length and one starting before
    // zero. The checks after them show that a refused insertion leaves neither a piece nor a gap
    // behind.
    EXPECT_FALSE(video->insertTimeRange({ Time::zero(), Time(2, 1) }, asset, track, Time::zero()).hasValue());
    EXPECT_FALSE(video->insertTimeRange({ Time(1, 2), Time::zero() }, asset, track, Time::zero()).hasValue());
    EXPECT_FALSE(video->insertTimeRange({ Time(-1, 2), Time(1, 2) }, asset, track, Time::zero()).hasValue());
    EXPECT_TRUE(video->segments().empty());
    EXPECT_EQ(composition->duration(), Time::zero());
}

TEST_F(CompositionTest, AnAssetBecomesItsWholeTracksWithTheirTransform)
{
    av::testing::ClipSpec spec;
    spec.frameCount = 6;
    spec.audioSeconds = 0.2;
    // Maps (x, y) to (48 - y, x), a quarter turn that stands the 64x48 picture upright as 48x64.
    spec.transform = { 0, 1, -1, 0, 48, 0 };
    ASSERT_TRUE(av::testing::writeClip(home.path() / "turned.mp4", spec).hasValue());
    Ref<Composition> composition = Composition::fromAsset(Asset::open(home.path() / "turned.mp4").value());
    ASSERT_EQ(composition->tracks().size(), 2u);
    Ref<CompositionTrack> video = composition->tracksWithMediaType(MediaType::Video).front();
    EXPECT_EQ(video->preferredTransform(), gfx::AffineTransform(0, 1, -1, 0, 48, 0));
    EXPECT_EQ(video->segments().size(), 1u);
    EXPECT_EQ(composition->trackWithId(2)->mediaType(), MediaType::Audio);
}

TEST(VideoCompositionLayerInstructionTest, ValuesHoldFromTheirTimeUntilTheNextSetting)
{
    VideoCompositionLayerInstruction instruction(1);
    EXPECT_EQ(instruction.opacityAt(Time::zero()), 1);
    EXPECT_TRUE(instruction.transformAt(Time(5, 1)).isIdentity());
    // Set out of time order on purpose: the later change to 0 comes first, yet 1 s must still read
    // 0.5 and 3 s must read 0. Before the first setting the default of 1 holds.
    instruction.setOpacity(0, Time(2, 1));
    instruction.setOpacity(0.5, Time(1, 1));
    instruction.setTransform(gfx::AffineTransform::makeScale(2, 2), Time::zero());
    EXPECT_EQ(instruction.opacityAt(Time(1, 2)), 1);
    EXPECT_EQ(instruction.opacityAt(Time(1, 1)), 0.5);
    EXPECT_EQ(instruction.opacityAt(Time(3, 1)), 0);
    EXPECT_EQ(instruction.transformAt(Time(3, 1)), gfx::AffineTransform::makeScale(2, 2));
}

} // namespace
