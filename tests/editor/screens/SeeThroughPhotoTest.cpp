#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

// A photo opened on a canvas of its own: where it is see-through the canvas is too (shown and saved over
// nothing); an opaque photo keeps the white canvas.

namespace editor_screens_test::see_through_photo {
namespace {

    class SeeThroughPhotoTest : public EditScreenTest { };

    // Red, with a band down its left side of the given alpha, drawn on a bitmap with an alpha channel.
    Ref<gfx::Image> photoWithBand(double bandAlpha)
    {
        auto bitmap = gfx::BitmapContext::create({ 200, 150 }, 1, gfx::Opaque::No).value();
        auto& context = bitmap->context();
        context.setFillColor({ 0.9, 0.1, 0.1, 1 });
        context.fillRect({ 50, 0, 150, 150 });
        context.clearRect({ 0, 0, 50, 150 });
        context.setFillColor({ 0.1, 0.1, 0.9, bandAlpha });
        context.fillRect({ 0, 0, 50, 150 });
        return bitmap->makeImage();
    }

    TEST_F(SeeThroughPhotoTest, APhotoWithSeeThroughPartsOpensOnASeeThroughCanvas)
    {
        struct Case {
            const char* name;
            double bandAlpha;
            bool seeThrough;
        };
        const Case cases[] = {
            { "transparent band", 0, true },
            { "half transparent band", 0.5, true },
            { "opaque, though stored with alpha", 1, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
            screen->canvasInputs.mEditMode = shell::LM_MODE::_DESIGN;
            screen->canvasInputs.image = photoWithBand(c.bandAlpha);
            screen->canvasInputs.canvasSize = { 200, 150 };
            screen->canvasInputs.designItem = shell::AppData::customCanvasSize(false, 200, 150);
            push(screen);
            auto canvas = screen->editorView();
            ASSERT_TRUE(canvas);
            EXPECT_EQ(canvas->enableTransparentBackground(), c.seeThrough);
            EXPECT_EQ(canvas->imgView()->backgroundColor(), c.seeThrough ? gfx::Color::clear() : gfx::Color::white());
        }
    }

} // namespace
} // namespace editor_screens_test::see_through_photo
