/*
 * Drives the camera screen with generated pictures instead of a real camera and checks what it
 * hands to its delegate. The fixture is that delegate: it presents the camera over an opener
 * screen and collects the photos and movies it receives. Nothing moves unless the main loop is
 * advanced, so each step is followed by running the loop for a while or until a condition holds.
 * Failures show up as an alert, and answering it is what closes the camera and hands on a
 * recording.
 */
#include "media/screens/LMCameraVC.h"

#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/av/CaptureSession.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Window.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"

namespace {

class LMCameraVCTest : public testing::Test, protected testing_support::HomeAndLoop, public LMCameraVCDelegate {
protected:
    // The opener has to be in a visible window before a test presents a camera over it.
    LMCameraVCTest()
    {
        window->setRootViewController(opener);
        window->makeKeyAndVisible();
    }
    // Takes the opener out of the window and runs the loop once more while the window, the opener
    // and the lists still exist, so that late work does not meet destroyed members.
    ~LMCameraVCTest() override
    {
        window->setRootViewController(nullptr);
        loop.advance(1.0);
    }

    Ref<LMCameraVC> presentCamera(av::CaptureDevice device, bool videoAllowed = true)
    {
        // The delegate is set before the camera is presented, so that nothing the camera reports
        // from then on is missed.
        auto camera = base::makeRef<LMCameraVC>(std::move(device), videoAllowed);
        camera->setDelegate(this);
        opener->present(camera, false);
        loop.advance(1.0);
        return camera;
    }

    ui::AlertController* shownAlert(LMCameraVC& camera)
    {
        // Null both when nothing is presented and when the presented screen is not an alert, which
        // lets waitForAlert use it as its condition.
        return dynamic_cast<ui::AlertController*>(camera.presentedViewController());
    }

    // Waits for the camera to say something: the test picture keeps the app's clock, which moves a frame at a
    // time with the pictures due finished after each.
    ui::AlertController* waitForAlert(LMCameraVC& camera)
    {
        testing_support::advanceFrameByFrame(loop, 5, [&] { return shownAlert(camera) != nullptr; });
        loop.advance(1.0);
        return shownAlert(camera);
    }

    void tapOK(ui::AlertController& alert)
    {
        // The action is fetched before the alert is dismissed, and its handler is then called
        // directly. The wait that follows gives the camera time to close.
        auto action = alert.actions().front();
        alert.dismiss(false);
        if (action->handler())
            action->handler()(*action);
        loop.advance(1.0);
    }

    Ref<ui::Window> window = ui::Window::create();
    Ref<ui::ViewController> opener = base::makeRef<ui::ViewController>();
    void cameraDidTakePhoto(LMCameraVC&, const Ref<gfx::Image>& image) override { photos.push_back(image); }
    void cameraDidRecordMovie(LMCameraVC&, const std::filesystem::path& movie) override { movies.push_back(movie); }

    std::vector<Ref<gfx::Image>> photos;
    std::vector<std::filesystem::path> movies;
};

TEST_F(LMCameraVCTest, ACameraThatCannotBeOpenedSaysSoAndCloses)
{
    // Names a device file inside the test's own home folder, where none was made, so opening it
    // fails.
    auto camera = presentCamera({ "v4l2", (home.path() / "video7").string() });
    auto* alert = waitForAlert(*camera);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "The camera cannot be opened.");
    EXPECT_NE(alert->message().value_or("").find("video7"), std::string::npos) << "names the device";
    tapOK(*alert);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
    EXPECT_TRUE(photos.empty());
    EXPECT_TRUE(movies.empty());
}

TEST_F(LMCameraVCTest, ACameraThatStopsMidRecordingHandsOnWhatWasRecorded)
{
    // The test picture ends after a second, as an unplugged camera stops sending.
    auto camera = presentCamera({ "lavfi", "testsrc=size=320x240:rate=30:duration=1" });
    // Waits for the first picture, so that the shutter is pressed while the camera is sending.
    ASSERT_TRUE(loop.runUntil([&] { return camera->session()->currentImage() != nullptr; }, 60));
    camera->setMode(LMCameraVC::Mode::Video);
    camera->onShutter();
    ASSERT_TRUE(camera->isRecording());
    auto* alert = waitForAlert(*camera);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "The camera stopped working.");
    EXPECT_EQ(alert->message(), "The video recorded until then is kept.");
    EXPECT_TRUE(movies.empty()) << "handed on once the alert is read";
    tapOK(*alert);
    ASSERT_EQ(movies.size(), 1u);
    auto asset = av::Asset::open(movies[0]);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    // The source lasts one second and recording starts after its first picture, so the length is
    // not fixed; more than 0.1 s shows that a real part was kept.
    EXPECT_GT(asset.value()->duration().seconds(), 0.1);
}

TEST_F(LMCameraVCTest, ACameraThatStopsWhileWaitingSaysSoAndCloses)
{
    // At 30 pictures a second, 0.3 s is about nine pictures. Nothing is recorded, so the alert is
    // not followed by a movie.
    auto camera = presentCamera({ "lavfi", "testsrc=size=160x120:rate=30:duration=0.3" }, false);
    auto* alert = waitForAlert(*camera);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "The camera stopped working.");
    tapOK(*alert);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
    EXPECT_TRUE(movies.empty());
}

TEST_F(LMCameraVCTest, VideoModeOnlyWhereMoviesAreAllowed)
{
    for (bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "movies allowed" : "stills only");
        auto camera = presentCamera({ "lavfi", "testsrc=size=160x120:rate=30" }, allowed);
        camera->setMode(LMCameraVC::Mode::Video);
        // Asking for video where movies are not allowed leaves the camera in photo mode, and the
        // shutter below then takes one photo instead of starting a recording.
        EXPECT_EQ(camera->mode(), allowed ? LMCameraVC::Mode::Video : LMCameraVC::Mode::Photo);
        ASSERT_TRUE(loop.runUntil([&] { return camera->session()->currentImage() != nullptr; }, 60));
        camera->onShutter();
        EXPECT_EQ(camera->isRecording(), allowed);
        EXPECT_EQ(photos.size(), allowed ? 0u : 1u);
        // Both passes share the fixture's list, so the first pass's photo must not count in the
        // second.
        photos.clear();
        camera->onCancel();
        loop.advance(1.0);
        EXPECT_EQ(opener->presentedViewController(), nullptr);
        EXPECT_TRUE(movies.empty()) << "a cancelled recording is not handed on";
    }
    // With an error code given, a temporary folder that does not exist yields an empty loop
    // instead of an exception.
    std::error_code ignored;
    for (auto& entry : std::filesystem::directory_iterator(base::Paths::tmp(), ignored))
        EXPECT_EQ(entry.path().filename().string().find("camera_"), std::string::npos)
            << "a cancelled recording leaves nothing behind: " << entry.path();
}

} // namespace
