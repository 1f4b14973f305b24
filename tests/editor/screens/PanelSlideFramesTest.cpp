// The editing screen moving up and down as its Background panel opens and closes, every frame held byte for byte
// against a full repaint of the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/Layer.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/FramesAgainstRepaint.h"

namespace editor_screens_test {
namespace {

    // Stickers of see-through ellipses, so their edges blend over the canvas.
    Ref<gfx::Image> stickerPicture(std::mt19937& random)
    {
        std::uniform_real_distribution<double> unit(0, 1);
        auto bitmap = gfx::BitmapContext::create({ 240, 240 }, 1).valueOrFixme();
        auto& context = bitmap->context();
        for (int shape = 0; shape < 6; ++shape) {
            context.setFillColor(gfx::Color(unit(random), unit(random), unit(random), 0.9));
            context.fillEllipseIn(gfx::Rect(unit(random) * 180, unit(random) * 180, 60 + unit(random) * 60, 60));
        }
        return bitmap->makeImage();
    }

    TEST_F(EditScreenTest, EveryFrameOfTheBackgroundPanelSlideMatchesAFullRepaint)
    {
        auto screen = openBlankCanvas();
        auto canvas = screen->editorView();
        std::mt19937 random(7);
        // Shrunk from their pictures and between device pixels, as stickers put on a canvas are.
        for (int index = 0; index < 12; ++index) {
            auto object = LMImageObjectView::create({ 0, 0, 90, 90 });
            object->setDelegate(canvas);
            canvas->imgView()->addSubview(object);
            object->setImage(stickerPicture(random), std::nullopt, false);
            object->setCenter({ 40.3 + (index % 6) * 55.7, 60.6 + (index / 6) * 90.2 });
            canvas->objects().addToArrayObjects(object);
        }
        settle(0.5);
        ui::Layer& editor = canvas->layer();
        host::UiScriptRunner runner(*host, std::filesystem::temp_directory_path());
        testing_support::FramesAgainstRepaint frames(host->compositor());
        int slidFrames = 0;
        // The canvas panel closes, the Background panel opens, and again.
        for (const char* line :
            { "tap #btnEditBack", "tap #tool_Background", "tap #btnEditBack", "tap #tool_Background" }) {
            SCOPED_TRACE(line);
            auto ran = runner.run(line, "slide");
            ASSERT_TRUE(ran.hasValue()) << ran.error().toString();
            auto moving
                = [&] { return host->compositor().rootLayer().hasRunningAnimationsInTree(host->runLoop().now()); };
            int frame = 0;
            for (; frame < 120 && (frame < 30 || moving()); ++frame) {
                slidFrames += editor.hasAnimations() ? 1 : 0;
                host->advance(host::HeadlessHost::kStep);
            }
            EXPECT_LT(frame, 120) << "the screen came to rest";
        }
        EXPECT_GE(slidFrames, 20) << "the editor slid";
        EXPECT_TRUE(frames.allMatched());
    }

} // namespace
} // namespace editor_screens_test
