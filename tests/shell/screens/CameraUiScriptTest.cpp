// The camera from the start page's photo chooser and the meme home's stock row, driven by UI scripts, with the
// generated test picture standing in for a camera: a still goes through the image wizard into a design (and
// from the stock row to the meme styles); a recording skips the trim screen and opens the video editor; a
// machine without a camera keeps the no-camera alert. The scripts' own waits wait for the camera's pictures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogues/screens/LMMemeStyleListVC.h"
#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "media/screens/LMCameraVC.h"
#include "platform/av/Asset.h"
#include "platform/av/AudioCaptureDevice.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureSession.h"
#include "platform/av/Player.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Reachability.h"
#include "platform/ui/screens/AlertController.h"
#include "services/WebServiceEnvironment.h"
#include "services/screens/OnlineMediaScreens.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class CameraUiScriptTest : public shell_ui_script_test::ChooserAppUiScriptTest {
protected:
    // A generated tone stands in for the microphone.
    CameraUiScriptTest()
    {
        setenv(av::CaptureDevice::kSettingName, "lavfi:testsrc=size=1280x720:rate=30", 1);
        setenv(av::AudioCaptureDevice::kSettingName, "lavfi:sine=frequency=440:sample_rate=48000", 1);
    }
    ~CameraUiScriptTest() override
    {
        unsetenv(av::CaptureDevice::kSettingName);
        unsetenv(av::AudioCaptureDevice::kSettingName);
        installedEnvironment.reset();
    }

    // The meme home with its stock row, whose pictures would come from the network; its fixed entries (the
    // library, the videos and the camera) are the app's own.
    void memeHomeWithStockRow()
    {
        registerOnlineMediaScreens();
        installReachability(true);
        shell::AppData::shared().setMemeBackgroundList(std::nullopt);
        LMMemeStyleListVC::memeTemplateCache().reset();
    }

    static std::string toMemeHome()
    {
        return testing_support::roads::memeTool() + "expect \"Your images and stock\"\n";
    }

    // Opens the camera from the chooser of the start page's Edit Photo tool and waits for its picture.
    LMCameraVC* openCamera()
    {
        run(testing_support::roads::editPhotoTool() + R"(
tap #viewCamera
wait 1.0
)",
            "camera");
        auto* camera = shownScreen<LMCameraVC>();
        EXPECT_TRUE(camera) << "the camera screen is presented over the chooser";
        if (!camera)
            return nullptr;
        // The picture comes from the device's own thread, in real time.
        EXPECT_TRUE(loop.runUntil([&] { return camera->session() && camera->session()->currentImage(); }, 60));
        return camera;
    }
};

TEST_P(CameraUiScriptTest, AStillFromTheCameraOpensADesign)
{
    auto* camera = openCamera();
    ASSERT_TRUE(camera);
    run(R"(
wait 0.3
expect #cameraPreview
expect #btnCameraVideo
screenshot 51-camera
tap #btnShutter
wait 1.0
screenshot 52-wizard
tap #wizardNext
wait 1.5
tap #btnApply
wait 0.5
expect #btnShare
screenshot 53-design
)",
        "still");
    EXPECT_FALSE(shownScreen<LMCameraVC>()) << "the camera closed after the shot";
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1280, 720 }));
}

TEST_P(CameraUiScriptTest, ARecordingSkipsTheTrimScreenAndOpensTheVideoEditor)
{
    auto* camera = openCamera();
    ASSERT_TRUE(camera);
    // The generated camera keeps the app's clock: two seconds of the script's waiting are two seconds of movie.
    run(R"(
tap #btnCameraVideo
tap #btnShutter
wait 1.5
expect "00:01"
screenshot 54-recording
wait 0.5
)",
        "record");
    ASSERT_TRUE(camera->isRecording());
    run(R"(
tap #btnShutter
wait 1
wait 2
expect #btnShare
)",
        "stop");
    EXPECT_FALSE(shownScreen<LMCameraVC>()) << "the camera closed after the recording";
    // The editor plays the recording as its background.
    auto showsVideo = [] {
        auto canvas = LMEditorView::current();
        auto& player = canvas ? canvas->videoBackground().videoPlayerForTesting() : nullptr;
        return player && player->currentImage();
    };
    EXPECT_TRUE(loop.runUntil(showsVideo, 60));
    auto canvas = canvasAfter("wait 0.5\nscreenshot 55-video-editor", "editor");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    ASSERT_TRUE(canvas->inputs().editVideoURL);
    auto asset = av::Asset::open(*canvas->inputs().editVideoURL);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_NEAR(asset.value()->duration().seconds(), 2.0, 0.1);
    // With the sound of the microphone's two seconds.
    auto sound = asset.value()->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sampleRate, 48000);
    EXPECT_NEAR(sound->timeRange.duration.seconds(), 2.0, 0.15);
}

// A script alone, with no waiting of its own on the camera: its waits hold until the first picture shows.
TEST_P(CameraUiScriptTest, AScriptTakesAPhotoIntoASavedPicture)
{
    run(testing_support::roads::editPhotoTool() + R"(
tap #viewCamera
wait 0.5
expect-not "Starting the camera..."
expect #cameraPreview
tap #btnShutter
wait 1.0
tap #wizardNext
wait 1.5
tap #btnApply
wait 0.5
tap #btnShare
wait 1.5
settle
expect #btnSaveImage
tap #btnSaveImage
settle
)",
        "photo-to-png");
    waitForSaved(1);
    auto saved = onlySavedPicture();
    ASSERT_TRUE(saved);
    auto size = saved->pixelSize();
    EXPECT_NEAR(double(size.width) / size.height, 1280.0 / 720.0, 0.01) << "the camera's picture, uncropped";
}

TEST_P(CameraUiScriptTest, AScriptRecordsAMovieIntoTheVideoEditor)
{
    run(testing_support::roads::editPhotoTool() + R"(
tap #viewCamera
wait 0.5
tap #btnCameraVideo
tap #btnShutter
settle
expect #lblRecordTime
tap #btnShutter
wait 1
wait 2
expect #btnShare
)",
        "movie");
    EXPECT_FALSE(shownScreen<LMCameraVC>());
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO) << "no trim screen between";
    ASSERT_TRUE(canvas->inputs().editVideoURL);
    EXPECT_TRUE(av::Asset::open(*canvas->inputs().editVideoURL).hasValue());
}

// The meme home's stock row takes the same camera as the other ways in.
TEST_P(CameraUiScriptTest, TheStockRowCameraEntryOpensTheCamera)
{
    memeHomeWithStockRow();
    run(toMemeHome() + R"(
tap #stockEntry.home_camera
wait 0.5
expect-not "Camera roll is not available right now."
expect #cameraPreview
expect #btnCameraVideo
screenshot 57-stock-row-camera
tap #btnShutter
wait 1.5
settle
expect #styleCell3
screenshot 58-stock-row-meme-styles
)",
        "stock-row-camera");
    EXPECT_FALSE(shownScreen<LMCameraVC>());
}

TEST_P(CameraUiScriptTest, WithoutACameraTheStockRowEntrySaysSo)
{
    setenv(av::CaptureDevice::kSettingName, "none", 1);
    memeHomeWithStockRow();
    run(toMemeHome() + R"(
tap #stockEntry.home_camera
wait 0.5
expect "Camera roll is not available right now."
tap "OK"
wait 0.5
expect "Your images and stock"
)",
        "stock-row-no-camera");
    EXPECT_FALSE(shownScreen<LMCameraVC>());
}

TEST_P(CameraUiScriptTest, WithoutACameraTheAlertSaysSo)
{
    setenv(av::CaptureDevice::kSettingName, "none", 1);
    run(testing_support::roads::editPhotoTool() + R"(
tap #viewCamera
wait 1.0
expect "Camera roll is not available right now."
screenshot 56-no-camera
tap "OK"
wait 0.5
expect #viewCamera
)",
        "no-camera");
    EXPECT_FALSE(shownScreen<LMCameraVC>());
}

INSTANTIATE_TEST_SUITE_P(Phone, CameraUiScriptTest, ::testing::Values("iphone"));

} // namespace
