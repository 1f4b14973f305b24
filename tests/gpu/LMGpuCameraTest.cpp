/*
 * Runs a camera on generated pictures and tones and checks what reaches its consumers, delegates
 * and callbacks. The fixture makes a camera from a lookup, a test attaches recorders and calls
 * start, and advance then moves the loop's clock so that pictures fall due. Picture recorders are
 * read directly between clock steps, while sound and metadata recorders are filled on other
 * threads and so lock and hand out copies. Searches for faces run outside the clock and need a
 * separate wait. The last test calls the face search directly, with no camera.
 */
#include "gpu/LMGpuCamera.h"

#include <gtest/gtest.h>

#include <mutex>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/LMGpuAudioConsumer.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuTexture.h"
#include "gpu/detail/FaceDetector.h"
#include "platform/base/BackgroundWork.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Texture.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace {

using Position = gpu::CaptureDevicePosition;

// A generated red picture stands in for the camera at the positions given.
LMGpuCamera::DeviceLookup camerasAt(std::vector<Position> positions)
{
    // The list is captured by copy, so the lookup stays usable after the argument is gone. A
    // position outside the list gives no device, which makes create fail with NotFound.
    return [positions](Position position) -> std::optional<av::CaptureDevice> {
        if (std::find(positions.begin(), positions.end(), position) == positions.end())
            return std::nullopt;
        // The unequal sides let a test see a turn by 90 degrees, since 64 x 48 becomes 48 x 64.
        // The rate of 30 matches the clock steps of 1/30 in framesArrive.
        return av::CaptureDevice { "lavfi", "color=c=red:size=64x48:rate=30" };
    };
}

// Keeps each delivery with its metadata in order of arrival. It has no lock, so it may be read
// only between clock steps, as the tests do.
struct Frames final : LMGpuImageConsumer {
    struct Frame {
        Ref<metal::Texture> texture;
        std::optional<gpu::MediaTime> time;
        std::optional<Position> position;
        bool photo { false };
    };
    std::vector<Frame> frames;

    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource&) override
    {
        frames.push_back(
            { texture.metalTexture(), texture.sampleTime(), texture.cameraPosition(), texture.isCameraPhoto() });
    }
};

// Successes and failures go to separate lists, so a test can wait for one and check that the other
// stayed empty.
struct Photos final : LMGpuCameraPhotoDelegate {
    std::vector<Ref<metal::Texture>> taken;
    std::vector<base::Error> failed;
    void cameraDidCapturePhoto(LMGpuCamera&, const Ref<metal::Texture>& photo) override { taken.push_back(photo); }
    void cameraDidFailPhoto(LMGpuCamera&, const base::Error& error) override { failed.push_back(error); }
};

// Buffers arrive on the audio thread.
struct Sound final : LMGpuAudioConsumer {
    // Mutable because received() is const and still has to lock it.
    mutable std::mutex mutex;
    std::vector<gpu::AudioSampleBuffer> buffers;
    void audioSampleBufferAvailable(const gpu::AudioSampleBuffer& buffer) override
    {
        std::lock_guard lock(mutex);
        buffers.push_back(buffer);
    }
    // Returns a copy made under the lock, so a test can walk it while more buffers arrive. Later
    // buffers show up only in a new call.
    std::vector<gpu::AudioSampleBuffer> received() const
    {
        std::lock_guard lock(mutex);
        return buffers;
    }
};

// Objects arrive on the metadata queue.
struct FoundObjects final : LMGpuCameraMetadataObjectDelegate {
    mutable std::mutex mutex;
    // One entry for each delivery. An empty inner list means a delivery without objects, which is
    // not the same as no delivery.
    std::vector<std::vector<LMGpuMetadataObject>> deliveries;
    void cameraDidOutputMetadataObjects(LMGpuCamera&, const std::vector<LMGpuMetadataObject>& objects) override
    {
        std::lock_guard lock(mutex);
        deliveries.push_back(objects);
    }
    std::vector<std::vector<LMGpuMetadataObject>> received() const
    {
        std::lock_guard lock(mutex);
        return deliveries;
    }
};

// A generated tone: 8000 samples a second in buffers of 1024.
LMGpuCamera::SoundInputLookup generatedTone()
{
    // One buffer covers 1024 / 8000 = 0.128 s, so the waits of 0.3 s in the sound tests have room
    // for two whole buffers.
    return [] { return std::vector { av::AudioCaptureDevice { "lavfi", "sine=frequency=440:sample_rate=8000" } }; };
}

// The first texel as red, green, blue, alpha, whatever the texture's layout.
std::array<int, 4> firstTexel(const metal::Texture& texture)
{
    // One texel is enough to tell the colour because the generated pictures have a single colour
    // throughout.
    auto texel = texture.texel(0, 0);
    return { texel.r, texel.g, texel.b, texel.a };
}

class LMGpuCameraTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // The limit for waits on background work and on a device that fails to open. Waits for
    // pictures count clock steps instead.
    static constexpr double kTimeout = 60;

    // Gives null after recording a failure when creation fails, so callers check the result before
    // they use it. The list must hold Front, the position asked for below.
    Ref<LMGpuCamera> camera(std::vector<Position> positions = { Position::Front },
        LMGpuCamera::SoundInputLookup sound = {}, bool multitpleSessions = false)
    {
        auto made = LMGpuCamera::create(
            "high", Position::Front, multitpleSessions, camerasAt(std::move(positions)), std::move(sound));
        EXPECT_TRUE(made.hasValue());
        return made.hasValue() ? made.value() : nullptr;
    }

    // What a headless script's `wait` does: the clock moves a frame at a time and the pictures due by then
    // are handed over before it moves on.
    void advance(double seconds) { EXPECT_TRUE(testing_support::advanceFrameByFrame(loop, seconds)); }

    // Runs until the consumer has `count` more frames.
    void framesArrive(Frames& frames, std::size_t count)
    {
        // The target is set from the count at the call, so frames that came earlier do not satisfy
        // the wait.
        auto wanted = frames.frames.size() + count;
        // At most 600 steps of 1/30 s, which is 20 s of the loop's clock. A camera that delivers
        // nothing therefore ends in a failed check and not in an endless loop.
        for (int i = 0; i < 600 && frames.frames.size() < wanted; ++i)
            advance(1.0 / 30);
        ASSERT_GE(frames.frames.size(), wanted);
    }
};

} // namespace

TEST_F(LMGpuCameraTest, SetUpFindsOnlyACameraAtTheAskedPosition)
{
    struct Case {
        const char* label;
        std::vector<Position> cameras;
        Position asked;
        bool made;
    };
    // Asking for Unspecified also yields a camera whose position is Front, so one position check
    // fits both rows that succeed.
    const Case cases[] = {
        { "front camera", { Position::Front, Position::Unspecified }, Position::Front, true },
        { "any camera", { Position::Front, Position::Unspecified }, Position::Unspecified, true },
        { "no back camera", { Position::Front, Position::Unspecified }, Position::Back, false },
        { "no camera at all", {}, Position::Front, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto made = LMGpuCamera::create("high", c.asked, false, camerasAt(c.cameras));
        // Stops on a mismatch, so that value() or error() is read below only on the side that
        // exists.
        ASSERT_EQ(made.hasValue(), c.made);
        if (made.hasValue())
            EXPECT_EQ(made.value()->position(), Position::Front);
        else
            EXPECT_EQ(made.error().code, base::ErrorCode::NotFound);
    }
    // A device that may not be opened is no camera.
    auto unsafe = LMGpuCamera::create("high", Position::Front, false, [](Position) {
        // The lookup does find a device here, but its source reads a file, and create already
        // fails on that without a start.
        return std::optional<av::CaptureDevice>(av::CaptureDevice { "lavfi", "movie=/etc/passwd" });
    });
    EXPECT_FALSE(unsafe.hasValue());
    // The machine's camera faces its user.
    EXPECT_FALSE(LMGpuCamera::machineCamera(Position::Back));
}

TEST_F(LMGpuCameraTest, EveryPictureReachesTheConsumersInOrderWithItsTimeAndPosition)
{
    auto source = camera();
    ASSERT_TRUE(source);
    auto first = std::make_shared<Frames>();
    auto second = std::make_shared<Frames>();
    source->addConsumer(second);
    // Added later but put at index 0, so it stands ahead of the consumer added before it.
    source->insertConsumer(first, 0);
    std::vector<gpu::MediaTime> announced;
    // Set before start so that no picture goes unannounced and announced[i] belongs to frame i.
    source->setWillTransmitTexture([&](const Ref<metal::Texture>&, gpu::MediaTime time) { announced.push_back(time); });
    source->start();
    framesArrive(*second, 3);
    // The wait watched only the second consumer. Equal counts show that the first got as many, and
    // make the shared index below valid.
    ASSERT_EQ(first->frames.size(), second->frames.size());
    for (std::size_t i = 0; i < first->frames.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& frame = first->frames[i];
        // Compares the texture objects: both consumers are given the same texture and not a copy
        // each.
        EXPECT_EQ(frame.texture, second->frames[i].texture);
        ASSERT_TRUE(frame.time);
        EXPECT_EQ(*frame.time, announced[i]);
        if (i > 0) {
            EXPECT_GT(frame.time->seconds(), first->frames[i - 1].time->seconds());
        }
        EXPECT_EQ(frame.position, Position::Front);
        EXPECT_FALSE(frame.photo);
        EXPECT_EQ(frame.texture->width(), 64u);
        EXPECT_EQ(frame.texture->height(), 48u);
        auto texel = firstTexel(*frame.texture);
        // Ranges and not exact values: the texel only has to be clearly red, with little green.
        EXPECT_GT(texel[0], 200);
        EXPECT_LT(texel[1], 40);
    }

    // Removed consumers and a stopped camera get nothing more.
    source->removeConsumer(second);
    // Frames are then awaited on the consumer that stays. This proves that pictures kept coming
    // while the removed one stood still.
    auto counted = second->frames.size();
    framesArrive(*first, 2);
    EXPECT_EQ(second->frames.size(), counted);
    source->stop();
    counted = first->frames.size();
    // About nine pictures would fall due in 0.3 s at 30 a second, so an unchanged count can only
    // come from the stop.
    advance(0.3);
    EXPECT_EQ(first->frames.size(), counted);
}

TEST_F(LMGpuCameraTest, PhotoRequestGoesToTheNextPictureAndIsUsedUpByADroppedOne)
{
    auto source = camera();
    ASSERT_TRUE(source);
    auto frames = std::make_shared<Frames>();
    source->addConsumer(frames);
    source->start();
    // The camera is known to be delivering before the requests are made, so both fall between two
    // pictures.
    framesArrive(*frames, 1);

    // Two requests before the next picture: only the later completion runs, once, with a copy of it.
    int earlier = 0;
    std::vector<LMGpuFilterCompletionInfo> photos;
    // This request is replaced by the next one, and its completion is not called at all, not even
    // with an error.
    source->capturePhoto([&](const LMGpuFilterCompletionInfo&) { ++earlier; });
    source->capturePhoto([&](const LMGpuFilterCompletionInfo& info) { photos.push_back(info); });
    // Two frames are needed: the first takes the request, and the second shows that the request
    // was used up.
    framesArrive(*frames, 2);
    EXPECT_EQ(earlier, 0);
    ASSERT_EQ(photos.size(), 1u);
    // The last but one frame is the first after the requests. With one frame before and two new
    // ones, that is index 1 of 3.
    auto& photoFrame = frames->frames[frames->frames.size() - 2];
    EXPECT_TRUE(photoFrame.photo);
    EXPECT_FALSE(frames->frames.back().photo);
    ASSERT_TRUE(photos[0].result.hasValue());
    // This line compares the texture objects and the next one their content. Together they tell a
    // copy from the delivered texture itself.
    EXPECT_NE(photos[0].result.value(), photoFrame.texture);
    EXPECT_EQ(firstTexel(*photos[0].result.value()), firstTexel(*photoFrame.texture));
    EXPECT_EQ(photos[0].sampleTime, photoFrame.time);
    EXPECT_TRUE(photos[0].isCameraPhoto);

    // While paused pictures are dropped, and a request taken by one of them never completes.
    int dropped = 0;
    // The pause comes before the request, so no picture can be delivered with it in between.
    source->setIsPaused(true);
    source->capturePhoto([&](const LMGpuFilterCompletionInfo&) { ++dropped; });
    auto counted = frames->frames.size();
    // The clock keeps moving during the pause, so pictures do fall due and one of them takes the
    // request.
    advance(0.3);
    EXPECT_EQ(frames->frames.size(), counted);
    source->setIsPaused(false);
    // The first picture after the pause must be an ordinary one, or the request would have
    // outlived the dropped picture.
    framesArrive(*frames, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_FALSE(frames->frames.back().photo);
}

TEST_F(LMGpuCameraTest, PhotoOutputHandsTheNextPictureToItsDelegate)
{
    auto source = camera();
    ASSERT_TRUE(source);
    auto photos = std::make_shared<Photos>();
    source->start();

    // No photo output, or no delegate: nothing is taken.
    source->setPhotoDelegate(photos);
    source->takePhoto();
    advance(0.2);
    EXPECT_TRUE(photos->taken.empty());

    // Turned off while it is already off and then on, so that the last call decides the state.
    source->setCanTakePhoto(false);
    source->setCanTakePhoto(true);
    EXPECT_TRUE(source->canTakePhoto());
    source->takePhoto();
    // No image consumer is attached, because the photo path works without one. The wait therefore
    // watches the delegate's list, with the same limit of 600 steps.
    for (int i = 0; i < 600 && photos->taken.empty(); ++i)
        advance(1.0 / 30);
    // Exactly one, so the request made before there was an output was not kept for later.
    ASSERT_EQ(photos->taken.size(), 1u);
    // The 64 x 48 picture, turned by 90 degrees.
    EXPECT_EQ(photos->taken[0]->width(), 48u);
    EXPECT_EQ(photos->taken[0]->height(), 64u);
    EXPECT_GT(firstTexel(*photos->taken[0])[0], 200);
    // Some six more pictures fall due in this time and none of them may become a photo.
    advance(0.2);
    EXPECT_EQ(photos->taken.size(), 1u) << "one photo a request";
    EXPECT_TRUE(photos->failed.empty());
}

TEST_F(LMGpuCameraTest, SwitchingNeedsACameraOnTheOtherSide)
{
    auto lone = camera({ Position::Front });
    ASSERT_TRUE(lone);
    // A refused switch must leave the camera where it was, which the next line checks.
    EXPECT_FALSE(lone->switchCameraPosition());
    EXPECT_EQ(lone->position(), Position::Front);

    auto both = camera({ Position::Front, Position::Back });
    ASSERT_TRUE(both);
    auto frames = std::make_shared<Frames>();
    both->addConsumer(frames);
    both->start();
    // No clock step lies between start and the switch, so the frame awaited below must already
    // come from the other side.
    EXPECT_TRUE(both->switchCameraPosition());
    EXPECT_EQ(both->position(), Position::Back);
    framesArrive(*frames, 1);
    EXPECT_EQ(frames->frames.back().position, Position::Back);
    // Switching goes to the opposite side each time, so a second call returns to the front.
    EXPECT_TRUE(both->switchCameraPosition());
    EXPECT_EQ(both->position(), Position::Front);
}

TEST_F(LMGpuCameraTest, APhotoIsThePictureTurnedOrSaysItHasNoTexture)
{
    // Each byte is 255, so the pixels are opaque white. Only the size matters to this test; a row
    // takes 64 * 4 = 256 bytes.
    auto red = gfx::Image::fromRGBA(
        std::vector<uint8_t>(64 * 48 * 4, 255).data(), { 64, 48 }, 64 * 4, gfx::AlphaFormat::Premultiplied);
    ASSERT_TRUE(red.hasValue());
    auto photo = LMGpuCamera::photoTexture(red.value());
    ASSERT_TRUE(photo.hasValue()) << photo.error().toString();
    EXPECT_EQ(photo.value()->width(), 48u);
    EXPECT_EQ(photo.value()->height(), 64u);

    // A null picture gives an error with a fixed message and the photo error domain as its
    // context, not a null texture.
    auto none = LMGpuCamera::photoTexture(nullptr);
    ASSERT_FALSE(none.hasValue());
    EXPECT_EQ(none.error().message, "Can not get Metal texture");
    EXPECT_EQ(none.error().context, LMGpuCamera::kPhotoErrorDomain);
}

TEST_F(LMGpuCameraTest, AnAudioConsumerIsKeptOnlyWhenASoundInputOpens)
{
    struct Case {
        const char* label;
        std::vector<av::AudioCaptureDevice> inputs;
    };
    // The lists fail in different ways: nothing to try, a named device that does not exist, and a
    // source that is refused.
    const Case cases[] = {
        { "no sound input", {} },
        { "a server source that is not there", { { "pulse", "vantor-no-such-source" } } },
        { "a card that is not there", { { "alsa", "vantor-no-such-card" } } },
        { "an input that may not be opened", { { "lavfi", "amovie=/etc/passwd" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The lambda refers to the row and returns a copy of its list. The row outlives the
        // camera, which lasts for one turn of the loop.
        auto source = camera({ Position::Front }, [&] { return c.inputs; });
        ASSERT_TRUE(source);
        source->setAudioConsumer(std::make_shared<Sound>());
        // The outcome is known as soon as the setter returns, without a start: a consumer that
        // cannot be fed is not kept.
        EXPECT_FALSE(source->audioConsumer());
    }
    // The first input that opens is used.
    auto source = camera({ Position::Front }, [] {
        // The entry that fails comes first, which shows that a failure moves the search on to the
        // next entry and does not end it.
        return std::vector<av::AudioCaptureDevice> { { "pulse", "vantor-no-such-source" },
            { "lavfi", "sine=frequency=440:sample_rate=8000" } };
    });
    ASSERT_TRUE(source);
    auto sound = std::make_shared<Sound>();
    source->setAudioConsumer(sound);
    EXPECT_EQ(source->audioConsumer(), sound);
}

TEST_F(LMGpuCameraTest, SoundFlowsWhileTheCameraRunsAndIsDroppedWhilePaused)
{
    auto source = camera({ Position::Front }, generatedTone());
    ASSERT_TRUE(source);
    auto sound = std::make_shared<Sound>();
    source->setAudioConsumer(sound);
    ASSERT_EQ(source->audioConsumer(), sound);
    // The input was opened when the consumer was set, but its buffers are withheld until the
    // camera starts.
    advance(0.3);
    EXPECT_TRUE(sound->received().empty()) << "no sound before the camera runs";

    source->start();
    advance(0.5);
    auto heard = sound->received();
    ASSERT_FALSE(heard.empty());
    // Half a second at 8000 a second is 4000 samples. Three buffers make 3072 and four make 4096,
    // and both lie within the 1024 allowed.
    std::size_t samples = 0;
    float loudest = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].sampleRate, 8000);
        // With one channel, the number of samples in a buffer stands directly for its length in
        // time.
        EXPECT_EQ(heard[i].channelCount, 1);
        if (i > 0) {
            EXPECT_GT(heard[i].outputPresentationTime.seconds(), heard[i - 1].outputPresentationTime.seconds());
        }
        samples += heard[i].samples.size();
        for (float sample : heard[i].samples)
            loudest = std::max(loudest, std::abs(sample));
    }
    // Half a second of the app's clock, give or take the buffer that is due next.
    EXPECT_NEAR(double(samples), 4000, 1024);
    // Shows that the buffers carry a tone and not just silence of the right length.
    EXPECT_GT(loudest, 0.05f);

    // Paused, the buffers are dropped rather than held back.
    source->setIsPaused(true);
    auto counted = sound->received().size();
    // Taken from the loop's clock, so it can be compared with the presentation times of the
    // buffers.
    double pausedAt = loop.now();
    advance(0.5);
    EXPECT_EQ(sound->received().size(), counted);
    source->setIsPaused(false);
    advance(0.3);
    heard = sound->received();
    ASSERT_GT(heard.size(), counted);
    // The entry at index counted is the first one after the pause. A buffer held back from the
    // start of the pause would have a time close to pausedAt, not 0.4 s later.
    EXPECT_GE(heard[counted].outputPresentationTime.seconds(), pausedAt + 0.4);

    // No consumer closes the input; a new one opens it again.
    source->setAudioConsumer(nullptr);
    counted = sound->received().size();
    advance(0.3);
    EXPECT_EQ(sound->received().size(), counted);
    // A fresh recorder, so whatever it holds must come from the input opened the second time.
    auto again = std::make_shared<Sound>();
    // The camera is still running, and on a shared session the sound comes without another start.
    source->setAudioConsumer(again);
    advance(0.3);
    EXPECT_FALSE(again->received().empty());
    EXPECT_EQ(sound->received().size(), counted);
    source->stop();
}

TEST_F(LMGpuCameraTest, SoundOfItsOwnSessionFlowsFromTheNextStart)
{
    // The last argument gives the sound a session of its own, which changes when a newly set
    // consumer begins to hear anything.
    auto source = camera({ Position::Front }, generatedTone(), true);
    ASSERT_TRUE(source);
    source->start();
    auto sound = std::make_shared<Sound>();
    // Set after start: the consumer is accepted, but its session is not running yet, so the 0.3 s
    // below stay silent.
    source->setAudioConsumer(sound);
    ASSERT_EQ(source->audioConsumer(), sound);
    advance(0.3);
    EXPECT_TRUE(sound->received().empty());
    // The stop and start pair is what sets the sound session going.
    source->stop();
    source->start();
    advance(0.3);
    EXPECT_FALSE(sound->received().empty());
    source->stop();
}

TEST_F(LMGpuCameraTest, AMetadataOutputDeliversTheFacesFoundInRequestOrder)
{
    // Atomic because the test flips it while a search may be reading it on another thread. It is
    // declared before the camera and so outlives it.
    std::atomic<bool> faceShown { true };
    // The answer is worked out from the picture's size: 64 x 48 gives a face at 8, 4 that measures
    // 32 x 24, the numbers checked further down.
    auto detector = LMGpuCamera::installFaceDetector([&](const gfx::Image& picture) {
        std::vector<gfx::IntRect> faces;
        if (faceShown)
            faces.push_back({ 8, 4, picture.pixelWidth() / 2, picture.pixelHeight() / 2 });
        return base::Expected<std::vector<gfx::IntRect>>(faces);
    });
    auto source = camera();
    ASSERT_TRUE(source);
    auto objects = std::make_shared<FoundObjects>();
    source->setMetadataObjectDelegate(objects);

    // Only the types it can detect are kept, in request order; one output at a time.
    EXPECT_TRUE(source->addMetadataOutput({ "qr", "face" }));
    // The unknown type was left out without making the call fail.
    EXPECT_EQ(source->metadataObjectTypesForTesting(), (std::vector<std::string> { "face" }));
    // The second output is refused and the types of the first stay as they were.
    EXPECT_FALSE(source->addMetadataOutput({ "face" }));
    EXPECT_EQ(source->metadataObjectTypesForTesting(), (std::vector<std::string> { "face" }));

    // Pictures for a while, then every search under way finishes.
    auto watch = [&] {
        advance(0.2);
        // Advancing the clock only hands over pictures. Their searches end in their own time, so
        // counting deliveries without this wait would give varying results.
        auto settled = base::finishBackgroundWork(loop, kTimeout);
        ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    };
    source->start();
    watch();
    ASSERT_FALSE(objects->received().empty());
    auto first = objects->received().front();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].type, "face");
    EXPECT_EQ(first[0].x, 8);
    EXPECT_EQ(first[0].width, 32);
    EXPECT_EQ(first[0].height, 24);

    // A face that goes is told once, with no objects.
    faceShown = false;
    watch();
    // Watched a second time so that a repeated empty delivery would have the chance to arrive and
    // spoil the count of one.
    watch();
    auto told = objects->received();
    EXPECT_TRUE(told.back().empty());
    // Counts over the whole run, so it also shows that no empty list came while the face was still
    // there.
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const auto& list) { return list.empty(); }), 1);

    // Removed, it delivers nothing; a new output may keep no type at all.
    source->removeMetadataOutput();
    EXPECT_FALSE(source->hasMetadataOutputForTesting());
    // The face is back, so a detector still in use would have something to report and the
    // unchanged count means something.
    faceShown = true;
    watch();
    EXPECT_EQ(objects->received().size(), told.size());
    // Adding succeeds although no type is left. With nothing to look for, the face on show is not
    // delivered.
    EXPECT_TRUE(source->addMetadataOutput({ "qr" }));
    EXPECT_TRUE(source->metadataObjectTypesForTesting().empty());
    watch();
    EXPECT_EQ(objects->received().size(), told.size());
}

TEST_F(LMGpuCameraTest, BenchmarkLeavesOutTheFirstFivePictures)
{
    auto source = camera();
    ASSERT_TRUE(source);
    auto frames = std::make_shared<Frames>();
    source->addConsumer(frames);
    // Switched on before start, so the five pictures left out are counted from the very first one.
    source->setBenchmark(true);
    source->start();
    framesArrive(*frames, 5);
    EXPECT_EQ(source->averageFrameDuration(), 0);
    // Pictures six and seven are the first that count, which is enough for an average above zero.
    framesArrive(*frames, 2);
    EXPECT_GT(source->averageFrameDuration(), 0);
    source->resetBenchmark();
    EXPECT_EQ(source->averageFrameDuration(), 0);
}

TEST_F(LMGpuCameraTest, ConfiguringTheDeviceReopensARunningCamera)
{
    auto source = camera();
    ASSERT_TRUE(source);
    auto frames = std::make_shared<Frames>();
    source->addConsumer(frames);
    source->start();
    framesArrive(*frames, 1);
    EXPECT_GT(firstTexel(*frames->frames.back().texture)[0], 200);

    // A change that would make it something other than a camera is refused.
    source->configureDevice([](av::CaptureDevice& device) { device.name = "movie=/etc/passwd"; });
    // The new source differs in both size and colour, so its pictures cannot be mistaken for the
    // red 64 x 48 ones. It also shows that the refused change left the camera usable.
    source->configureDevice([](av::CaptureDevice& device) { device.name = "color=c=blue:size=32x16:rate=30"; });
    // Waits for the new width and not for a number of frames, since a picture of the old size may
    // still arrive after the change.
    for (int i = 0; i < 600 && frames->frames.back().texture->width() != 32; ++i)
        advance(1.0 / 30);
    auto& latest = *frames->frames.back().texture;
    EXPECT_EQ(latest.width(), 32u);
    EXPECT_GT(firstTexel(latest)[2], 200);
}

TEST_F(LMGpuCameraTest, ACameraThatCannotOpenFailsThePendingPhoto)
{
    // Creation succeeds even though the device does not exist, so a made camera is no proof that
    // it can be opened.
    auto made = LMGpuCamera::create("high", Position::Front, false, [&](Position) {
        // A camera's name, of a camera that is not there.
        return std::optional<av::CaptureDevice>(av::CaptureDevice { "v4l2", "/dev/v4l/by-id/vantor-no-such-camera" });
    });
    ASSERT_TRUE(made.hasValue());
    auto source = made.value();
    auto photos = std::make_shared<Photos>();
    source->setPhotoDelegate(photos);
    source->setCanTakePhoto(true);
    // Requested before start, so the request is already waiting when the opening fails.
    source->takePhoto();
    source->start();
    EXPECT_TRUE(loop.runUntil([&] { return !photos->failed.empty(); }, kTimeout));
    EXPECT_TRUE(photos->taken.empty());
}

TEST_F(LMGpuCameraTest, FrameRateIsTheWholeRateAGeneratedPictureCanRunAt)
{
    struct Case {
        const char* label;
        av::CaptureDevice device;
        double rate;
        bool set;
        std::string name;
    };
    // The rate is cut to a whole number, 29.97 to 29, and written as the last option. A name
    // without options gets it after an equals sign, one with options after a colon. A refused rate
    // leaves the name as it was.
    const Case cases[] = {
        { "rate replaced", { "lavfi", "color=c=red:rate=30:size=64x48" }, 29.97, true,
            "color=c=red:size=64x48:rate=29" },
        { "rate added", { "lavfi", "testsrc" }, 60, true, "testsrc=rate=60" },
        { "too fast", { "lavfi", "testsrc=rate=30" }, 500, false, "testsrc=rate=30" },
        { "below one a second", { "lavfi", "testsrc=rate=30" }, 0.5, false, "testsrc=rate=30" },
        { "a V4L2 camera keeps its rate", { "v4l2", "/dev/video0" }, 30, false, "/dev/video0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto made = LMGpuCamera::create(
            "high", Position::Front, false, [&](Position) { return std::optional<av::CaptureDevice>(c.device); });
        ASSERT_TRUE(made.hasValue());
        auto source = made.value();
        EXPECT_EQ(source->setFrameRate(c.rate), c.set);
        std::string name;
        // Used here only to read: the callback copies the device's name and changes nothing.
        source->configureDevice([&](av::CaptureDevice& device) { name = device.name; });
        EXPECT_EQ(name, c.name);
    }

    // A running camera goes on at the new rate.
    auto source = camera();
    ASSERT_TRUE(source);
    auto frames = std::make_shared<Frames>();
    source->addConsumer(frames);
    source->start();
    framesArrive(*frames, 1);
    ASSERT_TRUE(source->setFrameRate(10));
    // One frame after the change is awaited first, so that the count starts with the camera
    // already reopened.
    framesArrive(*frames, 1);
    auto counted = frames->frames.size();
    // Ten pictures are expected in this second, give or take two. The old rate would bring about
    // thirty.
    advance(1.0);
    EXPECT_NEAR(double(frames->frames.size() - counted), 10, 2);
}

// The cascade the metadata output uses by default: the drawn figure's face is found, a plain picture has none.
TEST(LMGpuCameraFaceTest, TheFaceCascadeFindsADrawnFaceAndNoneInAPlainPicture)
{
    // The search is an optional module, so the test is skipped and does not fail where it is
    // absent.
    if (!gpu::detail::FaceDetector::isAvailable())
        GTEST_SKIP() << "the face search module is not built here";
    EXPECT_EQ(LMGpuCamera::availableMetadataObjectTypes(), (std::vector<std::string> { "face" }));
    auto figure = gfx::decodeImageFile(testing_support::fixturePath("cutout/drawn-figure.png"));
    ASSERT_TRUE(figure.hasValue()) << figure.error().toString();
    auto faces = gpu::detail::FaceDetector::faces(*figure.value());
    ASSERT_TRUE(faces.hasValue()) << faces.error().toString();
    ASSERT_FALSE(faces.value().empty());
    auto size = figure.value()->pixelSize();
    const auto& face = faces.value().front();
    // Only checks that the rectangle lies within the picture. Where exactly the face is found is
    // left open.
    EXPECT_TRUE(face.x >= 0 && face.y >= 0 && face.x + face.width <= size.width && face.y + face.height <= size.height);

    auto plain = gfx::Image::createTransparent({ 200, 200 });
    ASSERT_TRUE(plain.hasValue());
    auto none = gpu::detail::FaceDetector::faces(*plain.value());
    ASSERT_TRUE(none.hasValue()) << none.error().toString();
    // Finding nothing is a success with an empty list and not an error.
    EXPECT_TRUE(none.value().empty());
}
