/*
 * Checks how image objects and cells show a picture through a chain of filters, and how that state
 * is stored, restored and undone. The picture goes from a still-image source through the effect's
 * steps, then the selected adjustments, into the image view's GPU view; with no filters, a blank
 * filter takes their place. The tests feed this path with applyEffect, restoreImageSettings or
 * direct changes to the adjustment items, and read it back from the chain, the exported settings
 * or rendered pixels. After a direct change to an item, the chain follows only once it is rebuilt.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "editor/LMBackupItem.h"
#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuLuminanceFilter.h"
#include "gpu/filters/LMGpuMonochromeFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "gpu/filters/LMGpuRGBAFilter.h"
#include "gpu/filters/LMGpuSepiaToneFilter.h"
#include "gpu/filters/LMGpuToonFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectFilter.h"
#include "platform/ui/Layer.h"
#include "tests/editor/EditorTestSupport.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::ManualTextureLoader;
using editor_testing::solidImage;
using editor_testing::TestCellView;
using ui::testing::rectsNear;

// Wraps a list of steps in the form applyEffect and the stored settings take. The extra "Name" key
// lets a later test see that unrelated keys survive an export.
base::Json effect(base::Json steps)
{
    return base::Json { { "Name", "Test" }, { "Effect", std::move(steps) } };
}

// Returns the view's own item, not a copy, so the tests write to it to act as the user's slider. A
// missing type throws and so fails the test at that point.
LMAdjustItem& adjustItem(LMEffectView& view, LM_ADJUST_TYPE type)
{
    for (auto& item : view.mAdjustList()) {
        if (item->type == type)
            return *item;
    }
    throw std::runtime_error("no such adjustment");
}

std::vector<LM_FILTER_TYPE> chainTypes(const LMEffectView& view)
{
    std::vector<LM_FILTER_TYPE> types;
    // An entry without a type shows up as _OPACITY. None of the expected chains contains that, so
    // such an entry fails the comparison instead of going unnoticed.
    for (auto& entry : view.mEffectFilters())
        types.push_back(entry->type.value_or(LM_FILTER_TYPE::_OPACITY));
    return types;
}

// The consumer the still-image source feeds and the filter the image view hangs off.
bool isWiredThrough(const LMEffectView& view, const LMGpuBaseFilter& head, const LMGpuBaseFilter& tail)
{
    // A view without a source counts as having no consumers and gives false. Both ends must have
    // exactly one consumer, so a leftover connection from an earlier chain fails as well; the
    // links between head and tail are not looked at.
    auto consumers = view.stillImageSourceForTesting() ? view.stillImageSourceForTesting()->consumers()
                                                       : std::vector<Ref<LMGpuImageConsumer>> {};
    if (consumers.size() != 1 || consumers[0].get() != static_cast<const LMGpuImageConsumer*>(&head))
        return false;
    auto outputs = tail.consumers();
    return outputs.size() == 1 && outputs[0].get() == view.imageView()->gpuView().get();
}

TEST(LMEffectViewTest, PhotosFillTheCellAndStickersSizeTheObject)
{
    struct Case {
        const char* name;
        gfx::Size picture;
        gfx::Rect expectedImageFrame;
    };
    // The picture covers the cell and is centred: 400 by 200 in a cell of 300 needs the larger
    // factor, 300 / 200 = 1.5, which gives 600 by 300 and x = (300 - 600) / 2 = -150.
    const Case photos[] = {
        { "wide photo", { 400, 200 }, { -150, 0, 600, 300 } },
        { "tall photo", { 200, 400 }, { 0, -150, 300, 600 } },
    };
    for (auto& c : photos) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto cell = TestCellView::create({ 0, 0, 300, 300 });
        scene.container->addSubview(cell);
        cell->setImage(
            solidImage(int(c.picture.width), int(c.picture.height), gfx::Color(1, 0, 0)), std::nullopt, true);
        EXPECT_TRUE(rectsNear(cell->imageView()->frame(), c.expectedImageFrame));
    }

    struct StickerCase {
        const char* name;
        gfx::Size content;
        gfx::Size expectedObject;
    };
    // The picture is 100 by 50. The content box keeps its shorter side and the other follows the
    // picture's ratio: 200 by 120 becomes 240 by 120, and 120 by 200 becomes 120 by 60. The 30
    // added to each side is the object's margin around its content.
    const StickerCase stickers[] = {
        { "wide content box", { 200, 120 }, { 240 + 30, 120 + 30 } },
        { "tall content box", { 120, 200 }, { 120 + 30, 60 + 30 } },
    };
    for (auto& c : stickers) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = scene.addImageObject({ 0, 0, c.content.width + 30, c.content.height + 30 });
        object->setImage(solidImage(100, 50, gfx::Color(0, 0, 1)), "https://example.com/a.png", true);
        EXPECT_TRUE(rectsNear(object->bounds(), { { 0, 0 }, c.expectedObject }));
        EXPECT_EQ(object->imageWebUrl(), "https://example.com/a.png");
    }
}

TEST(LMEffectViewTest, PicturesWithoutAreaCountAsNone)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 200, 200 });
    // A surface 0 wide and 10 high gives a picture that exists but has no area, so a check for
    // null alone would let it through.
    auto flat = gfx::Image::adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 10));
    ASSERT_EQ(flat->size().width, 0);
    object->setImage(flat, std::nullopt, true);
    EXPECT_FALSE(object->hasImage());
    EXPECT_TRUE(rectsNear(object->bounds(), { 0, 0, 200, 200 })) << "the frame rule never divides by a zero side";

    auto picture = solidImage(10, 10, gfx::Color(1, 0, 0));
    object->setImage(picture, std::nullopt, false);
    // Neither a picture without area nor a null one clears what is shown; taking a picture away is
    // left to deleteImage.
    object->setImage(flat, std::nullopt, false);
    object->setImage(nullptr, std::nullopt, false);
    EXPECT_EQ(object->image(), picture) << "no picture leaves the one shown";
}

TEST(LMEffectViewTest, DeletingThePictureKeepsEffectStrengthAndAdjustments)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 200, 200 });
    object->setImage(solidImage(10, 10, gfx::Color(1, 0, 0)), std::nullopt, false);
    object->applyEffect(effect({ { { "filter", "sepia" } } }), false, 0.4);
    // Selected without rebuilding the chain, so the _ADJUST entry expected at the end has to come
    // from one of the calls that follow.
    adjustItem(*object, LM_ADJUST_TYPE::_CONTRAST).selected = true;
    object->deleteImage();
    EXPECT_FALSE(object->hasImage());
    EXPECT_TRUE(object->imageView()->isHidden());
    object->setImage(solidImage(10, 10, gfx::Color(0, 1, 0)), std::nullopt, false);
    EXPECT_TRUE(object->appliedEffect());
    EXPECT_FLOAT_EQ(object->mEffectStrength(), 0.4);
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA, LM_FILTER_TYPE::_ADJUST }));
}

TEST(LMEffectViewTest, CellFlipsAndTurnsOnlyItsPicture)
{
    CanvasScene scene;
    auto cell = TestCellView::create({ 0, 0, 200, 200 });
    scene.container->addSubview(cell);
    cell->flipHorizontal();
    EXPECT_TRUE(cell->isFlipHorizontal());
    // The mirroring sits on the image view alone. The content view and the cell keep their
    // identity transforms, so the cell does not move in its layout.
    EXPECT_EQ(cell->imageView()->transform(), gfx::AffineTransform::makeScale(-1, 1));
    EXPECT_TRUE(cell->contentView()->transform().isIdentity());
    cell->rotateRight();
    EXPECT_TRUE(cell->transform().isIdentity()) << "the cell stays in place";

    auto frame = cell->frameInfo();
    ASSERT_TRUE(frame);
    // The "size" entry holds a whole rectangle, the image view's bounds.
    EXPECT_EQ(anyValue<gfx::Rect>(*frame, "size"), cell->imageView()->bounds());
    // Moves the picture away so that restoring has something to undo: the record brings the centre
    // back to the middle of the 200 by 200 cell.
    cell->imageView()->setCenter({ 5, 5 });
    cell->setFrameInfo(*frame);
    EXPECT_EQ(cell->imageView()->center(), gfx::Point(100, 100));

    // The second argument creates the cell without an image view, so there is nothing to flip and
    // no frame to describe.
    auto bare = TestCellView::create({ 0, 0, 200, 200 }, false);
    bare->flipHorizontal();
    EXPECT_FALSE(bare->isFlipHorizontal()) << "no image view: not even the flag";
    EXPECT_FALSE(bare->frameInfo());
}

TEST(LMEffectViewTest, ChainHoldsKnownStepsThenSelectedAdjustments)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 200, 200 });
    object->setImage(solidImage(8, 8, gfx::Color(1, 0, 0)), std::nullopt, false);
    // Selected before the effect is applied, yet its entry is expected last: the effect's steps
    // come first whatever the order of the calls.
    auto& opened = adjustItem(*object, LM_ADJUST_TYPE::_BLUR);
    opened.selected = true;
    opened.value = 2;
    // Changed but never opened: not part of the chain.
    adjustItem(*object, LM_ADJUST_TYPE::_CONTRAST).value = 1.5;
    // "sparkle" is no known filter and is skipped, so the three steps give two entries.
    object->applyEffect(effect({ { { "filter", "sepia" } }, { { "filter", "sparkle" } },
                            { { "filter", "vignette" }, { "value", 0.5 } } }),
        false, 1);
    EXPECT_EQ(chainTypes(*object),
        std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA, LM_FILTER_TYPE::_VIGNETTE, LM_FILTER_TYPE::_ADJUST }));
    EXPECT_TRUE(dynamic_cast<LMGpuSepiaToneFilter*>(object->mEffectFilters()[0]->filter.get()));
    EXPECT_TRUE(
        isWiredThrough(*object, *object->mEffectFilters().front()->filter, *object->mEffectFilters().back()->filter));

    object->applyEffect(std::nullopt, false, 0.3);
    EXPECT_FALSE(object->appliedEffect());
    EXPECT_FLOAT_EQ(object->mEffectStrength(), 1.0) << "clearing the effect resets the strength";
    // Deselecting alone does not touch the chain, hence the explicit rebuild. With nothing left,
    // the blank filter is both head and tail.
    opened.selected = false;
    object->buildEffectFilters();
    EXPECT_TRUE(object->mEffectFilters().empty());
    EXPECT_TRUE(isWiredThrough(*object, *object->blankFilterForTesting(), *object->blankFilterForTesting()));
}

// The strength moves each parameter from its neutral value towards the step's value: neutral +
// (value - neutral) * strength. Contrast 1.4 at half strength gives 1 + 0.4 * 0.5 = 1.2, and toon
// 6 gives 2 + 4 * 0.5 = 4.
TEST(LMEffectViewTest, StrengthBlendsEachStepWithItsNeutralValue)
{
    struct Case {
        const char* name;
        base::Json step;
        double strength;
        std::function<double(LMGpuBaseFilter&)> parameter;
        double expected;
    };
    // Casting to a reference throws if the step built another kind of filter, so each reader also
    // checks the filter's type.
    auto contrast = [](LMGpuBaseFilter& f) { return dynamic_cast<LMGpuContrastFilter&>(f).contrast(); };
    auto toon = [](LMGpuBaseFilter& f) { return dynamic_cast<LMGpuToonFilter&>(f).quantizationLevels(); };
    auto red = [](LMGpuBaseFilter& f) { return dynamic_cast<LMGpuRGBAFilter&>(f).red(); };
    auto vignetteEnd = [](LMGpuBaseFilter& f) { return dynamic_cast<LMGpuVignetteFilter&>(f).end(); };
    auto intensity = [](LMGpuBaseFilter& f) { return dynamic_cast<LMGpuMonochromeFilter&>(f).intensity(); };
    // A missing "value" reads as 0 for the rgb step, which is why red is 0 at full strength.
    // Monochrome differs: without "value0" its intensity is the strength itself.
    const Case cases[] = {
        { "contrast at half strength", { { "filter", "contrast" }, { "value", 1.4 } }, 0.5, contrast, 1.2 },
        { "contrast at no strength", { { "filter", "contrast" }, { "value", 1.4 } }, 0, contrast, 1 },
        { "toon at half strength", { { "filter", "toon" }, { "value", 6 } }, 0.5, toon, 4 },
        { "toon at no strength keeps two levels", { { "filter", "toon" }, { "value", 6 } }, 0, toon, 2 },
        { "rgb red comes from value, not value1", { { "filter", "rgb" }, { "value1", 0.5 } }, 1, red, 0 },
        { "vignette at no strength", { { "filter", "vignette" }, { "value", 0.3 } }, 0, vignetteEnd, 0.75 },
        { "monochrome without value0 takes the strength", { { "filter", "monochrome" } }, 0.7, intensity, 0.7 },
        { "numeric text reads as a number", { { "filter", "contrast" }, { "value", "1.4" } }, 1, contrast, 1.4 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScene scene;
        auto object = scene.addImageObject({ 0, 0, 200, 200 });
        object->setImage(solidImage(4, 4, gfx::Color(1, 0, 0)), std::nullopt, false);
        object->applyEffect(effect({ c.step }), false, c.strength);
        // Asserted because the next line reads the first entry.
        ASSERT_EQ(object->mEffectFilters().size(), 1u);
        EXPECT_NEAR(c.parameter(*object->mEffectFilters()[0]->filter), c.expected, 1e-5);
    }
}

TEST(LMEffectViewTest, RenderedPictureGoesThroughTheChain)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    object->setImage(solidImage(8, 8, gfx::Color(1, 0, 0)), std::nullopt, false);
    auto plain = editor_testing::shownPicture(scene.loop, *object);
    ASSERT_TRUE(plain);
    auto p = plain->pixelAt(4, 4);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);

    object->applyEffect(effect({ { { "filter", "grayscale" } } }), false, 1);
    auto grey = editor_testing::shownPicture(scene.loop, *object);
    ASSERT_TRUE(grey);
    auto q = grey->pixelAt(4, 4);
    EXPECT_NEAR(q.r, q.g, 1);
    EXPECT_NEAR(q.g, q.b, 1);
    // Red weighs about 0.21 or 0.30 in the common luminance formulas, which makes 255 come out
    // near 54 or 76. The range accepts either but neither black nor the unchanged red.
    EXPECT_GT(q.r, 30);
    EXPECT_LT(q.r, 90);
}

// A red picture on an image object whose overlay textures come from a loader the test answers.
struct OverlayScene {
    OverlayScene()
    {
        object->setTextureLoaderForTesting(textures.loader.get());
        object->setImage(solidImage(8, 8, gfx::Color(1, 0, 0)), std::nullopt, false);
    }

    // The order of these members matters: object is made from scene, so scene has to be declared
    // before it.
    CanvasScene scene;
    ManualTextureLoader textures;
    Ref<LMImageObjectView> object = scene.addImageObject({ 0, 0, 100, 100 });
};

TEST(LMEffectViewTest, OverlayTexturesJoinTheChainWhenTheyArrive)
{
    OverlayScene overlay;
    auto& scene = overlay.scene;
    auto& textures = overlay.textures;
    auto& object = overlay.object;
    // The steps cover the four ways to go: one needs no texture, one gets its texture, one names a
    // path outside the folder and one has a load that fails.
    object->applyEffect(effect({ { { "filter", "sepia" } }, { { "filter", "blend" }, { "value", "grain.png" } },
                            { { "filter", "screenBlend" }, { "value", "../secret.png" } },
                            { { "filter", "multiplyBlend" }, { "value", "lost.png" } } }),
        false, 1);
    // Only the sepia step is ready at once. Steps that wait for a texture stay out of the chain
    // instead of holding it up.
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA }));
    EXPECT_EQ(textures.fetches,
        std::vector<std::string>(
            { "https://content.example/effects/grain.png", "https://content.example/effects/lost.png" }))
        << "a name that leaves the folder is never fetched";

    // A null answer stands for a failed load. The loop has to run before the chain is read, as it
    // does after the successful answer below.
    textures.answer("lost.png", nullptr);
    scene.loop.runUntilIdle();
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA }));
    textures.answer("grain.png", solidImage(8, 8, gfx::Color(0, 0, 1, 0.5)));
    scene.loop.runUntilIdle();
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA, LM_FILTER_TYPE::_BLEND }));
    EXPECT_TRUE(dynamic_cast<LMGpuNormalBlendFilter*>(object->mEffectFilters()[1]->filter.get()));
    EXPECT_TRUE(object->mEffectFilters()[1]->overlayGPUPicture) << "rendering attached the faded texture";
    EXPECT_TRUE(object->pendingTexturesForTesting().empty());
    EXPECT_EQ(textures.fetches.size(), 2u) << "a failed texture is not fetched again by the rebuild";
}

TEST(LMEffectViewTest, OverlayOnlyEffectWithoutTextureRendersThroughTheBlankFilter)
{
    OverlayScene overlay;
    auto& scene = overlay.scene;
    auto& textures = overlay.textures;
    auto& object = overlay.object;
    // The effect's only step waits for its texture, so the chain is empty although an effect is
    // applied. The picture must still reach the view.
    object->applyEffect(effect({ { { "filter", "blend" }, { "value", "grain.png" } } }), false, 1);
    EXPECT_TRUE(object->mEffectFilters().empty());
    EXPECT_TRUE(isWiredThrough(*object, *object->blankFilterForTesting(), *object->blankFilterForTesting()));
    // The test gives up its reference while the texture is still pending. Nothing is asserted
    // after this: the late answer only has to run through without a crash.
    object.reset();
    textures.answer("grain.png", solidImage(2, 2, gfx::Color(0, 0, 1)));
    scene.loop.runUntilIdle();
}

TEST(LMEffectViewTest, SettingsAreWrittenInTheLocalAndWebScales)
{
    struct Case {
        LM_ADJUST_TYPE type;
        double value;
        double local;
        double web;
    };
    // Local settings keep the item's own value, while the web scale may shift or squeeze it: hue
    // 270 becomes 270 - 360 = -90, and saturation 1 becomes 0. Exposure is the same in both.
    const Case cases[] = {
        { LM_ADJUST_TYPE::_CONTRAST, 1.5, 1.5, 1.2 },
        { LM_ADJUST_TYPE::_TEMPERATURE, 5000, 5000, 0 },
        { LM_ADJUST_TYPE::_HUE, 270, 270, -90 },
        { LM_ADJUST_TYPE::_SATURATION, 1, 1, 0 },
        { LM_ADJUST_TYPE::_EXPOSURE, 0.25, 0.25, 0.25 },
    };
    for (auto& c : cases) {
        auto key = std::string(rawValue(c.type));
        SCOPED_TRACE(key);
        CanvasScene scene;
        auto object = scene.addImageObject({ 0, 0, 100, 100 });
        auto& item = adjustItem(*object, c.type);
        item.selected = true;
        item.value = c.value;
        auto [local, noEffect] = object->exportImageSettings(true);
        EXPECT_EQ(local.size(), 1u);
        EXPECT_NEAR(local[key].get<double>(), c.local, 1e-9);
        // Whole values such as 5000 must be written as floating-point numbers too, not as
        // integers.
        EXPECT_TRUE(local[key].is_number_float());
        EXPECT_FALSE(noEffect);
        auto [web, unused] = object->exportImageSettings(false);
        EXPECT_NEAR(web[key].get<double>(), c.web, 1e-9);

        // A second object reads the web settings back, so the two conversions are checked against
        // each other: -90 has to become a hue of 270 again.
        auto reread = scene.addImageObject({ 0, 0, 100, 100 });
        reread->restoreImageSettings({ { "imageSettings", web } }, false);
        auto& back = adjustItem(*reread, c.type);
        EXPECT_TRUE(back.selected);
        // The tolerance grows with the value, to about 0.005 for a temperature of 5000, and the
        // fixed part keeps it above zero for small ones.
        EXPECT_NEAR(back.value, c.value, std::abs(c.value) * 1e-6 + 1e-6);
    }
}

TEST(LMEffectViewTest, ReadingSettingsSelectsEveryStoredKeyAndRestoresTheStrength)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    auto baseContrast = adjustItem(*object, LM_ADJUST_TYPE::_CONTRAST).baseValue;
    // Contrast is stored at its base value on purpose, since the key being there is what selects
    // it, not a difference from the base. Opacity comes as text and also has to reach the image
    // view's alpha.
    object->restoreImageSettings({ { "imageSettings", { { "contrast", baseContrast }, { "opacity", "0.5" } } } }, true);
    EXPECT_TRUE(adjustItem(*object, LM_ADJUST_TYPE::_CONTRAST).selected) << "kept even at its base value";
    EXPECT_TRUE(adjustItem(*object, LM_ADJUST_TYPE::_OPACITY).selected);
    EXPECT_DOUBLE_EQ(object->imageView()->alpha(), 0.5);
    auto [written, unused] = object->exportImageSettings(true);
    EXPECT_EQ(written.size(), 2u) << "so writing it again gives the same keys";

    struct Case {
        const char* name;
        base::Json effectRecord;
        double expectedStrength;
    };
    // The strength is stored under "zoom". A missing key means 1, so a stored 0 must not be
    // mistaken for a missing one.
    const Case cases[] = {
        { "no zoom applies fully", effect({ { { "filter", "sepia" } } }), 1 },
        { "explicit zero stays zero",
            [] {
                auto e = effect({ { { "filter", "sepia" } } });
                e["zoom"] = 0;
                return e;
            }(),
            0 },
        { "zoom as text",
            [] {
                auto e = effect({ { { "filter", "sepia" } } });
                e["zoom"] = "0.25";
                return e;
            }(),
            0.25 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the cases expects 0.9, so a restore that left the strength alone would fail.
        object->setEffectStrength(0.9);
        object->restoreImageSettings({ { "appliedEffect", c.effectRecord } }, true);
        EXPECT_DOUBLE_EQ(object->mEffectStrength(), c.expectedStrength);
        ASSERT_TRUE(object->appliedEffect());
        EXPECT_EQ(object->effectList().size(), 1u);
    }
    // Numbers are no steps, so this record is ignored and the effect from the last case above
    // stays, along with its strength of 0.25.
    object->restoreImageSettings({ { "appliedEffect", { { "Effect", { 1, 2 } } } } }, true);
    EXPECT_EQ(object->effectList().size(), 1u) << "a step list of non-dictionaries leaves the effect";

    auto [unusedSettings, stored] = object->exportImageSettings(true);
    ASSERT_TRUE(stored);
    // It was read from the text "0.25" but is written back as a number.
    EXPECT_EQ((*stored)["zoom"], 0.25);
    EXPECT_EQ((*stored)["Name"], "Test") << "other keys ride along";
}

TEST(LMEffectViewTest, StoredAdjustmentsAreHeldToTheSliderRange)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    // Blur is too high and hue too low, so they stop at the ends of their ranges, 20 and 0. The
    // saturation of 1e300 fits a double but not a float; it is treated as unreadable and gives the
    // base value, not the nearest end.
    object->restoreImageSettings(
        { { "imageSettings", { { "blur", 1e9 }, { "hue", -1e9 }, { "saturation", 1e300 } } } }, true);
    EXPECT_EQ(adjustItem(*object, LM_ADJUST_TYPE::_BLUR).value, 20) << "a blur of 1e9 cost seconds a frame";
    EXPECT_EQ(adjustItem(*object, LM_ADJUST_TYPE::_HUE).value, 0);
    EXPECT_EQ(adjustItem(*object, LM_ADJUST_TYPE::_SATURATION).value, 1) << "past a float reads as the base value";
    EXPECT_TRUE(adjustItem(*object, LM_ADJUST_TYPE::_SATURATION).selected);
}

// An object's stored adjustment that is no number reads as the slider's start (an opacity of 0 hid the picture and
// the next save kept it so); its effect's strength reads as full.
TEST(LMEffectViewTest, StoredValuesThatAreNoNumbersReadAsTheirStart)
{
    const std::pair<const char*, base::Json> values[] = {
        { "a word", "bright" },
        { "null", nullptr },
        { "a list", base::Json::array({ 0.5 }) },
        { "an object", { { "value", 0.5 } } },
        { "true", true },
        { "the text nan", "nan" },
        { "a text past a float", "1e999" },
    };
    CanvasScene scene;
    // Each bad value is tried for every adjustment in the default list and in both scales, always
    // on a new object so that nothing carries over from the round before.
    for (bool local : { true, false }) {
        for (const auto& [name, value] : values) {
            for (const auto& start : LMAdjustItem::defaultList()) {
                auto key = std::string(rawValue(*start->type));
                SCOPED_TRACE(std::string(name) + " for " + key + (local ? "" : " (web)"));
                auto object = scene.addImageObject({ 0, 0, 100, 100 });
                object->restoreImageSettings({ { "imageSettings", { { key, value } } } }, local);
                auto& read = adjustItem(*object, *start->type);
                EXPECT_TRUE(read.selected);
                EXPECT_EQ(start->baseValue, read.value);
                auto [saved, unused] = object->exportImageSettings(local);
                // Saving writes the base value in the scale that was asked for, so the unreadable
                // value is gone from the settings after one save.
                EXPECT_NEAR(local ? start->baseValue : webEncodedAdjustValue(key, start->baseValue),
                    saved[key].get<double>(), 1e-9);
                // Checked for all adjustments, not only opacity: no unreadable value may make the
                // picture transparent.
                EXPECT_EQ(1, object->imageView()->alpha());
            }
        }
    }
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(std::string("strength ") + name);
        auto stored = effect({ { { "filter", "sepia" } } });
        stored["zoom"] = value;
        // The stored "zoom" falls back to 1, and the export then holds that number in place of the
        // unreadable value.
        object->restoreImageSettings({ { "appliedEffect", stored } }, true);
        EXPECT_EQ(1, object->mEffectStrength());
        auto [unused, written] = object->exportImageSettings(true);
        ASSERT_TRUE(written);
        EXPECT_EQ(1, (*written)["zoom"]);
    }
}

TEST(LMEffectViewTest, AStoredEffectPastTheStepBoundOpensWithTheStepsThatFit)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    object->setImage(solidImage(8, 8, gfx::Color(1, 0, 0)), std::nullopt, false);
    // The first count sits exactly on the bound, where all steps are kept and no notice may
    // appear. The second is for a list that is cut to the bound.
    for (std::size_t count : { kMaxEffectSteps, std::size_t(1300) }) {
        SCOPED_TRACE(count);
        object->restoreImageSettings(
            { { "appliedEffect",
                effect(std::vector<base::Json>(count, { { "filter", "contrast" }, { "value", 1.1 } })) } },
            true);
        object->buildEffectFilters();
        EXPECT_EQ(kMaxEffectSteps, object->effectList().size());
        EXPECT_EQ(kMaxEffectSteps, object->mEffectFilters().size());
        auto [unused, written] = object->exportImageSettings(true);
        ASSERT_TRUE(written);
        EXPECT_EQ(kMaxEffectSteps, (*written)["Effect"].size()) << "kept as it shows";
        EXPECT_EQ(count > kMaxEffectSteps, object->readingNotice().has_value());
        // The number of pictures held must stay at three or fewer however long the chain is, or a
        // long effect would take memory for each step.
        EXPECT_LE(LMEffectFilter::picturesHeld(object->mEffectFilters()), 3u);
    }
}

TEST(LMEffectViewTest, EffectUndoRecordsApplyBothWays)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    object->setImage(solidImage(8, 8, gfx::Color(1, 0, 0)), std::nullopt, false);
    auto& manager = *object->backupManager();

    // filters: undoing the first effect removes it, whatever strength the record holds.
    object->setEffectStrength(0.7);
    object->applyEffect(effect({ { { "filter", "sepia" } } }), true, 0.5);
    ASSERT_EQ(manager.pathArray.size(), 1u);
    manager.undo();
    EXPECT_FALSE(object->appliedEffect());
    EXPECT_DOUBLE_EQ(object->mEffectStrength(), 1.0);
    manager.redo();
    EXPECT_TRUE(object->appliedEffect());
    EXPECT_DOUBLE_EQ(object->mEffectStrength(), 0.5);
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA }));

    // filter_strength
    object->setEffectStrength(0.8);
    // Called after the change with the old strength. The undo therefore gives 0.5, and the redo
    // 0.8, the strength in force when the record was made.
    object->backupEffectStrength(0.5);
    manager.undo();
    EXPECT_DOUBLE_EQ(object->mEffectStrength(), 0.5);
    manager.redo();
    EXPECT_DOUBLE_EQ(object->mEffectStrength(), 0.8);

    // adjust: undoing the opening deselects the item and leaves its value and the alpha alone.
    auto& opacity = adjustItem(*object, LM_ADJUST_TYPE::_OPACITY);
    auto& contrast = adjustItem(*object, LM_ADJUST_TYPE::_CONTRAST);
    // Unlike the strength record, this one is made before the change, while neither item is
    // selected.
    object->backupAdjustList(contrast);
    contrast.selected = true;
    object->buildEffectFilters();
    contrast.value = 1.3;
    opacity.selected = true;
    opacity.value = 0.4;
    object->imageView()->setAlpha(0.4);
    manager.undo();
    EXPECT_FALSE(contrast.selected);
    EXPECT_DOUBLE_EQ(contrast.value, 1.3);
    // Opacity was selected after the record was made, and the undo turns it off as well: the
    // record covers the selection of the whole list, not just the item passed in.
    EXPECT_FALSE(opacity.selected);
    EXPECT_DOUBLE_EQ(object->imageView()->alpha(), 0.4);
    // The test does not rebuild the chain between the undo and this line, so undo and redo have to
    // do it themselves.
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA }));
    manager.redo();
    EXPECT_TRUE(contrast.selected);
    EXPECT_EQ(chainTypes(*object), std::vector<LM_FILTER_TYPE>({ LM_FILTER_TYPE::_SPEIA, LM_FILTER_TYPE::_ADJUST }));

    // adjust_strength: the value, and the alpha for opacity; selection stays.
    opacity.selected = true;
    double before = opacity.value;
    opacity.value = 0.9;
    // The slider has already moved to 0.9, so the old value of 0.4 is passed in for the undo.
    object->backupAdjustValue(opacity, before);
    manager.undo();
    EXPECT_FLOAT_EQ(opacity.value, 0.4);
    EXPECT_FLOAT_EQ(object->imageView()->alpha(), 0.4);
    EXPECT_TRUE(opacity.selected);
    manager.redo();
    EXPECT_FLOAT_EQ(opacity.value, 0.9);
}

} // namespace
