/*
 * Checks how effect steps written as JSON and adjustment items become GPU filters, and how
 * strength changes what those filters are set to. A step is built into a record that owns its
 * filter; rendering the record sets the filter's values, and a source then pushes a picture
 * through it. Blend steps also look up a texture, which is faded and attached as the filter's last
 * input, so the chain's source has to be attached before the first render. Whole chains are
 * compared pixel by pixel with the same steps run singly. Records are torn down after chain tests
 * to release their filters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuAlphaBlendFilter.h"
#include "gpu/filters/LMGpuBrightnessFilter.h"
#include "gpu/filters/LMGpuColorDodgeBlendFilter.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuDarkenBlendFilter.h"
#include "gpu/filters/LMGpuExposureFilter.h"
#include "gpu/filters/LMGpuHardLightBlendFilter.h"
#include "gpu/filters/LMGpuHighlightShadowFilter.h"
#include "gpu/filters/LMGpuHueFilter.h"
#include "gpu/filters/LMGpuLightenBlendFilter.h"
#include "gpu/filters/LMGpuLuminanceFilter.h"
#include "gpu/filters/LMGpuMonochromeFilter.h"
#include "gpu/filters/LMGpuMultiplyBlendFilter.h"
#include "gpu/filters/LMGpuNormalBlendFilter.h"
#include "gpu/filters/LMGpuOverlayBlendFilter.h"
#include "gpu/filters/LMGpuPosterizeFilter.h"
#include "gpu/filters/LMGpuRGBAFilter.h"
#include "gpu/filters/LMGpuSaturationFilter.h"
#include "gpu/filters/LMGpuScreenBlendFilter.h"
#include "gpu/filters/LMGpuSepiaToneFilter.h"
#include "gpu/filters/LMGpuToonFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectFilter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/metal/Texture.h"

namespace {

using EffectType = LM_FILTER_TYPE;

// Casting a reference throws std::bad_cast when the filter has another class, so each use also
// checks which filter was built.
template<typename Filter> Filter& effectFilterAs(LMGpuBaseFilter& filter)
{
    return dynamic_cast<Filter&>(filter);
}

// Sized in pixels and not marked opaque, so a colour with an alpha below 1 stays translucent.
Ref<gfx::Image> solidImage(int width, int height, gfx::Color color)
{
    auto context = gfx::BitmapContext::createWithPixels({ width, height }).value();
    context->context().setFillColor(color);
    context->context().fillRect({ { 0, 0 }, { double(width), double(height) } });
    return context->makeImage();
}

// Answers any texture name with the given image. The default null stands for a texture that cannot
// be found.
Ref<LMEffectFilter> build(const base::Json& step, Ref<gfx::Image> texture = nullptr)
{
    return LMEffectFilter::makeEffectStep(step, [texture](const base::Json&) { return texture; });
}

TEST(LMEffectFilterTest, FilterTypeRawValues)
{
    // The numbers are fixed, so reordering the enum must fail here. The checks cover both ends, 0
    // and 19, and the first value past each of them, which gives no type.
    EXPECT_EQ(EffectType::_ADJUST, filterTypeFromRawValueForTesting(0));
    EXPECT_EQ(EffectType::_SPEIA, filterTypeFromRawValueForTesting(10));
    EXPECT_EQ(EffectType::_BILATERAL, filterTypeFromRawValueForTesting(19));
    EXPECT_FALSE(filterTypeFromRawValueForTesting(20));
    EXPECT_FALSE(filterTypeFromRawValueForTesting(-1));
}

// Every step of the vocabulary: the filter and kind it builds, its start values, and what the render sets at
// strength 1, 0.5 and 0.
TEST(LMEffectFilterTest, StepsBuildTheirFiltersAndScaleWithStrength)
{
    // `atStart` looks at the filter before any render, and `rendered` looks at it afterwards with
    // the strength that was used.
    struct Case {
        const char* name;
        base::Json step;
        EffectType type;
        std::function<void(LMGpuBaseFilter&)> atStart;
        // The filter after a render at each strength.
        std::function<void(LMGpuBaseFilter&, float strength)> rendered;
    };
    const Case cases[] = {
        { "brightness", { { "filter", "brightness" }, { "value", 0.2 } }, EffectType::_BRIGHTNESS,
            [](auto& f) { EXPECT_EQ(0, effectFilterAs<LMGpuBrightnessFilter>(f).brightness()); },
            [](auto& f, float s) {
                // Strength moves a value from its neutral point to the step's value. For
                // brightness neutral is 0, so half strength gives 0.1.
                EXPECT_FLOAT_EQ(0.2f * s, effectFilterAs<LMGpuBrightnessFilter>(f).brightness());
            } },
        { "contrast", { { "filter", "contrast" }, { "value", 1.3 } }, EffectType::_CONTRAST,
            [](auto& f) { EXPECT_EQ(1, effectFilterAs<LMGpuContrastFilter>(f).contrast()); },
            [](auto& f, float s) {
                // Contrast is neutral at 1, so only the distance from 1 is scaled: 1 + 0.3 x 0.5 =
                // 1.15 at half strength.
                EXPECT_FLOAT_EQ(1 + 0.3f * s, effectFilterAs<LMGpuContrastFilter>(f).contrast());
            } },
        { "saturation as text", { { "filter", "saturation" }, { "value", "0.4" } }, EffectType::_SATURATION,
            [](auto& f) { EXPECT_EQ(1, effectFilterAs<LMGpuSaturationFilter>(f).saturation()); },
            [](auto& f, float s) {
                // The number arrives as text and must be read all the same. From neutral 1 towards
                // 0.4, half strength gives 0.7.
                EXPECT_FLOAT_EQ(1 - 0.6f * s, effectFilterAs<LMGpuSaturationFilter>(f).saturation());
            } },
        { "hue", { { "filter", "hue" }, { "value", 90 } }, EffectType::_HUE,
            [](auto& f) { EXPECT_EQ(0, effectFilterAs<LMGpuHueFilter>(f).hue()); },
            [](auto& f, float s) { EXPECT_FLOAT_EQ(90 * s, effectFilterAs<LMGpuHueFilter>(f).hue()); } },
        { "grayscale", { { "filter", "grayscale" } }, EffectType::_GRAYSCALE,
            [](auto& f) { (void)effectFilterAs<LMGpuLuminanceFilter>(f); }, [](auto&, float) {} },
        { "rgb takes red from value",
            { { "filter", "rgb" }, { "value", 1.2 }, { "value1", 9 }, { "value2", 0.8 }, { "value3", 0.5 } },
            EffectType::_RGB,
            [](auto& f) {
                auto& rgba = effectFilterAs<LMGpuRGBAFilter>(f);
                EXPECT_EQ(1, rgba.red());
                EXPECT_EQ(1, rgba.green());
                EXPECT_EQ(1, rgba.blue());
                EXPECT_EQ(1, rgba.alpha());
            },
            [](auto& f, float s) {
                // Red comes from `value`, green from `value2` and blue from `value3`. The 9 in
                // `value1` is there to show that it is ignored, and alpha is not touched.
                auto& rgba = effectFilterAs<LMGpuRGBAFilter>(f);
                EXPECT_FLOAT_EQ(1 + 0.2f * s, rgba.red());
                EXPECT_FLOAT_EQ(1 - 0.2f * s, rgba.green());
                EXPECT_FLOAT_EQ(1 - 0.5f * s, rgba.blue());
                EXPECT_EQ(1, rgba.alpha());
            } },
        { "sepia", { { "filter", "sepia" }, { "value", 0.1 } }, EffectType::_SPEIA,
            [](auto& f) {
                auto& sepia = effectFilterAs<LMGpuSepiaToneFilter>(f);
                // The intensity is 1 from the start and stays there, so neither the step's 0.1 nor
                // the strength has an effect.
                EXPECT_EQ(1, sepia.intensity());
                EXPECT_EQ("colorMatrixKernel", sepia.name());
            },
            [](auto& f, float) { EXPECT_EQ(1, effectFilterAs<LMGpuSepiaToneFilter>(f).intensity()); } },
        { "posterize", { { "filter", "posterize" }, { "value", 3 } }, EffectType::_POSTERIZE,
            [](auto& f) { EXPECT_EQ(10, effectFilterAs<LMGpuPosterizeFilter>(f).colorLevels()); },
            [](auto& f, float) { EXPECT_EQ(10, effectFilterAs<LMGpuPosterizeFilter>(f).colorLevels()); } },
        // Not neutral at 0: two levels.
        { "toon", { { "filter", "toon" }, { "value", 8 } }, EffectType::_TOON,
            [](auto& f) {
                auto& toon = effectFilterAs<LMGpuToonFilter>(f);
                EXPECT_FLOAT_EQ(0.2f, toon.threshold());
                EXPECT_EQ(10, toon.quantizationLevels());
            },
            [](auto& f, float s) {
                auto& toon = effectFilterAs<LMGpuToonFilter>(f);
                // The count runs from 2 up to the step's 8, giving 5 at half strength. The
                // starting 10 is replaced by the first render, even at strength 0.
                EXPECT_FLOAT_EQ(2 + 6 * s, toon.quantizationLevels());
                EXPECT_FLOAT_EQ(0.2f, toon.threshold());
            } },
        { "monochrome",
            { { "filter", "monochrome" }, { "value0", 0.6 }, { "value1", 0.2 }, { "value2", 0.4 }, { "value3", 0.8 },
                { "value4", 1 } },
            EffectType::_MONOCHROME,
            [](auto& f) {
                auto& mono = effectFilterAs<LMGpuMonochromeFilter>(f);
                // Starts as pure red at intensity 0, so the colour has no influence until a render
                // sets both.
                EXPECT_EQ((LMGpuColor { 1, 0, 0, 1 }), mono.color());
                EXPECT_EQ(0, mono.intensity());
            },
            [](auto& f, float s) {
                auto& mono = effectFilterAs<LMGpuMonochromeFilter>(f);
                // Each colour part moves from 1 to its own number. Red goes to 0.2 and is 0.6 at
                // half strength, while the intensity grows from 0 to `value0`.
                EXPECT_FLOAT_EQ(1 - 0.8f * s, mono.color().red);
                EXPECT_FLOAT_EQ(1 - 0.6f * s, mono.color().green);
                EXPECT_FLOAT_EQ(1 - 0.2f * s, mono.color().blue);
                EXPECT_FLOAT_EQ(1, mono.color().alpha);
                EXPECT_FLOAT_EQ(0.6f * s, mono.intensity());
            } },
        { "monochrome without value0",
            { { "filter", "monochrome" }, { "value1", 1 }, { "value2", 1 }, { "value3", 1 }, { "value4", 1 } },
            EffectType::_MONOCHROME, [](auto&) {},
            [](auto& f, float s) { EXPECT_FLOAT_EQ(s, effectFilterAs<LMGpuMonochromeFilter>(f).intensity()); } },
        // Not neutral at 0: the end stays at 0.75.
        { "vignette", { { "filter", "vignette" }, { "value", 0.5 } }, EffectType::_VIGNETTE,
            [](auto& f) {
                auto& vignette = effectFilterAs<LMGpuVignetteFilter>(f);
                EXPECT_EQ((LMGpuPosition { 0.5f, 0.5f }), vignette.center());
                EXPECT_FLOAT_EQ(0.3f, vignette.start());
                EXPECT_FLOAT_EQ(0.75f, vignette.end());
                EXPECT_EQ(0, vignette.color().x);
            },
            [](auto& f, float s) {
                auto& vignette = effectFilterAs<LMGpuVignetteFilter>(f);
                // The end moves from 0.75 towards the step's 0.5 and is 0.625 at half strength.
                // The start stays where it was.
                EXPECT_FLOAT_EQ(0.75f - 0.25f * s, vignette.end());
                EXPECT_FLOAT_EQ(0.3f, vignette.start());
            } },
        { "exposure", { { "filter", "exposure" }, { "value", -0.5 } }, EffectType::_EXPOSURE,
            [](auto& f) { EXPECT_EQ(0, effectFilterAs<LMGpuExposureFilter>(f).exposure()); },
            [](auto& f, float s) { EXPECT_FLOAT_EQ(-0.5f * s, effectFilterAs<LMGpuExposureFilter>(f).exposure()); } },
        { "missing number", { { "filter", "brightness" } }, EffectType::_BRIGHTNESS, [](auto&) {},
            [](auto& f, float) { EXPECT_EQ(0, effectFilterAs<LMGpuBrightnessFilter>(f).brightness()); } },
    };
    for (auto& c : cases) {
        for (float s : { 1.0f, 0.5f, 0.0f }) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(s));
            // A new record for each strength, because `atStart` has to see a filter that has not
            // been rendered yet.
            auto record = build(c.step);
            ASSERT_TRUE(record);
            ASSERT_TRUE(record->filter);
            EXPECT_EQ(c.type, record->type);
            // The item is set only for adjustment steps. An effect step carries its own numbers.
            EXPECT_FALSE(record->adjustItem);
            c.atStart(*record->filter);
            record->render(s);
            EXPECT_TRUE(record->filter->runSynchronously());
            c.rendered(*record->filter, s);
        }
    }
}

TEST(LMEffectFilterTest, StepsOutsideTheVocabularyAreSkipped)
{
    // An unknown name, no name, a name that is not text, a kind that is not supported, and a wrong
    // capital letter: names must match exactly.
    for (auto& step : { base::Json { { "filter", "swirl" } }, base::Json { { "value", 1 } },
             base::Json { { "filter", 3 } }, base::Json { { "filter", "border" }, { "value", "frame.png" } },
             base::Json { { "filter", "Brightness" } } }) {
        SCOPED_TRACE(step.dump());
        // A usable texture is supplied, so the refusal comes from the step's name and not from a
        // failed lookup.
        EXPECT_FALSE(build(step, solidImage(2, 2, gfx::Color(1, 0, 0))));
    }
}

TEST(LMEffectFilterTest, BlendStepsMakeTheirFilterWithTheirTexture)
{
    struct Case {
        const char* name;
        std::function<bool(LMGpuBaseFilter&)> isExpectedClass;
    };
    // Turns a typed null pointer into a test for that class. The pointer only carries the type and
    // is not dereferenced, which lets the table below name a class in each row.
    auto is = [](auto* typed) {
        return [](LMGpuBaseFilter& f) { return dynamic_cast<std::remove_pointer_t<decltype(typed)>*>(&f) != nullptr; };
    };
    const Case cases[] = {
        { "blend", is((LMGpuNormalBlendFilter*)nullptr) },
        { "alphaBlend", is((LMGpuAlphaBlendFilter*)nullptr) },
        { "overlayBlend", is((LMGpuOverlayBlendFilter*)nullptr) },
        { "darkenBlend", is((LMGpuDarkenBlendFilter*)nullptr) },
        { "lightenBlend", is((LMGpuLightenBlendFilter*)nullptr) },
        { "screenBlend", is((LMGpuScreenBlendFilter*)nullptr) },
        { "multiplyBlend", is((LMGpuMultiplyBlendFilter*)nullptr) },
        { "colorDodgeBlend", is((LMGpuColorDodgeBlendFilter*)nullptr) },
        { "hardLightBlend", is((LMGpuHardLightBlendFilter*)nullptr) },
    };
    auto texture = solidImage(4, 4, gfx::Color(1, 0, 0));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Collects the lookups. The step is made directly instead of through the helper above, so
        // that they can be seen.
        std::vector<base::Json> asked;
        auto record = LMEffectFilter::makeEffectStep(
            { { "filter", c.name }, { "value", "grain.png" } }, [&](const base::Json& value) {
                asked.push_back(value);
                return texture;
            });
        ASSERT_TRUE(record);
        EXPECT_TRUE(c.isExpectedClass(*record->filter));
        EXPECT_EQ(EffectType::_BLEND, record->type);
        // A blend step's `value` is a texture name, so the amount it is scaled by is simply 1.
        EXPECT_EQ(1, record->value);
        EXPECT_EQ(texture, record->overlayImage);
        // Building keeps only the plain texture. The faded GPU copy depends on the strength and is
        // made by render.
        EXPECT_FALSE(record->overlayGPUPicture);
        // The texture is asked for once, with the JSON value passed on unchanged.
        ASSERT_EQ(1u, asked.size());
        EXPECT_EQ("grain.png", asked[0]);
        if (auto* alpha = dynamic_cast<LMGpuAlphaBlendFilter*>(record->filter.get())) {
            // Starts with no mix at all, before any render.
            EXPECT_EQ(0, alpha->mixturePercent());
        }
    }
}

TEST(LMEffectFilterTest, BlendStepsWithoutATextureAreSkipped)
{
    auto texture = solidImage(2, 2, gfx::Color(1, 1, 1));
    int lookups = 0;
    // Would hand out a good texture if asked, so the steps below are refused because of their
    // value alone.
    auto lookup = [&](const base::Json&) {
        ++lookups;
        return texture;
    };
    for (auto& step :
        { base::Json { { "filter", "screenBlend" }, { "value", 3 } },
            base::Json { { "filter", "screenBlend" }, { "value", "" } }, base::Json { { "filter", "screenBlend" } } }) {
        SCOPED_TRACE(step.dump());
        EXPECT_FALSE(LMEffectFilter::makeEffectStep(step, lookup));
    }
    // Steps without a usable name are dropped before the lookup is called at all.
    EXPECT_EQ(0, lookups);
    // Here the name is fine but the lookup finds nothing, which also drops the step.
    EXPECT_FALSE(build({ { "filter", "multiplyBlend" }, { "value", "missing.png" } }, nullptr));
}

// The overlay reaching the blend filter is the texture faded by clamp(value x s, 0, 1), as the filter's last
// input after the chain input.
TEST(LMEffectFilterTest, BlendRenderFadesTheTextureIntoTheSecondInput)
{
    auto texture = solidImage(3, 2, gfx::Color(0, 0, 1, 1));
    auto record = build({ { "filter", "blend" }, { "value", "blue.png" } }, texture);
    ASSERT_TRUE(record);
    auto chainInput = LMGpuStaticImageSource::create(solidImage(3, 2, gfx::Color(1, 0, 0)));
    // Attached before the first render, so the chain's picture becomes input 0 and the overlay
    // lands behind it.
    chainInput->addConsumer(record->filter);

    struct Case {
        float strength;
        int alpha;
    };
    // Half strength gives 0.5 x 255 = 127.5, or 128. Strengths of 2 and -1 are held at 1 and 0, so
    // they give full alpha and none.
    for (auto c : { Case { 1, 255 }, Case { 0.5f, 128 }, Case { 0, 0 }, Case { 2, 255 }, Case { -1, 0 } }) {
        SCOPED_TRACE(c.strength);
        // The same record is rendered again for every strength, as when a slider is moved.
        record->render(c.strength);
        ASSERT_TRUE(record->overlayGPUPicture);
        ASSERT_TRUE(record->overlayGPUPicture->texture());
        auto faded = LMGpuStaticImageSource::imageFromTexture(*record->overlayGPUPicture->texture());
        EXPECT_NEAR(c.alpha, faded->pixelAt(1, 1).a, 1);
        EXPECT_EQ(3, faded->pixelWidth());
        auto sources = record->filter->sources();
        // The count stays at 2 after every render, so a new faded copy takes the old one's place
        // instead of being added.
        ASSERT_EQ(2u, sources.size());
        EXPECT_EQ(record->overlayGPUPicture, sources[1].source.lock());
        // Pushes the red picture into the blend, which then has both inputs and can produce its
        // output.
        chainInput->transmitTexture();
        auto output = LMGpuStaticImageSource::imageFromTexture(*record->filter->outputTexture());
        auto pixel = output->pixelAt(0, 0);
        // Blue over red leaves red with what the overlay does not cover: at alpha 128, red is
        // about 127 and blue about 128.
        EXPECT_NEAR(255 - c.alpha, pixel.r, 2);
        EXPECT_NEAR(c.alpha, pixel.b, 2);
    }

    // A second render at the same strength keeps the same faded copy; the overlay stays the last input.
    record->render(0.25f);
    auto first = record->overlayGPUPicture;
    record->render(0.25f);
    // Compares the objects themselves. An unchanged strength must not upload the overlay again.
    EXPECT_EQ(first, record->overlayGPUPicture);
    EXPECT_EQ(2u, record->filter->sources().size());
    // Releases the filter and the faded picture, so the record cannot be rendered after this.
    record->tearDown();
    EXPECT_FALSE(record->filter);
    EXPECT_FALSE(record->overlayGPUPicture);
}

TEST(LMEffectFilterTest, AdjustStepsTakeTheItemValueUnscaled)
{
    auto item = std::make_shared<LMAdjustItem>(LM_ADJUST_TYPE::_SHADOW, "", "Shadows", 0, 0, 1, 0.05);
    // Set after construction, as a user's change would be; the step has to use this value and not
    // the item's starting 0.
    item->value = 0.4;
    auto record = LMEffectFilter::makeAdjustStep(item);
    ASSERT_TRUE(record);
    EXPECT_EQ(EffectType::_ADJUST, record->type);
    EXPECT_EQ(item, record->adjustItem);
    // The strength must make no difference here: the result stays 0.4 and does not become 0.04.
    record->render(0.1f);
    EXPECT_FLOAT_EQ(0.4f, effectFilterAs<LMGpuHighlightShadowFilter>(*record->filter).shadows());

    // Neither an opacity item nor a default one produces a filter step, so callers have to expect
    // null.
    EXPECT_FALSE(LMEffectFilter::makeAdjustStep(
        std::make_shared<LMAdjustItem>(LM_ADJUST_TYPE::_OPACITY, "", "Opacity", 1, 0, 1, 0.01)));
    EXPECT_FALSE(LMEffectFilter::makeAdjustStep(std::make_shared<LMAdjustItem>()));
}

// The picture through a chain made of the steps and the selected items: the source is attached before the render,
// so a blend's own picture is its second input, as on the canvas.
Ref<gfx::Image> through(const Ref<gfx::Image>& picture, const std::vector<base::Json>& steps,
    const std::vector<Ref<LMAdjustItem>>& items, const LMEffectFilter::TextureLookup& lookup,
    std::size_t* picturesHeld = nullptr)
{
    auto chain = LMEffectFilter::makeChain(steps, items, lookup);
    // With nothing to run, the caller gets the same picture object back.
    if (chain.empty())
        return picture;
    auto source = LMGpuStaticImageSource::create(picture);
    // Only the first filter is fed from here. The chain itself has linked each later filter to the
    // one before.
    source->addConsumer(chain.front()->filter);
    for (auto& record : chain)
        record->render(1);
    // Sent after every record is rendered, because the filters have to hold their values and
    // overlays when the picture arrives.
    source->transmitTexture();
    // Fetched before the teardown below, which lets go of the filters.
    auto texture = chain.back()->filter->outputTexture();
    if (picturesHeld)
        *picturesHeld = LMEffectFilter::picturesHeld(chain);
    // The source is disconnected first, so it no longer refers to filters that are about to be
    // released.
    source->removeAllConsumers();
    for (auto& record : chain)
        record->tearDown();
    return texture ? LMGpuStaticImageSource::imageFromTexture(*texture) : nullptr;
}

// The steps of a chain take turns over two working pictures; none may write the picture it reads. Steps that read
// their neighbours (toon, sharpen, the blurs) would show it first.
TEST(LMEffectFilterTest, AChainRendersAsItsStepsOneAfterAnotherHoldingAFewPictures)
{
    // Translucent and smaller than the picture, so the blend has to deal with both an alpha and a
    // different size.
    auto overlay = solidImage(6, 6, gfx::Color(0.2, 0.9, 0.1, 0.5));
    LMEffectFilter::TextureLookup lookup = [overlay](const base::Json&) { return overlay; };
    // Takes the item of the given type from the default list, sets its value and marks it selected
    // so that it takes part in the chain.
    auto makeItem = [](LM_ADJUST_TYPE type, double value) {
        for (auto& item : LMAdjustItem::defaultList()) {
            if (item->type == type) {
                item->value = value;
                item->selected = true;
                return item;
            }
        }
        // Fails loudly if the default list has no such type, rather than running a shorter chain.
        throw std::runtime_error("no such adjustment");
    };
    // Mixes steps that read their neighbours with steps that do not, and has a blend in the
    // middle, where a second input joins the shared pictures.
    const std::vector<base::Json> cycle { { { "filter", "toon" }, { "value", 6 } },
        { { "filter", "contrast" }, { "value", 1.4 } }, { { "filter", "screenBlend" }, { "value", "glow.png" } },
        { { "filter", "hue" }, { "value", 40 } }, { { "filter", "vignette" }, { "value", 0.6 } } };
    const std::vector<Ref<LMAdjustItem>> items { makeItem(LM_ADJUST_TYPE::_SHARPEN, 2),
        makeItem(LM_ADJUST_TYPE::_SOFTEN, 4), makeItem(LM_ADJUST_TYPE::_BLUR, 1.5) };

    // Start from a picture whose neighbours differ.
    auto context = gfx::BitmapContext::createWithPixels({ 24, 16 }).value();
    // Six bars of 4 pixels fill the width of 24. The colours run from (0, 1, 0) to (1, 0, 0.8), so
    // there is an edge at every fourth column.
    for (int i = 0; i < 6; ++i) {
        context->context().setFillColor(gfx::Color(i / 5.0, 1 - i / 5.0, (i % 2) * 0.8, 1));
        context->context().fillRect({ { double(i * 4), 0 }, { 4, 16 } });
    }
    auto picture = context->makeImage();

    // With the three items added, these make short chains of even and odd length and a long one.
    // At 12 the cycle of five wraps round twice.
    for (std::size_t count : { std::size_t(1), std::size_t(2), std::size_t(12) }) {
        SCOPED_TRACE(count);
        std::vector<base::Json> steps;
        for (std::size_t i = 0; i < count; ++i)
            steps.push_back(cycle[i % cycle.size()]);
        // The reference result: each step runs in a chain of its own and reads the finished
        // picture of the one before, so no working pictures are shared.
        auto expected = picture;
        for (const auto& step : steps)
            expected = through(expected, { step }, {}, lookup);
        // Items come after the steps, in the order the whole chain uses. Swapping the two loops
        // would change the expected picture.
        for (const auto& item : items)
            expected = through(expected, {}, { item }, lookup);

        std::size_t held = 0;
        auto whole = through(picture, steps, items, lookup, &held);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(expected);
        // Samples every third row but every column, since the bars' edges lie along x.
        for (int y = 0; y < 16; y += 3) {
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(expected->pixelAt(x, y), whole->pixelAt(x, y)) << x << "," << y;
        }
        EXPECT_LE(held, 3u) << "the last step's own picture and two working ones, however long the chain";
    }
}

TEST(LMEffectFilterTest, AChainRunsTheFirstStepsOfAnEffectUpToTheBound)
{
    // Forty more steps than the bound. They are contrast steps, which need no texture, so the null
    // lookup below is enough.
    std::vector<base::Json> steps(kMaxEffectSteps + 40, base::Json { { "filter", "contrast" }, { "value", 1.1 } });
    auto chain = LMEffectFilter::makeChain(steps, {}, nullptr);
    // An effect that is too long is cut at the bound, not refused as a whole.
    EXPECT_EQ(kMaxEffectSteps, chain.size());
    for (auto& record : chain)
        record->tearDown();
}

} // namespace
