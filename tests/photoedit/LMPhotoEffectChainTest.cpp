/*
 * Drives the effect chain of a photo through a recording host, a texture loader answered by hand
 * and an output view that keeps what it receives. A photo is set and its source prepared, after
 * which effect steps and selected adjustments become linked filter records between source and
 * output. The tests look at both sides of this: the records and their links, and the sizes and
 * pixels that reach the output. Stored settings are read into fresh chains to check how odd values
 * are turned into usable ones. The collage tests give the chain a set of fake cells and check
 * which calls are passed on to them.
 */
#include <gtest/gtest.h>

#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/filters/LMGpuContrastFilter.h"
#include "gpu/filters/LMGpuHighlightShadowFilter.h"
#include "photoedit/EffectRecord.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMEffectFilter.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "tests/photoedit/PhotoEffectTestSupport.h"

namespace {

using namespace photoedit::testing;
using T = LM_FILTER_TYPE;

// A null value leaves the "value" key out altogether, which is how steps such as grayscale are
// written.
base::Json step(const char* filter, base::Json value = nullptr)
{
    base::Json made { { "filter", filter } };
    if (!value.is_null())
        made["value"] = std::move(value);
    return made;
}

base::Json effect(std::vector<base::Json> steps, const char* name = "Test")
{
    return { { "Name", name }, { "Effect", std::move(steps) }, { "basePath", "https://content.example/effects" } };
}

// Returns the chain's own item, so a change is seen by the chain, but it does not rebuild the
// filters by itself. Tests set the items first and then call something that builds, such as
// applyEffect. An unknown type throws and so fails the test at once.
LMAdjustItem& item(LMPhotoEffectChain& chain, LM_ADJUST_TYPE type)
{
    for (auto& candidate : chain.mAdjustList) {
        if (candidate->type == type)
            return *candidate;
    }
    throw std::runtime_error("no such item");
}

// The chain is given the host and the loader by address. It is declared last so that it is
// destroyed before them and before the run loop.
class LMPhotoEffectChainTest : public testing::Test {
protected:
    LMPhotoEffectChainTest()
    {
        chain = LMPhotoEffectChain::create(&host, &textures.loader());
        chain->setOutputView(output);
        chain->setDisplayContainer({ 40, 30 }, 1);
    }

    // Both calls are needed in this order: setImage hands over the photo, and setupPhotoSource
    // makes the display copy and the source from it and renders.
    void showPhoto(Ref<gfx::Image> photo = gradientImage(40, 30))
    {
        chain->setImage(std::move(photo));
        chain->setupPhotoSource();
    }

    std::vector<std::optional<T>> kinds() const
    {
        std::vector<std::optional<T>> list;
        for (auto& record : chain->mEffectFilters)
            list.push_back(record->type);
        return list;
    }

    // Source -> records in order -> output, and nothing else hanging off the chain.
    void expectLinkedChain()
    {
        // Each link must have exactly one consumer. A filter left connected from an earlier build
        // would show up as a second one, and the output could then be drawn by a filter that is no
        // longer in the list.
        ASSERT_TRUE(chain->mStillImageSource);
        auto sourceConsumers = chain->mStillImageSource->consumers();
        ASSERT_EQ(1u, sourceConsumers.size());
        if (chain->mEffectFilters.empty()) {
            EXPECT_EQ(chain->mBlankFilter, sourceConsumers[0]);
            auto blankConsumers = chain->mBlankFilter->consumers();
            ASSERT_EQ(1u, blankConsumers.size());
            EXPECT_EQ(output, blankConsumers[0]);
            return;
        }
        EXPECT_EQ(chain->mEffectFilters.front()->filter, sourceConsumers[0]);
        // Once there are records, the blank filter must be out of the path. If it still fed the
        // output, the unfiltered photo could be drawn over the result.
        EXPECT_TRUE(chain->mBlankFilter->consumers().empty());
        for (size_t index = 0; index < chain->mEffectFilters.size(); ++index) {
            auto consumers = chain->mEffectFilters[index]->filter->consumers();
            ASSERT_EQ(1u, consumers.size()) << "record " << index;
            if (index + 1 < chain->mEffectFilters.size())
                EXPECT_EQ(chain->mEffectFilters[index + 1]->filter, consumers[0]) << "record " << index;
            else
                EXPECT_EQ(output, consumers[0]);
        }
    }

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    RecordingHost host;
    AnsweredLoader textures;
    Ref<CapturingView> output = std::make_shared<CapturingView>();
    Ref<LMPhotoEffectChain> chain;
};

TEST_F(LMPhotoEffectChainTest, StartsWithThePhotoThroughTheBlankFilter)
{
    // Strength is 0 as long as no effect has been applied. Applying one sets it to the strength
    // that is passed in.
    EXPECT_EQ(0, chain->mEffectStrength);
    EXPECT_FALSE(chain->appliedEffect);
    EXPECT_EQ(11u, chain->mAdjustList.size());
    auto photo = gradientImage(40, 30);
    showPhoto(photo);
    EXPECT_TRUE(chain->mEffectFilters.empty());
    expectLinkedChain();
    auto shown = output->lastImage();
    ASSERT_TRUE(shown);
    // The container has the photo's own size at scale 1, so no scaling takes place and the blank
    // filter must hand this pixel through exactly.
    EXPECT_EQ(photo->pixelAt(7, 5), shown->pixelAt(7, 5));
}

TEST_F(LMPhotoEffectChainTest, ChainHoldsTheEffectStepsThenTheSelectedAdjustments)
{
    showPhoto();
    item(*chain, LM_ADJUST_TYPE::_HIGHLIGHT).selected = true;
    item(*chain, LM_ADJUST_TYPE::_HIGHLIGHT).value = 0.6;
    item(*chain, LM_ADJUST_TYPE::_SHADOW).selected = true;
    item(*chain, LM_ADJUST_TYPE::_SHADOW).value = 0.3;
    item(*chain, LM_ADJUST_TYPE::_OPACITY).selected = true;
    item(*chain, LM_ADJUST_TYPE::_SATURATION).selected = true;
    // Two of the six entries make nothing: "swirl" is no known filter and the fifth has no
    // "filter" key. That leaves contrast, grayscale and hue at 0 to 2, and the three adjustments
    // follow at 3 to 5.
    chain->applyEffect(effect({ step("contrast", 1.3), step("swirl", 2), step("grayscale"),
                           base::Json { { "value", 4 } }, step("hue", 30) }),
        false, 1);

    // Panel order of the adjustments: Saturation, Shadows, Highlights; Opacity makes no filter.
    EXPECT_EQ(
        (std::vector<std::optional<T>> { T::_CONTRAST, T::_GRAYSCALE, T::_HUE, T::_ADJUST, T::_ADJUST, T::_ADJUST }),
        kinds());
    expectLinkedChain();
    // Shadows and highlights are two records of the same filter class. Each sets its own side and
    // leaves the other neutral, which is 0 for shadows and 1 for highlights, so the two do not
    // apply one another's values twice.
    auto& shadows = dynamic_cast<LMGpuHighlightShadowFilter&>(*chain->mEffectFilters[4]->filter);
    auto& highlights = dynamic_cast<LMGpuHighlightShadowFilter&>(*chain->mEffectFilters[5]->filter);
    EXPECT_FLOAT_EQ(0.3f, shadows.shadows());
    EXPECT_EQ(1, shadows.highlights());
    EXPECT_EQ(0, highlights.shadows());
    EXPECT_FLOAT_EQ(0.6f, highlights.highlights());
    EXPECT_FLOAT_EQ(1.3f, dynamic_cast<LMGpuContrastFilter&>(*chain->mEffectFilters[0]->filter).contrast());
}

TEST_F(LMPhotoEffectChainTest, AdjustmentsComeAfterTheEffectSoGreyStaysGrey)
{
    showPhoto();
    item(*chain, LM_ADJUST_TYPE::_SATURATION).selected = true;
    item(*chain, LM_ADJUST_TYPE::_SATURATION).value = 2;
    chain->applyEffect(effect({ step("grayscale") }), false, 1);
    auto shown = output->lastImage();
    ASSERT_TRUE(shown);
    for (auto [x, y] : { std::pair { 0, 0 }, { 20, 10 }, { 39, 29 } }) {
        auto pixel = shown->pixelAt(x, y);
        // Saturation moves the channels away from or towards their common brightness, so equal
        // channels stay equal even at 2. The tolerance of one step covers rounding.
        EXPECT_NEAR(pixel.r, pixel.g, 1) << pixel.toString();
        EXPECT_NEAR(pixel.g, pixel.b, 1) << pixel.toString();
    }
}

TEST_F(LMPhotoEffectChainTest, AStrengthChangeReRendersWithoutRebuilding)
{
    showPhoto();
    chain->applyEffect(effect({ step("contrast", 1.3) }), false, 1);
    auto filter = chain->mEffectFilters[0]->filter;
    auto renders = output->receivedSizes.size();
    chain->setEffectStrength(0.5);
    EXPECT_EQ(filter, chain->mEffectFilters[0]->filter);
    // Strength blends between the neutral contrast 1 and the step's value: 1 + (1.3 - 1) * 0.5 =
    // 1.15.
    EXPECT_FLOAT_EQ(1.15f, dynamic_cast<LMGpuContrastFilter&>(*filter).contrast());
    // Exactly one more picture arrives. The filter object is the same as before, so the change was
    // made on the live filter and not by linking a new chain.
    EXPECT_EQ(renders + 1, output->receivedSizes.size());
}

TEST_F(LMPhotoEffectChainTest, DisplayCopyIsNoLargerThanTheContainerInPixels)
{
    struct Case {
        const char* name;
        gfx::Size photo;
        double photoScale;
        gfx::Size container;
        double screenScale;
        std::pair<int, int> display;
    };
    // The photo's width in points is compared with the container's width in pixels. In the first
    // case 200 is more than 40 * 2 = 80, so the copy takes the container's full 80 x 60 even
    // though the shape differs. In the second 60 is less than 80, so the photo keeps its size. At
    // exactly 80 the container's size is used, and the height of 90 plays no part.
    const Case cases[] = {
        { "wider photo is stretched to the container's pixels", { 200, 100 }, 1, { 40, 30 }, 2, { 80, 60 } },
        { "narrower photo keeps its size", { 60, 20 }, 1, { 40, 30 }, 2, { 60, 20 } },
        { "exactly the container's width", { 80, 90 }, 1, { 40, 30 }, 2, { 80, 60 } },
        // 30 x 20 points, narrower than the container: drawn at its point size.
        { "the photo's points are compared", { 60, 40 }, 2, { 40, 30 }, 1, { 30, 20 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        chain->setDisplayContainer(c.container, c.screenScale);
        showPhoto(gradientImage(int(c.photo.width), int(c.photo.height), c.photoScale));
        ASSERT_TRUE(chain->displayImageForTesting());
        EXPECT_EQ(c.display.first, chain->displayImageForTesting()->pixelWidth());
        EXPECT_EQ(c.display.second, chain->displayImageForTesting()->pixelHeight());
        // The size that reached the output is checked as well, since a right copy would not help
        // if the chain rendered from another picture.
        EXPECT_EQ(c.display, output->receivedSizes.back());
    }

    // Without a container no display copy can be made: the source stays as it was.
    auto previous = chain->mStillImageSource;
    chain->setDisplayContainer({ 0, 0 }, 2);
    showPhoto(gradientImage(30, 30));
    EXPECT_EQ(previous, chain->mStillImageSource);
}

TEST_F(LMPhotoEffectChainTest, WithoutAPhotoTheBlankImageIsShownWithoutEffects)
{
    showPhoto();
    chain->applyEffect(effect({ step("contrast", 1.3) }), false, 1);
    chain->setImage(nullptr);
    chain->setupPhotoSource();
    EXPECT_FALSE(chain->displayImageForTesting());
    // Without a photo a clear picture of 100 x 100 stands in as the source, so the output is
    // emptied instead of going on showing the last photo.
    ASSERT_EQ((std::pair { 100, 100 }), output->receivedSizes.back());
    EXPECT_EQ(0, output->lastImage()->pixelAt(50, 50).a);
    ASSERT_TRUE(chain->mStillImageSource);
    ASSERT_EQ(1u, chain->mStillImageSource->consumers().size());
    // The effect's filter must not be fed by the blank picture: the source goes straight to the
    // blank filter, although an effect had been applied.
    EXPECT_EQ(chain->mBlankFilter, chain->mStillImageSource->consumers()[0]);
}

TEST_F(LMPhotoEffectChainTest, MissingTexturesAreSkippedUntilTheyArriveThenTheChainIsRebuilt)
{
    showPhoto();
    chain->applyEffect(
        effect({ step("brightness", 0.1), step("screenBlend", "leak.png"), step("overlayBlend", "grain.png") }), false,
        1);
    // The two blends are left out instead of holding up the chain, so the photo shows with its
    // brightness step at once.
    EXPECT_EQ((std::vector<std::optional<T>> { T::_BRIGHTNESS }), kinds());
    expectLinkedChain();
    EXPECT_EQ(
        (std::vector<std::string> { textures.address("leak.png"), textures.address("grain.png") }), textures.fetches);

    // A rebuild while they load asks for nothing new.
    chain->buildEffectFilters();
    EXPECT_EQ(2u, textures.fetches.size());

    // This arrival rebuilds the chain with the first blend alone. The second is still waiting and
    // keeps its place in the step order for the next rebuild.
    ASSERT_TRUE(textures.answer("leak.png", solidImage(8, 8, gfx::Color(1, 0, 0))));
    EXPECT_EQ((std::vector<std::optional<T>> { T::_BRIGHTNESS, T::_BLEND }), kinds());
    expectLinkedChain();
    ASSERT_TRUE(textures.answer("grain.png", solidImage(8, 8, gfx::Color(0.5, 0.5, 0.5))));
    EXPECT_EQ((std::vector<std::optional<T>> { T::_BRIGHTNESS, T::_BLEND, T::_BLEND }), kinds());
    expectLinkedChain();
    // Each blend holds its own overlay. Sharing one would draw the later texture in both steps.
    EXPECT_NE(chain->mEffectFilters[1]->overlayGPUPicture, chain->mEffectFilters[2]->overlayGPUPicture);
    EXPECT_TRUE(chain->pendingPicturesForTesting().empty());
    EXPECT_EQ(2u, textures.fetches.size());
}

TEST_F(LMPhotoEffectChainTest, TexturesThatFailOrTimeOutStaySkippedUntilTheEffectIsAppliedAgain)
{
    showPhoto();
    auto leaky = effect({ step("screenBlend", "leak.png"), step("multiplyBlend", "paper.png"), step("hue", 20) });
    chain->applyEffect(leaky, false, 1);
    // The two textures fail in different ways: this one is answered without a picture, and
    // "paper.png" is never answered, so that it runs into the time-out below.
    ASSERT_TRUE(textures.answer("leak.png", nullptr));
    loop.advance(LMEffectTextureLoader::kDefaultTimeoutSeconds + 1);
    EXPECT_EQ((std::vector<std::optional<T>> { T::_HUE }), kinds());
    EXPECT_TRUE(chain->pendingPicturesForTesting().empty());
    expectLinkedChain();

    chain->buildEffectFilters();
    // The chain remembers which textures failed, so a plain rebuild does not ask again. Without
    // that, each failure that led to a rebuild could start the same load over.
    EXPECT_EQ(2u, textures.fetches.size());
    chain->applyEffect(leaky, false, 1);
    // Applying the effect anew forgets the failures, and both textures are fetched once more: 2 +
    // 2 = 4.
    EXPECT_EQ(4u, textures.fetches.size());
}

TEST_F(LMPhotoEffectChainTest, RefusedTextureNamesAreSkippedWithoutALoad)
{
    showPhoto();
    // The first three names would leave the folder, go below it or carry a query, and the fourth
    // is a number. None gets as far as the loader, and the valid exposure step after them is still
    // built.
    chain->applyEffect(effect({ step("screenBlend", "../../secret.png"), step("blend", "a/b.png"),
                           step("blend", "x.png?y"), step("blend", 12), step("exposure", 0.5) }),
        false, 1);
    EXPECT_EQ((std::vector<std::optional<T>> { T::_EXPOSURE }), kinds());
    EXPECT_TRUE(textures.fetches.empty());
}

TEST_F(LMPhotoEffectChainTest, ArrivalsForAReplacedEffectChangeNothing)
{
    showPhoto();
    chain->applyEffect(effect({ step("screenBlend", "leak.png") }), false, 1);
    chain->applyEffect(effect({ step("sepia") }), false, 1);
    // The load itself still ends, which is why the answer is accepted, but its effect is no longer
    // the applied one. A rebuild here must not bring back the red overlay.
    ASSERT_TRUE(textures.answer("leak.png", solidImage(4, 4, gfx::Color(1, 0, 0))));
    EXPECT_EQ((std::vector<std::optional<T>> { T::_SPEIA }), kinds());
}

TEST_F(LMPhotoEffectChainTest, BorderPictureLoadsWithTheIndicatorAndFadesWithTheStrength)
{
    showPhoto();
    chain->applyEffect(effect({ step("border", "frame.png"), step("contrast", 1.2) }), false, 0.5);
    // The border picture goes to the host's layer and not into the filter chain, so the chain
    // holds contrast alone. The indicator stays up until the picture is answered.
    EXPECT_EQ(1, host.indicatorShown);
    EXPECT_EQ(0, host.indicatorHidden);
    EXPECT_FALSE(host.borderImage);
    EXPECT_EQ((std::vector<std::optional<T>> { T::_CONTRAST }), kinds());
    // The border's alpha is the effect's strength, set even before the picture has arrived, so
    // that the frame appears at the right opacity.
    EXPECT_EQ(0.5, host.borderAlpha);

    auto frame = solidImage(10, 10, gfx::Color(1, 1, 1));
    ASSERT_TRUE(textures.answer("frame.png", frame));
    EXPECT_EQ(1, host.indicatorHidden);
    EXPECT_EQ(frame, host.borderImage);
    chain->setEffectStrength(0.25);
    EXPECT_EQ(0.25, host.borderAlpha);

    // A failed picture leaves the layer empty and still dismisses the indicator.
    chain->applyEffect(effect({ step("border", "broken.png") }), false, 1);
    // Applying the new effect has already cleared the old frame, before the new picture is
    // answered. Otherwise the earlier border would stay over the photo during the load.
    EXPECT_FALSE(host.borderImage);
    ASSERT_TRUE(textures.answer("broken.png", nullptr));
    EXPECT_EQ(2, host.indicatorShown);
    EXPECT_EQ(2, host.indicatorHidden);
    EXPECT_FALSE(host.borderImage);

    // Without an effect border layer the step does nothing.
    chain->setShowsEffectBorder(false);
    chain->applyEffect(effect({ step("border", "other.png") }), false, 1);
    EXPECT_EQ(2, host.indicatorShown);
}

TEST_F(LMPhotoEffectChainTest, ApplyingRecordsUndoAndUnusableEffectsRemoveTheEffect)
{
    showPhoto();
    auto first = effect({ step("hue", 40) }, "First");
    chain->applyEffect(first, true, 0.8);
    ASSERT_EQ(1u, host.backups.size());
    // The first state of the pair is the one to return to. There was no effect yet, so it has no
    // "filters" key and holds just the strength of 0.
    EXPECT_EQ((base::Json { { "strength", 0.0 } }), host.backups[0].first);
    EXPECT_EQ((base::Json { { "filters", first }, { "strength", 0.8 } }), host.backups[0].second);
    EXPECT_EQ(0.8, chain->mEffectStrength);
    EXPECT_EQ(first, chain->appliedEffect);
    EXPECT_EQ(1u, chain->effectList.size());

    chain->applyEffect(std::nullopt, true, 0.3);
    ASSERT_EQ(2u, host.backups.size());
    EXPECT_EQ((base::Json { { "filters", first }, { "strength", 0.8 } }), host.backups[1].first);
    // Removal is recorded too: no "filters" key, and the strength exactly as it was passed to the
    // call.
    EXPECT_EQ((base::Json { { "strength", 0.3 } }), host.backups[1].second);

    // In turn these have no "Effect", a text in its place, a list whose entries are not objects,
    // and a value that is not an object at all.
    for (auto& unusable : { base::Json::object(), base::Json { { "Effect", "grayscale" } },
             base::Json { { "Effect", base::Json::array({ 1, 2 }) } }, base::Json(3) }) {
        SCOPED_TRACE(unusable.dump());
        // A good effect is applied first in each round, so that the checks below show it being
        // removed and not merely absent.
        chain->applyEffect(first, false, 0.8);
        chain->applyEffect(unusable, false, 0.5);
        EXPECT_FALSE(chain->appliedEffect);
        EXPECT_TRUE(chain->effectList.empty());
        // The 0.5 that came with the unusable effect is dropped and the strength goes to 1.
        EXPECT_EQ(1, chain->mEffectStrength);
        EXPECT_TRUE(chain->mEffectFilters.empty());
    }
    // The calls in the loop passed false for recording, so the count is still that of the two
    // recorded calls above.
    EXPECT_EQ(2u, host.backups.size());
}

TEST_F(LMPhotoEffectChainTest, SettingsAreWrittenNativeOrWebEncoded)
{
    EXPECT_TRUE(chain->imageSettingsDictionary(true).empty());
    EXPECT_FALSE(chain->appliedEffectRecord());
    item(*chain, LM_ADJUST_TYPE::_CONTRAST).selected = true;
    item(*chain, LM_ADJUST_TYPE::_CONTRAST).value = 1.5;
    item(*chain, LM_ADJUST_TYPE::_HUE).selected = true;
    item(*chain, LM_ADJUST_TYPE::_HUE).value = 270;
    // This item gets a value but is not selected, so it must be missing from both forms of the
    // settings.
    item(*chain, LM_ADJUST_TYPE::_TEMPERATURE).value = 7000;
    auto native = chain->imageSettingsDictionary(true);
    EXPECT_EQ((base::Json { { "contrast", 1.5 }, { "hue", 270.0 } }), native);
    auto web = chain->imageSettingsDictionary(false);
    // The web form uses other scales than the sliders. Contrast 1.5 is written as 1.2, and a hue
    // of 270 degrees as -90, the same angle counted the other way round.
    EXPECT_DOUBLE_EQ(1.2, web["contrast"].get<double>());
    EXPECT_DOUBLE_EQ(-90, web["hue"].get<double>());
    EXPECT_EQ(2u, web.size());

    auto applied = effect({ step("hue", 10) });
    // This stale "zoom" shows that the record is written with the current strength: applied at
    // 0.6, the 0.1 is replaced, while the other keys such as "basePath" are carried along.
    applied["zoom"] = 0.1;
    chain->applyEffect(applied, false, 0.6);
    auto record = chain->appliedEffectRecord();
    ASSERT_TRUE(record);
    EXPECT_TRUE((*record)["zoom"].is_number_float());
    EXPECT_EQ(0.6, (*record)["zoom"]);
    EXPECT_EQ("https://content.example/effects", (*record)["basePath"]);
}

TEST_F(LMPhotoEffectChainTest, RestoringReadsTheStrengthAndEveryStoredAdjustment)
{
    struct Case {
        const char* name;
        base::Json zoom;
        double strength;
    };
    // A strength that is missing or cannot be read means full, but a stored 0 is a real choice and
    // must not be mistaken for a missing one.
    const Case cases[] = {
        { "no zoom applies at full strength", nullptr, 1 },
        { "explicit zero stays zero", 0, 0 },
        { "a strength", 0.4, 0.4 },
        { "a strength as text", "0.7", 0.7f },
        { "text that is no number applies at full strength", "strong", 1 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto restored = LMPhotoEffectChain::create(&host, &textures.loader());
        restored->setOutputView(output);
        restored->setDisplayContainer({ 40, 30 }, 1);
        auto stored = effect({ step("contrast", 1.4) });
        if (!c.zoom.is_null())
            stored["zoom"] = c.zoom;
        restored->restoreImageSettings({ { "appliedEffect", stored } }, true);
        // Read as a 32-bit float.
        EXPECT_FLOAT_EQ(float(c.strength), float(restored->mEffectStrength));
        // The effect is kept as it was stored, including a "zoom" given as text. Only the strength
        // used for rendering is converted.
        EXPECT_EQ(stored, restored->appliedEffect);
        // Built once the photo is there.
        EXPECT_TRUE(restored->mEffectFilters.empty());
        restored->setImage(gradientImage(40, 30));
        restored->setupPhotoSource();
        ASSERT_EQ(1u, restored->mEffectFilters.size());
        // The step's contrast of 1.4 is 0.4 above neutral, so a strength of 0.4 gives 1.16 and a
        // strength of 0 gives 1. Even at 0 the filter is built, so raising the strength later has
        // something to act on.
        EXPECT_FLOAT_EQ(float(1 + 0.4 * c.strength),
            dynamic_cast<LMGpuContrastFilter&>(*restored->mEffectFilters[0]->filter).contrast());
    }
}

TEST_F(LMPhotoEffectChainTest, RestoringSelectsEveryStoredKeyAndDecodesWebDocuments)
{
    showPhoto();
    // Contrast at its base value is selected too, so a reload renders the same picture.
    chain->restoreImageSettings({ { "imageSettings",
                                    { { "contrast", 1 }, { "saturation", "1.5" }, { "opacity", 0.4 },
                                        { "shadows", 0.5 }, { "blur", "soft" } } } },
        true);
    EXPECT_TRUE(item(*chain, LM_ADJUST_TYPE::_CONTRAST).selected);
    EXPECT_EQ(1, item(*chain, LM_ADJUST_TYPE::_CONTRAST).value);
    EXPECT_EQ(1.5, item(*chain, LM_ADJUST_TYPE::_SATURATION).value);
    EXPECT_TRUE(item(*chain, LM_ADJUST_TYPE::_OPACITY).selected);
    // Restoring the opacity passes it straight to the photo view. The stored number went through a
    // 32-bit float, so the expected value is 0.4f and not the double 0.4.
    EXPECT_DOUBLE_EQ(0.4f, *host.photoViewAlpha);
    // "shadows" is not the key that this adjustment is stored under, so the entry is ignored
    // without disturbing the others.
    EXPECT_FALSE(item(*chain, LM_ADJUST_TYPE::_SHADOW).selected);
    EXPECT_TRUE(item(*chain, LM_ADJUST_TYPE::_BLUR).selected);
    // "soft" is no number, so blur takes its base value of 0 but still counts as stored and
    // selected.
    EXPECT_EQ(0, item(*chain, LM_ADJUST_TYPE::_BLUR).value);
    // Contrast, saturation and blur make the three filters. Opacity is selected as well but acts
    // on the view, which is why the settings below have four entries.
    EXPECT_EQ((std::vector<std::optional<T>> { T::_ADJUST, T::_ADJUST, T::_ADJUST }), kinds());
    EXPECT_EQ(chain->imageSettingsDictionary(true).size(), 4u);

    auto web = LMPhotoEffectChain::create(&host, &textures.loader());
    web->restoreImageSettings(
        { { "imageSettings", { { "contrast", 1.2 }, { "temperature", 30 }, { "hue", -90 } } } }, false);
    // The reverse of writing for the web: 1.2 becomes 1.5 and -90 becomes 270. Reading and writing
    // have to stay inverse, or a design would drift each time it is saved and opened.
    EXPECT_NEAR(1.5, item(*web, LM_ADJUST_TYPE::_CONTRAST).value, 1e-6);
    EXPECT_NEAR(6500, item(*web, LM_ADJUST_TYPE::_TEMPERATURE).value, 1e-3);
    EXPECT_NEAR(270, item(*web, LM_ADJUST_TYPE::_HUE).value, 1e-6);

    // Malformed entries leave things as they were.
    auto untouched = LMPhotoEffectChain::create(&host, &textures.loader());
    // The settings are a text where an object belongs, and the effect's steps are a number. Both
    // are ignored, and no item may end up selected.
    untouched->restoreImageSettings(
        { { "imageSettings", "contrast" }, { "appliedEffect", { { "Effect", 3 } } } }, true);
    EXPECT_FALSE(untouched->appliedEffect);
    for (auto& candidate : untouched->mAdjustList)
        EXPECT_FALSE(candidate->selected);
}

// A stored design may hold any number; the chain runs what the panel's sliders can set. A blur of 1e9 took
// seconds a frame on a large photo.
TEST_F(LMPhotoEffectChainTest, StoredAdjustmentsAreHeldToTheSliderRange)
{
    struct Case {
        const char* name;
        LM_ADJUST_TYPE type;
        double stored;
        double expected;
    };
    // A number that a 32-bit float can hold is moved to the nearer end of the slider, so 1e9
    // becomes 20 for blur. A contrast of 1e300 does not fit a float and reads as the base value 1,
    // not as the top of the range.
    const Case cases[] = {
        { "a huge blur", LM_ADJUST_TYPE::_BLUR, 1e9, 20 },
        { "a negative blur", LM_ADJUST_TYPE::_BLUR, -1e9, 0 },
        { "a huge sharpen", LM_ADJUST_TYPE::_SHARPEN, 1e9, 4 },
        { "a huge soften", LM_ADJUST_TYPE::_SOFTEN, 1e9, 8 },
        { "a temperature far below", LM_ADJUST_TYPE::_TEMPERATURE, -1e9, 1000 },
        { "an opacity above one", LM_ADJUST_TYPE::_OPACITY, 1e9, 1 },
        { "past a float reads as the base value", LM_ADJUST_TYPE::_CONTRAST, 1e300, 1 },
        { "within the range stays", LM_ADJUST_TYPE::_BLUR, 7.5, 7.5 },
    };
    showPhoto();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto restored = LMPhotoEffectChain::create(&host, &textures.loader());
        restored->restoreImageSettings({ { "imageSettings", { { std::string(rawValue(c.type)), c.stored } } } }, true);
        // Holding a value to its range must not drop the adjustment; it stays selected at the
        // value it was moved to.
        EXPECT_TRUE(item(*restored, c.type).selected);
        EXPECT_EQ(c.expected, item(*restored, c.type).value);
    }
}

// A stored adjustment that is no number reads as the slider's start, never as 0 held to the range (an invisible,
// grey or flat photo that the next save would keep); the strength of an effect reads as full.
TEST_F(LMPhotoEffectChainTest, StoredValuesThatAreNoNumbersReadAsTheirStart)
{
    const std::pair<const char*, base::Json> values[] = {
        { "a word", "bright" },
        { "an empty text", "" },
        { "null", nullptr },
        { "a list", base::Json::array({ 0.5 }) },
        { "an object", { { "value", 0.5 } } },
        { "true", true },
        { "false", false },
        { "the text nan", "nan" },
        { "the text of infinity", "inf" },
        { "a text past a float", "1e999" },
    };
    showPhoto();
    // Both forms are tried because the web form is decoded on the way in. A bad value must end at
    // the slider's start, and not at whatever a decoded 0 would give.
    for (bool local : { true, false }) {
        for (const auto& [name, value] : values) {
            for (const auto& start : LMAdjustItem::defaultList()) {
                auto key = std::string(rawValue(*start->type));
                SCOPED_TRACE(std::string(name) + " for " + key + (local ? "" : " (web)"));
                // The host is shared by all rounds. Without the reset, an alpha of 1 left by an
                // earlier round would satisfy the opacity check below.
                host.photoViewAlpha.reset();
                auto restored = LMPhotoEffectChain::create(&host, &textures.loader());
                restored->restoreImageSettings({ { "imageSettings", { { key, value } } } }, local);
                auto& read = item(*restored, *start->type);
                EXPECT_TRUE(read.selected);
                EXPECT_EQ(start->baseValue, read.value);
                auto saved = restored->imageSettingsDictionary(local);
                // The next save writes the base value as a proper number, encoded for the web
                // where needed, so the unreadable value is not carried on into the document.
                EXPECT_NEAR(local ? start->baseValue : webEncodedAdjustValue(key, start->baseValue),
                    saved[key].get<double>(), 1e-9);
                if (*start->type == LM_ADJUST_TYPE::_OPACITY) {
                    // The view must be told the base opacity explicitly. Reading the bad value as
                    // 0 would make the photo invisible.
                    EXPECT_EQ(1, host.photoViewAlpha);
                }
            }
        }
    }
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(std::string("strength ") + name);
        auto stored = effect({ step("contrast", 1.3) });
        // The key is present here even when its value is null, unlike in the earlier test, where a
        // null meant leaving "zoom" out.
        stored["zoom"] = value;
        chain->restoreImageSettings({ { "appliedEffect", stored } }, true);
        EXPECT_EQ(1, chain->mEffectStrength);
        EXPECT_EQ(1, (*chain->appliedEffectRecord())["zoom"]);
    }
}

// Each step of an effect is a pass over the photo: a stored effect of more steps than the app's own ever have opens
// with the first ones, says so, and is kept as it shows.
TEST_F(LMPhotoEffectChainTest, AStoredEffectPastTheStepBoundOpensWithTheStepsThatFit)
{
    showPhoto();
    // The counts sit below the bound, exactly on it, one past it and far past it. The bound itself
    // must still fit without a notice.
    for (std::size_t count : { std::size_t(5), kMaxEffectSteps, kMaxEffectSteps + 1, std::size_t(1300) }) {
        SCOPED_TRACE(count);
        chain->restoreImageSettings(
            { { "appliedEffect", effect(std::vector<base::Json>(count, step("contrast", 1.01))) } }, true);
        auto kept = std::min(count, kMaxEffectSteps);
        EXPECT_EQ(kept, chain->effectList.size());
        EXPECT_EQ(kept, chain->mEffectFilters.size());
        // The record that will be saved is cut as well, so the stored effect and the picture on
        // screen agree from then on.
        EXPECT_EQ(kept, (*chain->appliedEffectRecord())["Effect"].size());
        if (count > kMaxEffectSteps) {
            ASSERT_TRUE(chain->readingNotice());
            EXPECT_EQ(effectStepsCutMessage(count), *chain->readingNotice());
            // The notice gives the number of steps that were stored, not the number kept, so the
            // user can tell how much was left out.
            EXPECT_NE(std::string::npos, chain->readingNotice()->find(std::to_string(count)));
        } else {
            EXPECT_FALSE(chain->readingNotice());
        }
    }
    // An effect applied from anywhere else is held to the same bound.
    chain->applyEffect(effect(std::vector<base::Json>(300, step("hue", 1))), false, 1);
    // This holds as long as the bound is no more than 300. If it is ever raised beyond that, the
    // count in the call above has to grow with it.
    EXPECT_EQ(kMaxEffectSteps, chain->mEffectFilters.size());
    EXPECT_EQ(kMaxEffectSteps, (*chain->appliedEffectRecord())["Effect"].size());
}

// The chain keeps its last step's picture and two working ones, at the display size and after an export at the
// photo's full size alike: one picture a step filled gigabytes.
TEST_F(LMPhotoEffectChainTest, AChainOfManyStepsHoldsAFewPictures)
{
    chain->setDisplayContainer({ 40, 30 }, 1);
    // The photo is four times the container in each direction, so a preview of 40 x 30 and an
    // export of 160 x 120 can be told apart by size alone.
    showPhoto(gradientImage(160, 120));
    item(*chain, LM_ADJUST_TYPE::_SHARPEN).selected = true;
    item(*chain, LM_ADJUST_TYPE::_SHARPEN).value = 1;
    for (std::size_t count : { std::size_t(1), std::size_t(3), kMaxEffectSteps }) {
        SCOPED_TRACE(count);
        chain->applyEffect(effect(std::vector<base::Json>(count, step("contrast", 1.01))), false, 1);
        // One more than the steps, because the selected sharpen adjustment adds its own record at
        // the end.
        ASSERT_EQ(count + 1, chain->mEffectFilters.size());
        // The limit is the same for one step as for the most allowed, so the working pictures must
        // be reused from step to step instead of growing with the chain.
        EXPECT_LE(LMEffectFilter::picturesHeld(chain->mEffectFilters), 3u);
        EXPECT_EQ((std::pair { 40, 30 }), output->receivedSizes.back());
        // Within the callback the output holds the full-size render, so this is the moment to read
        // it. The count is checked here, where each picture is largest, and again after the return
        // to the display size.
        chain->renderPhoto([&] {
            EXPECT_EQ((std::pair { 160, 120 }), output->receivedSizes.back());
            EXPECT_LE(LMEffectFilter::picturesHeld(chain->mEffectFilters), 3u);
            chain->refreshPhotoFilters();
        });
        EXPECT_LE(LMEffectFilter::picturesHeld(chain->mEffectFilters), 3u);
        EXPECT_EQ((std::pair { 40, 30 }), output->receivedSizes.back());
    }
}

TEST_F(LMPhotoEffectChainTest, ExportRendersTheFullResolutionPhotoThenPreviewsTheDisplayCopy)
{
    chain->setDisplayContainer({ 40, 30 }, 1);
    showPhoto(gradientImage(160, 120));
    chain->applyEffect(effect({ step("blend", "dust.png"), step("contrast", 1.1) }), false, 1);
    ASSERT_TRUE(textures.answer("dust.png", solidImage(4, 4, gfx::Color(1, 1, 1, 0.5))));
    ASSERT_EQ(2u, chain->mEffectFilters.size());
    // Cleared so that the count inside the callback covers the export's own render and not those
    // made while the effect was set up.
    output->receivedSizes.clear();

    bool drawn = false;
    chain->renderPhoto([&] {
        // Set before the checks, because a failed ASSERT leaves just this lambda. The flag then
        // still tells whether the callback was reached.
        drawn = true;
        ASSERT_EQ(1u, output->receivedSizes.size());
        EXPECT_EQ((std::pair { 160, 120 }), output->receivedSizes.back());
        // Asks for the preview again from inside the callback, as a caller does once it has drawn
        // the full-size picture.
        chain->refreshPhotoFilters();
    });
    EXPECT_TRUE(drawn);
    EXPECT_EQ((std::pair { 40, 30 }), output->receivedSizes.back());
    auto head = chain->mEffectFilters[0]->filter;
    auto sources = head->sources();
    // A blend takes the photo as its first input and the overlay as its second. Going to full size
    // and back must restore exactly these two: a leftover source would make three, and a swapped
    // order would blend the wrong way round.
    ASSERT_EQ(2u, sources.size());
    EXPECT_EQ(chain->mStillImageSource, sources[0].source.lock());
    EXPECT_EQ(chain->mEffectFilters[0]->overlayGPUPicture, sources[1].source.lock());

    chain->setImage(nullptr);
    bool drawnWithoutPhoto = false;
    chain->renderPhoto([&] { drawnWithoutPhoto = true; });
    // The callback comes even when there is no photo to render, so a caller waiting for it to draw
    // the rest of a design is not left hanging.
    EXPECT_TRUE(drawnWithoutPhoto);
}

// The same chain, now told that it belongs to a collage of three fake cells. The cells record what
// they are asked to do, so no real cell is rendered.
class LMPhotoEffectChainCollageTest : public LMPhotoEffectChainTest {
protected:
    LMPhotoEffectChainCollageTest()
    {
        collage.cellList.resize(3);
        chain->setCollageForTesting(&collage);
        chain->setShowsEffectBorder(false);
    }

    FakeCollage collage;
};

TEST_F(LMPhotoEffectChainCollageTest, EffectsGoToTheSelectedCell)
{
    auto applied = effect({ step("hue", 30) });
    // With no cell selected, the first cell stays untouched. The call still records its undo step
    // with the host.
    chain->applyEffect(applied, true, 0.4);
    EXPECT_TRUE(collage.cellList[0].applied.empty());
    EXPECT_EQ(1u, host.backups.size());

    collage.selected = &collage.cellList[1];
    chain->applyEffect(applied, true, 0.4);
    ASSERT_EQ(1u, collage.cellList[1].applied.size());
    EXPECT_EQ(applied, collage.cellList[1].applied[0].effect);
    // The cell is told not to record undo, although the chain was called with true. It also gets
    // the effect at full strength and not at the 0.4 of the call, and the chain keeps neither
    // effect nor strength for itself.
    EXPECT_FALSE(collage.cellList[1].applied[0].recordUndo);
    EXPECT_EQ(1, collage.cellList[1].applied[0].strength);
    EXPECT_FALSE(chain->appliedEffect);
    EXPECT_EQ(0, chain->mEffectStrength);

    // The strength slider reaches the cell and re-renders it.
    chain->setEffectStrength(0.3);
    EXPECT_EQ(0.3, collage.cellList[1].strength);
    EXPECT_EQ(1, collage.cellList[1].renders);

    chain->removeEffect();
    // Removing is passed on as one more apply, with no effect and a strength of 1, so the cell
    // clears itself the way it would for any other change.
    ASSERT_EQ(2u, collage.cellList[1].applied.size());
    EXPECT_FALSE(collage.cellList[1].applied[1].effect);
    EXPECT_EQ(1, collage.cellList[1].applied[1].strength);

    chain->restoreImageSettings(base::Json::object(), true);
    // Even settings with nothing in them make the selected cell build its filters once.
    EXPECT_EQ(1, collage.cellList[1].builds);
}

TEST_F(LMPhotoEffectChainCollageTest, ExportRendersEveryCellOnceThenTheCanvas)
{
    int draws = 0;
    chain->renderPhoto([&] { ++draws; });
    // The canvas is drawn once for the whole export and not once for each cell.
    EXPECT_EQ(1, draws);
    for (auto& cell : collage.cellList)
        EXPECT_EQ(1, cell.renders);
    // The collage's counter is back at 0 when the render is over, so a later export starts from a
    // clean count.
    EXPECT_EQ(0, collage.counter);

    // A collage without cells still completes its render.
    FakeCollage empty;
    chain->setCollageForTesting(&empty);
    chain->renderPhoto([&] { ++draws; });
    // There is no cell whose completion could trigger the drawing, so an empty collage has to go
    // to it directly. The count is 2 because it carries on from the first render.
    EXPECT_EQ(2, draws);
}

} // namespace
