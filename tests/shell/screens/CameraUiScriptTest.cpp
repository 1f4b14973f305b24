// The camera from the start page's photo chooser, driven by UI scripts, with the generated test picture
// standing in for a camera: a still goes through the image wizard into a design; a recording skips the trim
// screen and opens the video editor; a machine without a camera keeps the no-camera alert.
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/LMEditorView.h"
#include "editor/LMVideoBackground.h"
#include "media/screens/LMCameraVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/av/Asset.h"
#include "platform/av/CaptureDevice.h"
#include "platform/av/CaptureSession.h"
#include "platform/av/Player.h"
#include "platform/ui/screens/AlertController.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class CameraUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    CameraUiScriptTest()
    {
        registerMediaScreens();
        setenv(av::CaptureDevice::kSettingName, "lavfi:testsrc=size=1280x720:rate=30", 1);
    }
    ~CameraUiScriptTest() override { unsetenv(av::CaptureDevice::kSettingName); }

    // Opens the camera from the chooser of the start page's Edit Photo tool and waits for its picture.
    LMCameraVC* openCamera()
    {
        run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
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
    run(R"(
tap #btnCameraVideo
tap #btnShutter
)",
        "record");
    ASSERT_TRUE(camera->isRecording());
    ASSERT_TRUE(loop.runUntil([&] { return camera->session()->recordedSeconds() >= 1.0; }, 60));
    run(R"(
wait 0.3
expect #lblRecordTime
screenshot 54-recording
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
        auto& player = canvas ? canvas->videoBackground().videoPlayer() : nullptr;
        return player && player->currentImage();
    };
    EXPECT_TRUE(loop.runUntil(showsVideo, 60));
    run("wait 0.5\nscreenshot 55-video-editor", "editor");
    auto canvas = LMEditorView::current();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->inputs().editSourceType, shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    ASSERT_TRUE(canvas->inputs().editVideoURL);
    auto asset = av::Asset::open(*canvas->inputs().editVideoURL);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_GE(asset.value()->duration().seconds(), 1.0);
}

TEST_P(CameraUiScriptTest, WithoutACameraTheAlertSaysSo)
{
    setenv(av::CaptureDevice::kSettingName, "none", 1);
    run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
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
