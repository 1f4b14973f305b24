/*
 * Follows picked photos, GIFs, videos and camera recordings through LMImagePickerController to the
 * delegate that receives them. The fixture fills a photo library with small files, hands them over
 * as picker results, and runs the main loop until the progress HUD goes away, which marks the end
 * of a pick. A recording delegate notes which callback came and with what. Videos are passed on
 * through a single temporary file, so tests that look at it first remove or replace what an
 * earlier step left there. The camera tests choose their device through an environment setting.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <tuple>
#include <utility>

#include "media/screens/LMCameraVC.h"
#include "media/screens/LMImagePickerController.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureSession.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"

namespace {

using photos::PhotoPickerResult;
using photos::PickedMediaKind;

// Keeps only the latest delivery: each callback overwrites the text that names it and the images
// or address it brought.
class RecordingDelegate final : public LMImagePickerControllerDelegate {
public:
    void imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>& image) override
    {
        // A single image is stored as a list of one, so tests count images the same way for both
        // image callbacks.
        images = { image };
        delivery = "image";
    }
    void imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>& list) override
    {
        images = list;
        delivery = "images";
    }
    void imagePickerDidPickVideo(LMImagePickerController&, const base::Url& url, bool skip) override
    {
        video = url;
        skipTrim = skip;
        delivery = "video";
    }
    void imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url& url) override
    {
        video = url;
        // Has a text of its own, so a GIF arriving through this callback would not pass for a
        // plain video.
        delivery = "gif video";
    }

    std::string delivery;
    std::vector<Ref<gfx::Image>> images;
    std::optional<base::Url> video;
    // Starts as true, so a test that expects false proves that the callback set it.
    bool skipTrim { true };
};

// Each test gets its own home folder, photo library, window and recorder, so files written by one
// test are not there for the next.
class LMImagePickerControllerTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    LMImagePickerControllerTest()
    {
        // The HUD shows on the key window; its going away tells that the picker has answered.
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // Both folders must exist before the files below are written and before the picker writes
        // its temporary video.
        std::filesystem::create_directories(home.photos());
        std::filesystem::create_directories(shell::AppData::tempVideoPath().parent_path());
        writePng("small.png", { 90, 60 });
        writePng("wide.png", { 1300, 40 });
        std::filesystem::copy_file(
            testing_support::fixturePath(
                "editor/documents/collage/project/data/DF20F3F4-D930-43D4-9A72-3C689BF156B9.gif"),
            home.photos() / "anim.gif");
        // The clips have 6 and 12 frames, so their bytes differ and comparing files tells which
        // one was delivered.
        av::testing::ClipSpec first;
        first.frameCount = 6;
        EXPECT_TRUE(av::testing::writeClip(home.photos() / "first.mp4", first).hasValue());
        av::testing::ClipSpec second;
        second.frameCount = 12;
        EXPECT_TRUE(av::testing::writeClip(home.photos() / "second.mp4", second).hasValue());
    }

    // A finished recording: a copy of the first clip outside the photo library.
    std::filesystem::path recordingOfTheFirstClip()
    {
        auto recording = home.path() / "recording.mp4";
        // A copy, because the picker deletes a recording it has delivered; the clip in the library
        // has to stay.
        std::filesystem::copy_file(home.photos() / "first.mp4", recording);
        return recording;
    }

    // The recording handed to the picker by a camera screen presented over the screen: that camera screen.
    Ref<LMCameraVC> handRecording(LMImagePickerController& picker, const std::filesystem::path& recording)
    {
        // This camera only stands in as the screen the movie comes from: the movie is passed to
        // handleCameraMovie directly and nothing is recorded.
        auto shown = base::makeRef<LMCameraVC>(av::CaptureDevice { "lavfi", "testsrc" }, true);
        screen->present(shown, false);
        loop.advance(1.0);
        picker.handleCameraMovie(*shown, recording);
        loop.advance(1.0);
        return shown;
    }

    // The colour matters only where tests tell pictures apart; otherwise the default red is
    // enough.
    void writePng(const std::string& name, gfx::IntSize size, gfx::Color colour = gfx::Color::fromRGBA8(200, 40, 40))
    {
        // At scale 1 the size in points is also the size in pixels of the PNG.
        auto bitmap = gfx::BitmapContext::create({ double(size.width), double(size.height) }, 1).value();
        bitmap->context().setFillColor(colour);
        bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
        auto png = gfx::encodePng(*bitmap->makeImage()).value();
        // The stream is a temporary, so the file is closed at the end of the statement and
        // complete for whoever reads it next.
        std::ofstream(home.photos() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    PhotoPickerResult item(const std::string& name)
    {
        auto path = home.photos() / name;
        // The kind is read without a check, so the name must belong to a file whose kind is
        // recognised.
        return { *PhotoPickerResult::kindOfFile(path), path };
    }

    // Runs the picker over the items and waits for its delivery (or for nothing to come).
    void pick(LMImagePickerController& picker, std::vector<PhotoPickerResult> items)
    {
        // The HUD has to be up as soon as this call returns. If it were not, the wait below would
        // end at once and the test would look before anything was delivered.
        picker.handlePickerResults(std::move(items));
        EXPECT_TRUE(kit::ProgressHud::isVisible());
        // The HUD goes when the picker has delivered whatever it had.
        loop.runUntil([] { return !kit::ProgressHud::isVisible(); }, 60);
    }

    // The picker does not keep its delegate alive, so the fixture's reference is what keeps the
    // recorder there during a pick.
    Ref<RecordingDelegate> recorder = base::makeRef<RecordingDelegate>();
    Ref<ui::ViewController> screen = base::makeRef<ui::ViewController>();
    Ref<ui::Window> window = ui::Window::create();
};

TEST_F(LMImagePickerControllerTest, RoutesEachPickByKindAndLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        int64_t limit;
        bool staticOnly;
        std::string delivery;
        size_t imageCount;
        // The clip the temporary video file holds afterwards, if any.
        std::string videoSource;
    };
    // The limit, not the number of files, picks the callback: one still under a limit of 3 arrives
    // as a list, under a limit of 1 as a single image. With a video and a still together only the
    // still is delivered, although the video was picked first. An empty source under a video means
    // there is no library file to compare with, as the GIF is converted.
    const Case cases[] = {
        { "one still", { "small.png" }, 1, false, "image", 1, "" },
        { "one still of several allowed", { "small.png" }, 3, false, "images", 1, "" },
        { "several stills", { "small.png", "wide.png" }, 3, false, "images", 2, "" },
        { "video", { "first.mp4" }, 1, false, "video", 0, "first.mp4" },
        { "GIF as video", { "anim.gif" }, 1, false, "video", 0, "" },
        { "GIF as still", { "anim.gif" }, 1, true, "image", 1, "" },
        { "stills win over a video", { "first.mp4", "small.png" }, 1, false, "image", 1, "" },
        { "only the first video writes the file", { "first.mp4", "second.mp4" }, 1, false, "video", 0, "first.mp4" },
        { "cancel", {}, 1, false, "", 0, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the video of an earlier case could be mistaken for the one this case
        // should write.
        std::filesystem::remove(shell::AppData::tempVideoPath());
        // A fresh recorder has an empty delivery, which is also what the cancel case expects at
        // the end.
        recorder = base::makeRef<RecordingDelegate>();
        LMImagePickerController picker;
        picker.mDelegate = recorder;
        picker.mSelectionLimit = c.limit;
        picker.isStaticOnlyForImage = c.staticOnly;
        std::vector<PhotoPickerResult> items;
        for (auto& file : c.files)
            items.push_back(item(file));
        pick(picker, items);
        EXPECT_EQ(c.delivery, recorder->delivery);
        EXPECT_EQ(c.imageCount, recorder->images.size());
        for (auto& image : recorder->images)
            EXPECT_TRUE(image);
        // What follows concerns the temporary file and holds for deliveries of a video only.
        if (c.delivery != "video")
            continue;
        // Library videos are still to be trimmed, unlike camera recordings.
        EXPECT_FALSE(recorder->skipTrim);
        ASSERT_TRUE(recorder->video);
        EXPECT_EQ(base::Url::fileUrl(shell::AppData::tempVideoPath()), *recorder->video);
        auto written = av::testing::readBytes(shell::AppData::tempVideoPath());
        // A picked clip must arrive byte for byte. For the converted GIF only the start is
        // checked: an MPEG-4 file begins with four bytes of length followed by the type "ftyp".
        if (!c.videoSource.empty())
            EXPECT_EQ(av::testing::readBytes(home.photos() / c.videoSource), written);
        else
            EXPECT_EQ("ftyp", written.substr(4, 4)) << "the GIF became an MPEG-4 file";
    }
}

// The loads run on workers and end in any order: here they are handed out and run last first. What is delivered
// still follows the order of the pick, GIFs among stills included.
TEST_F(LMImagePickerControllerTest, PickedStillsComeInThePickedOrderWhicheverLoadEndsFirst)
{
    // The three stills share one size, so only their colour tells them apart.
    writePng("red.png", { 40, 30 }, gfx::Color::fromRGBA8(220, 20, 20));
    writePng("green.png", { 40, 30 }, gfx::Color::fromRGBA8(20, 200, 20));
    writePng("blue.png", { 40, 30 }, gfx::Color::fromRGBA8(20, 20, 220));
    std::filesystem::copy_file(
        base::Bundle::main().resourcePath() / "content/graphics/gifs/featured_gif_001.gif", home.photos() / "slot.gif");
    const std::vector<std::string> files { "red.png", "anim.gif", "green.png", "slot.gif", "blue.png" };
    // What tells the pictures apart: their size and the colour at their centre.
    auto looks = [](const gfx::Image& image) {
        // The centre pixel together with the size is enough to compare by, without going through
        // whole pictures.
        auto centre = image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2);
        return std::tuple(image.pixelWidth(), image.pixelHeight(), centre.r, centre.g, centre.b, centre.a);
    };
    std::vector<decltype(looks(std::declval<gfx::Image&>()))> expected;
    for (auto& file : files) {
        // The expected looks come from decoding the library files directly, in the order they are
        // picked, without the picker.
        auto decoded = gfx::decodeImageFile(home.photos() / file);
        ASSERT_TRUE(decoded.hasValue()) << file;
        expected.push_back(looks(*decoded.value()));
    }
    // If two files looked the same, swapping them would go unnoticed, so every pair is compared
    // first.
    for (size_t i = 0; i < expected.size(); ++i)
        for (size_t j = i + 1; j < expected.size(); ++j)
            ASSERT_NE(expected[i], expected[j]) << files[i] << " and " << files[j] << " must look different";

    struct Case {
        int64_t limit;
        std::string delivery;
        size_t delivered;
    };
    // All five files are picked in both passes. With a limit of 1 only the first, red.png, may be
    // delivered, even though its load is run last.
    for (const Case& c : { Case { 5, "images", 5 }, Case { 1, "image", 1 } }) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        recorder = base::makeRef<RecordingDelegate>();
        LMImagePickerController picker;
        picker.mDelegate = recorder;
        picker.mSelectionLimit = c.limit;
        picker.isStaticOnlyForImage = true;
        // The submitter adds to the list while the waiting condition reads its size, possibly on
        // different threads, so both take this lock.
        std::mutex lock;
        std::vector<std::function<void()>> loads;
        // Loads handed to this function are only stored, which leaves the test free to choose when
        // and in what order they run.
        auto submitter = picker.installLoadSubmitterForTesting([&](std::function<void()> load) {
            std::lock_guard guard(lock);
            loads.push_back(std::move(load));
        });
        std::vector<PhotoPickerResult> items;
        for (auto& file : files)
            items.push_back(item(file));
        // Called directly instead of through pick, because the HUD would not go away while the
        // loads are held back here.
        picker.handlePickerResults(items);
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                std::lock_guard guard(lock);
                return loads.size() == files.size();
            },
            "every load handed out"));
        // Runs the loads on the test's thread from last to first, blue.png before red.png. All
        // five are already in the list by now.
        for (auto load = loads.rbegin(); load != loads.rend(); ++load)
            (*load)();
        ASSERT_TRUE(loop.runUntil([] { return !kit::ProgressHud::isVisible(); }, 60));
        EXPECT_EQ(c.delivery, recorder->delivery);
        // Stops on a wrong count, since the loop below reads that many images.
        ASSERT_EQ(c.delivered, recorder->images.size());
        for (size_t i = 0; i < c.delivered; ++i)
            EXPECT_EQ(expected[i], looks(*recorder->images[i])) << "place " << i << " holds " << files[i];
    }
}

TEST_F(LMImagePickerControllerTest, LimitsLargeStillsToTheScreenBox)
{
    // A screen of 10 x 20 points at scale 1 gives a box of 30 x 60.
    shell::AppUtils::ScreenMetrics screen { { 10, 20 }, 1 };
    struct Case {
        gfx::IntSize size;
        gfx::Size delivered;
    };
    // A still with both sides within 50 is left alone. Otherwise it is fitted into 30 x 60 with
    // its proportions kept: 90 x 40 becomes 30 wide and about 13.3 high. For 200 x 600, the width
    // limit gives 30 x 90, which is still too high, and the height limit then gives 20 x 60.
    const Case cases[] = {
        { { 45, 40 }, { 45, 40 } }, // within the side limit: unchanged although it exceeds the box
        { { 90, 40 }, { 30, 40.0 * 30 / 90 } }, { { 40, 180 }, { 40.0 * 60 / 180, 60 } },
        { { 200, 600 }, { 20, 60 } }, // width first, then height
    };
    LMImagePickerController picker;
    // Lowers the side limit so that small test pictures already exceed it.
    picker.kImageMaxSize = 50;
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        auto image = gfx::Image::createTransparent(c.size).value();
        auto limited = picker.limitedImage(image, screen);
        ASSERT_TRUE(limited);
        // One unit of leeway covers sizes such as 13.3 that do not come out whole.
        EXPECT_NEAR(c.delivered.width, limited->size().width, 1);
        EXPECT_NEAR(c.delivered.height, limited->size().height, 1);
    }
}

TEST_F(LMImagePickerControllerTest, DeliversThroughThePresentedPickerWithALimitOfAtLeastOne)
{
    LMImagePickerController picker;
    // Asks for a limit of 0, which is raised to 1 both in the picker and in the configuration of
    // the screen it presents.
    picker.presentPhotoPicker(*screen, 0, false, recorder);
    loop.advance(1.0);
    EXPECT_EQ(1, picker.mSelectionLimit);
    auto* shown = dynamic_cast<photos::PhotoPicker*>(screen->presentedViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(1u, shown->configuration().selectionLimit);
    EXPECT_EQ(photos::PhotoPickerFilter::Images, shown->configuration().filter);
    // Takes the place of the user choosing a file in the presented screen.
    shown->openFile(home.photos() / "small.png");
    // The load starts once the picker is gone.
    loop.advance(1.0);
    // The delegate's text is awaited here instead of the HUD, which may not be showing yet when
    // the wait begins.
    loop.runUntil([&] { return !recorder->delivery.empty(); }, 60);
    EXPECT_EQ("image", recorder->delivery);
    loop.advance(1.0);
    EXPECT_EQ(nullptr, screen->presentedViewController());

    // A machine without a camera.
    setenv(av::CaptureDevice::kSettingName, "none", 1);
    picker.presentCamera(*screen, true, recorder);
    // The setting is needed only during presentCamera, and removing it right away keeps it from
    // reaching later steps and other tests.
    unsetenv(av::CaptureDevice::kSettingName);
    loop.advance(1.0);
    // Without a camera the alert takes the camera's place, presented straight over the screen.
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Camera roll is not available right now.", alert->alertTitle());
}

TEST_F(LMImagePickerControllerTest, TheCameraDeliversAStillOrARecordingThatSkipsTrimming)
{
    LMImagePickerController picker;
    picker.kImageMaxSize = 50;
    // Selects a generated moving picture of 320 x 240 as the camera, so the test needs no device.
    setenv(av::CaptureDevice::kSettingName, "lavfi:testsrc=size=320x240:rate=30", 1);
    picker.presentCamera(*screen, false, recorder);
    unsetenv(av::CaptureDevice::kSettingName);
    loop.advance(1.0);
    auto* camera = dynamic_cast<LMCameraVC*>(screen->presentedViewController());
    ASSERT_TRUE(camera);
    // The false passed to presentCamera reaches the camera screen as stills only.
    EXPECT_FALSE(camera->videoAllowed());
    // The session is checked first, because it may not exist yet while the loop is starting the
    // camera.
    ASSERT_TRUE(loop.runUntil([&] { return camera->session() && camera->session()->currentImage(); }, 60));
    camera->onShutter();
    loop.advance(1.0);
    EXPECT_EQ("image", recorder->delivery);
    ASSERT_EQ(1u, recorder->images.size());
    // The size limit holds for the camera's stills too.
    EXPECT_LE(recorder->images[0]->size().width, 320);
    // The camera closes by itself once its still is delivered.
    EXPECT_EQ(nullptr, screen->presentedViewController());

    // A finished recording goes to the temporary video file, the recording itself is let go.
    auto recording = recordingOfTheFirstClip();
    auto shown = handRecording(picker, recording);
    EXPECT_EQ("video", recorder->delivery);
    EXPECT_TRUE(recorder->skipTrim);
    EXPECT_EQ(recorder->video->path(), shell::AppData::tempVideoPath());
    EXPECT_TRUE(std::filesystem::exists(shell::AppData::tempVideoPath()));
    // Deleting the recording is right only after its content is in the temporary file; the next
    // test covers the copy that fails.
    EXPECT_FALSE(std::filesystem::exists(recording));
}

TEST_F(LMImagePickerControllerTest, ARecordingThatCannotBeCopiedIsKeptAndSaidSo)
{
    LMImagePickerController picker;
    picker.mDelegate = recorder;
    auto recording = recordingOfTheFirstClip();
    // A folder where the temporary video file goes cannot be replaced by a file.
    std::filesystem::remove(shell::AppData::tempVideoPath());
    // The inner folder keeps the outer one from being empty, so a plain remove cannot clear the
    // way either.
    std::filesystem::create_directories(shell::AppData::tempVideoPath() / "blocked");
    auto shown = handRecording(picker, recording);
    EXPECT_EQ("", recorder->delivery);
    // The recording is the only copy at this point, so it must outlive the failed attempt.
    EXPECT_TRUE(std::filesystem::exists(recording));
    // The alert is presented over the camera screen, which therefore has to be still open.
    auto* alert = dynamic_cast<ui::AlertController*>(shown->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ("Cannot save the video.", alert->alertTitle());
    // The message gives the path of the kept recording, so that the user can find it.
    EXPECT_NE(alert->message().value_or("").find(recording.string()), std::string::npos);
}

TEST_F(LMImagePickerControllerTest, AScreenGoneBeforeTheLoadEndsReceivesNothingAndIsNotKept)
{
    LMImagePickerController picker;
    picker.mDelegate = recorder;
    // A weak reference sees whether the recorder is destroyed without keeping it alive itself.
    WeakRef<RecordingDelegate> weak = recorder;
    // The pick helper is not used, because it would wait for the load to end and the delegate has
    // to go before that.
    picker.handlePickerResults({ item("small.png") });
    recorder.reset();
    EXPECT_TRUE(weak.expired()) << "the picker does not keep its delegate alive";
    // This recorder is not given to the picker, so it must stay empty. The HUD still has to go
    // away although nobody is left to receive the image.
    recorder = base::makeRef<RecordingDelegate>();
    EXPECT_TRUE(loop.runUntil([] { return !kit::ProgressHud::isVisible(); }, 60));
    EXPECT_EQ("", recorder->delivery);
}

} // namespace
