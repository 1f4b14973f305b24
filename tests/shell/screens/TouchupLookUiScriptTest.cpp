// Touch-up of a photo that wears an effect: the photo edited from the start page gets "Noir", and the touch-up
// tools then show it as Done will keep it (grey, not in its own colours), the automatic fix and a brush alike;
// Done keeps the effect once, not twice. Pixels are read from the rendered window.
#include <algorithm>

#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolView.h"
#include "media/screens/MediaScreens.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/Screen.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

class TouchupLookUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    TouchupLookUiScriptTest() { registerMediaScreens(); }

    // The window's pixel at a point given as fractions of the view's bounds.
    gfx::Pixel pixelIn(const ui::View& view, double fx, double fy)
    {
        auto shot = host->snapshot();
        auto frame = view.convertRectToView(view.bounds(), nullptr);
        double scale = ui::Screen::main().scale();
        return shot->pixelAt(
            int((frame.minX() + fx * frame.width()) * scale), int((frame.minY() + fy * frame.height()) * scale));
    }

    // How far apart the channels are: 0 for a grey.
    static int spread(gfx::Pixel pixel)
    {
        return std::max({ pixel.r, pixel.g, pixel.b }) - std::min({ pixel.r, pixel.g, pixel.b });
    }
};

TEST_P(TouchupLookUiScriptTest, TouchupShowsThePhotoThroughItsEffectAndDoneKeepsTheEffectOnce)
{
    auto photo = addPhoto("noir.png", 900, 600);
    run(R"(
wait 1.5
tap #homeTool.home_tool_edit_photo
wait 1.0
tap #viewPhotos
wait 1.0
)",
        "chooser");
    auto canvas = canvasAfter(
        "tap " + pickerCell(photo) + "\ntap \"Add\"\nwait 1.0\ntap #wizardNext\nwait 1.5\nexpect \"Noir\"", "pick");
    // The start page's photo is the design's background, filling the canvas.
    ASSERT_TRUE(canvas && canvas->imgView());
    auto& photoView = *canvas->imgView();
    EXPECT_GT(spread(pixelIn(photoView, 0.5, 0.2)), 150) << "the red photo";

    run("tap \"Noir\"\nwait 1.0\nscreenshot 96-noir", "noir");
    auto noir = pixelIn(photoView, 0.5, 0.2);
    EXPECT_LT(spread(noir), 12) << "grey in the canvas";

    run("drag \"FILTERS\" by -250 0\nwait 0.5\ntap \"TOUCHUP\"\nwait 0.5\ntap #touchup0\nwait 1.0\n"
        "screenshot 97-auto-fix-over-noir",
        "auto");
    auto tool = canvas->touchupToolView();
    ASSERT_TRUE(tool);
    auto& area = viewById<ui::View>(*tool, "containerView");
    auto autoFix = pixelIn(area, 0.5, 0.2);
    EXPECT_LT(spread(autoFix), 12) << "the automatic fix previews the grey photo: " << autoFix.toString();
    EXPECT_NEAR(autoFix.r, noir.r, 24) << "as light as the canvas shows it";

    run("tap \"Back\"\nwait 0.5\ntap #touchup3\nwait 1.0", "airbrush");
    EXPECT_LT(spread(pixelIn(area, 0.5, 0.2)), 12) << "the brush kinds show the grey photo too";
    auto middle = host->centerOf(area);
    double half = area.bounds().width() / 2 - 20;
    double y = middle.y - area.bounds().height() * 0.3;
    run("drag " + at({ middle.x - half, y }) + " to " + at({ middle.x + half, y })
            + "\nwait 0.3\nscreenshot 98-airbrush-over-noir",
        "paint");
    EXPECT_LT(spread(pixelIn(area, 0.5, 0.2)), 12) << "where the brush went, grey as well";

    run("tap #btnDone\nwait 1.0\nscreenshot 99-done", "done");
    auto kept = pixelIn(photoView, 0.5, 0.2);
    EXPECT_LT(spread(kept), 12);
    EXPECT_NEAR(kept.r, noir.r, 24) << "the effect is kept once: " << kept.toString() << " against " << noir.toString();
}

INSTANTIATE_TEST_SUITE_P(Phone, TouchupLookUiScriptTest, ::testing::Values("iphone"));

} // namespace
