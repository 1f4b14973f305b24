/*
 * Checks the canvas photo by pixels and by settings. Each test builds a set-up photo canvas from a
 * one-colour picture, acts on its effect chain or on the host side of the canvas, and then reads
 * the result back from the photo view, the chain or the border layer. A flat picture makes the
 * centre pixel enough to tell whether an effect was applied.
 */
#include "editor/LMEditorView.h"

#include "editor/LMCanvasDocument.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuView.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

// The canvas photo seen through its effect chain: the chain ends in the photo view, shows the effect, and
// its settings travel through the document keys.

namespace {

using namespace editor_canvas_test;

// The context has scale 1, so width and height in points are also the pixel size of the image.
Ref<gfx::Image> flatImage(int width, int height, gfx::Color color)
{
    auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1);
    bitmap.value()->context().setFillColor(color);
    bitmap.value()->context().fillRect({ 0, 0, double(width), double(height) });
    return bitmap.value()->makeImage();
}

class LMEditorViewEffectsTest : public CanvasTest {
protected:
    gfx::Pixel shownCentre(LMEditorView& canvas)
    {
        // Time is moved on before the layer is read, because the contents are taken as they stand
        // at that moment. A layer without contents gives a default pixel instead of a null access.
        advance(0.1);
        const auto& contents = canvas.photoImageView()->layer().contents();
        if (!contents)
            return {};
        return contents->pixelAt(contents->pixelSize().width / 2, contents->pixelSize().height / 2);
    }
};

TEST_F(LMEditorViewEffectsTest, PhotoIsShownThroughTheChainAndItsEffect)
{
    auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, flatImage(300, 200, { 0.9, 0.1, 0.1, 1 }));
    // The view's pointer is cast to the consumer base first, so that both sides are compared as
    // the same type and the same base address.
    EXPECT_EQ(canvas->photoEffectChain()->outputViewForTesting().get(),
        static_cast<LMGpuImageConsumer*>(canvas->photoImageView()->gpuView().get()));
    auto plain = shownCentre(*canvas);
    EXPECT_GT(plain.r, 200);
    EXPECT_LT(plain.g, 60);

    canvas->photoEffectChain()->applyEffect(
        base::Json { { "name", "Grey" }, { "Effect", base::Json::array({ { { "filter", "grayscale" } } }) } }, false,
        1);
    auto grey = shownCentre(*canvas);
    EXPECT_NEAR(int(grey.r), int(grey.g), 3);
    EXPECT_NEAR(int(grey.g), int(grey.b), 3);

    auto effect = canvas->photoEffectChain()->appliedEffectRecord();
    ASSERT_TRUE(effect);
    // The strength 1 given to applyEffect comes back as "zoom" in the record, while the image
    // settings stay empty: the effect is kept apart from them.
    EXPECT_EQ((*effect)["zoom"], 1.0);
    EXPECT_EQ(canvas->photoEffectChain()->imageSettingsDictionary(true), base::Json::object());
}

TEST_F(LMEditorViewEffectsTest, StoredSettingsAreRestoredIntoTheChain)
{
    auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, flatImage(300, 200, { 0.5, 0.5, 0.5, 1 }));
    // One call restores both parts. The "zoom" of 0.5 becomes the chain's strength and must come
    // out again in the record, and the contrast of 1.25 returns alone in the settings.
    canvas->photoEffectChain()->restoreImageSettings(
        base::Json {
            { "imageSettings", { { "contrast", 1.25 } } },
            { "appliedEffect",
                { { "name", "Grey" }, { "Effect", base::Json::array({ { { "filter", "grayscale" } } }) },
                    { "zoom", 0.5 } } },
        },
        true);
    EXPECT_EQ(canvas->photoEffectChain()->mEffectStrength, 0.5);
    EXPECT_EQ(canvas->photoEffectChain()->imageSettingsDictionary(true), (base::Json { { "contrast", 1.25 } }));
    EXPECT_EQ((*canvas->photoEffectChain()->appliedEffectRecord())["zoom"], 0.5);
}

TEST_F(LMEditorViewEffectsTest, EffectBorderPictureFadesWithTheStrength)
{
    auto canvas = makeSetUpCanvas(shell::LM_MODE::_PHOTO, flatImage(300, 200, { 0.5, 0.5, 0.5, 1 }));
    auto frame = flatImage(30, 20, { 1, 1, 1, 1 });
    // The border is set through the host base class, and the canvas passes picture and alpha on to
    // its border layer.
    LMPhotoEffectChainHost& host = *canvas;
    host.setEffectBorderImage(frame);
    host.setEffectBorderAlpha(0.5);
    EXPECT_EQ(canvas->imgEffectBorderLayer()->image(), frame);
    EXPECT_EQ(canvas->imgEffectBorderLayer()->alpha(), 0.5);
    canvas->showLoadingIndicator();
    EXPECT_EQ(canvas->progressCounter(), 1);
    canvas->hideLoadingIndicator();
    EXPECT_EQ(canvas->progressCounter(), 0);
}

} // namespace
