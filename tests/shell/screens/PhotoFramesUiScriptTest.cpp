// A camera-sized photo opened from the start page, and the editor's panels going and coming over it: every frame held
// byte for byte against a full repaint of the window.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/base/Paths.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FramesAgainstRepaint.h"

namespace {

class PhotoFramesUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // A 12-megapixel JPEG with fine detail everywhere, so any resampling step shows.
    std::filesystem::path addCameraPhoto(const std::string& name)
    {
        constexpr int kWidth = 4032;
        constexpr int kHeight = 3024;
        auto bitmap = gfx::BitmapContext::create({ double(kWidth), double(kHeight) }, 1).value();
        auto& context = bitmap->context();
        std::mt19937 random(5);
        std::uniform_real_distribution<double> unit(0, 1);
        context.setFillColor(gfx::Color { 0.35, 0.55, 0.3, 1 });
        context.fillRect({ 0, 0, double(kWidth), double(kHeight) });
        for (int patch = 0; patch < 3000; ++patch) {
            context.setFillColor(gfx::Color { unit(random), unit(random), unit(random), 1 });
            context.fillRect(
                { unit(random) * kWidth, unit(random) * kHeight, 2 + unit(random) * 60, 2 + unit(random) * 60 });
        }
        auto jpeg = gfx::encodeJpeg(*bitmap->makeImage(), 0.9).value();
        auto file = base::Paths::photos() / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        inputs.insert(file);
        return file;
    }

    // Runs one script line, then steps frame by frame until nothing moves (at least half a second).
    void stepThrough(const std::string& line)
    {
        SCOPED_TRACE(line);
        auto ran = runner->run(line, "frames");
        ASSERT_TRUE(ran.hasValue()) << ran.error().toString();
        auto moving = [&] { return host->compositor().rootLayer().hasRunningAnimationsInTree(host->runLoop().now()); };
        int frame = 0;
        for (; frame < 180 && (frame < 30 || moving()); ++frame)
            host->advance(host::HeadlessHost::kStep);
        EXPECT_LT(frame, 180) << "the screen came to rest";
    }
};

// The editor pushes in over the start page with the photo selected, then the canvas moves as the photo's panel goes
// down and the Background panel comes up and goes: its photo edges lie between device pixels all the while.
TEST_P(PhotoFramesUiScriptTest, EveryFrameOfThePanelsOverAPhotoMatchesAFullRepaint)
{
    auto photo = addCameraPhoto("camera.jpg");
    run(testing_support::roads::editPhotoTool(), "edit-photo");
    run("\ntap " + pickerCell(photo) + "\n", "picked");
    testing_support::FramesAgainstRepaint frames(host->compositor());
    stepThrough("tap \"Add\"");
    run("\nwait 1.0\nexpect \"Done\"\n", "opened");
    for (const char* line : { "tap \"Done\"", "tap \"Background\"", "key escape", "tap \"Background\"" })
        stepThrough(line);
    EXPECT_GE(frames.frames(), 90);
    EXPECT_TRUE(frames.allMatched());
}

INSTANTIATE_TEST_SUITE_P(Phone, PhotoFramesUiScriptTest, ::testing::Values("iphone"));

} // namespace
