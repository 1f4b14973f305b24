/*
 * Reads the effects catalogue of the bundle and checks its recipes, the chains built from them and
 * the thumbnails that go with them. The fixture flattens the categories into one list of effects.
 * For each effect a new chain gets its output view, display size, image and photo source, in that
 * order, before the effect is applied; the test then runs the loop until no picture is pending.
 * The thumbnail test also serves as the tool that draws the thumbnails when an environment
 * variable names a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "photoedit/EffectRecord.h"
#include "photoedit/LMEffectFilter.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/AppData.h"
#include "tests/photoedit/PhotoEffectTestSupport.h"
#include "tests/shell/BundleAppTest.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace {

// The main loop, and the bundle named where the app looks for it before the app's data reads it.
struct MainLoopOverTheBundle : testing_support::ManualMainLoop {
    // This struct is the first base of the fixture below, so its constructor runs before that of
    // `BundleAppTest`, and the variable is set by the time the app's data is read. Swapping the
    // bases would break this.
    MainLoopOverTheBundle() { setenv("VANTOR_BUNDLE", testing_support::bundlePath().c_str(), 1); }
};

// The bundle's effects catalogue as the app reads it, with its pictures loaded from the bundle.
class EffectsCatalogueTest : protected MainLoopOverTheBundle, public shell_testing::BundleAppTest {
protected:
    std::vector<base::Json> effects()
    {
        // Returns copies in catalogue order and drops the category each effect came from. The
        // catalogue is used without a check, so it must have loaded.
        std::vector<base::Json> list;
        auto& catalogue = (*appData->assetsJsonObj())["Effects"];
        for (auto& category : catalogue["items"]) {
            for (auto& effect : category["items"])
                list.push_back(effect);
        }
        return list;
    }

    // Loads the pictures of the effects' steps from under the base, as the app does.
    static std::unique_ptr<LMEffectTextureLoader> loaderFrom(std::optional<base::Url> base)
    {
        LMEffectTextureLoader::Configuration configuration;
        configuration.source = std::make_shared<photoedit::testing::FixedBaseTextures>(base);
        return std::make_unique<LMEffectTextureLoader>(std::move(configuration));
    }

    // Chains hold a plain pointer to this host. They are created inside the test bodies, so they
    // are gone before the fixture is.
    photoedit::testing::RecordingHost host;
    std::shared_ptr<photoedit::testing::CapturingView> output = std::make_shared<photoedit::testing::CapturingView>();
};

// Checks both directions: no recipe may use a step that is not known, and each step name listed at
// the end must be used by some recipe.
TEST_F(EffectsCatalogueTest, RecipesUseTheWholeVocabularyAndOnlyIt)
{
    ASSERT_TRUE(appData->assetsJsonObj());
    auto& catalogue = (*appData->assetsJsonObj())["Effects"];
    ASSERT_TRUE(catalogue["Path"].is_string());
    ASSERT_TRUE(base::isArrayOfObjects(catalogue["items"]));
    std::set<std::string> used;
    std::set<std::string> names;
    for (auto& category : catalogue["items"]) {
        ASSERT_TRUE(category["Name"].is_string());
        ASSERT_TRUE(base::isArrayOfObjects(category["items"]));
        for (auto& effect : category["items"]) {
            auto name = effect["Name"].get<std::string>();
            SCOPED_TRACE(name);
            // `insert` reports false for a name already seen. Names also give the thumbnails their
            // file names, so two equal names would share one picture.
            EXPECT_TRUE(names.insert(name).second) << "named twice";
            ASSERT_TRUE(base::isArrayOfObjects(effect["Effect"]));
            EXPECT_FALSE(effect["Effect"].empty());
            EXPECT_LE(effect["Effect"].size(), kMaxEffectSteps) << "runs whole";
            for (auto& step : effect["Effect"]) {
                auto filter = step["filter"].get<std::string>();
                // "border" is accepted on its own because it is not run as a filter: its picture
                // goes to the host, as the next test shows.
                EXPECT_TRUE(LMEffectFilter::isEffectStepNameForTesting(filter) || filter == "border") << filter;
                used.insert(filter);
            }
        }
    }
    // This list is kept by hand. A step newly used in the catalogue passes the loop above without
    // being added here, but is then not guarded against dropping out of use.
    for (auto* name : { "brightness", "contrast", "saturation", "hue", "grayscale", "rgb", "sepia", "posterize", "toon",
             "monochrome", "vignette", "exposure", "blend", "alphaBlend", "overlayBlend", "darkenBlend", "lightenBlend",
             "screenBlend", "multiplyBlend", "colorDodgeBlend", "hardLightBlend", "border" })
        EXPECT_TRUE(used.count(name)) << name << " is used by no effect";
    // The screen hides the strength of these two by name.
    EXPECT_TRUE(names.count("Sepia"));
    EXPECT_TRUE(names.count("Black & White"));
}

// Offline, every effect builds all its steps from the bundle: each picture loads and fits the limits.
TEST_F(EffectsCatalogueTest, EveryEffectBuildsCompletelyFromTheBundle)
{
    auto base = LMEffectTextureLoader::catalogueEffectsURL(*appData->assetsJsonObj());
    ASSERT_TRUE(base);
    EXPECT_EQ(base::Url::fileUrl(bundle / "content" / "effects", true), *base);
    auto loader = loaderFrom(base);

    for (auto& effect : effects()) {
        SCOPED_TRACE(effect["Name"].get<std::string>());
        auto chain = LMPhotoEffectChain::create(&host, loader.get());
        chain->setOutputView(output);
        chain->setDisplayContainer({ 24, 16 }, 1);
        chain->setImage(photoedit::testing::gradientImage(24, 16));
        chain->setupPhotoSource();
        // The host is shared by all the effects, so a border left by the previous one would make
        // an effect without a border fail below.
        host.borderImage = nullptr;
        chain->applyEffect(effect, false, 1);
        // Pictures arrive through the loop, and the counts below hold once none is pending. A
        // picture that stays pending fails here and not in a later check.
        ASSERT_TRUE(loop.runUntil([&] { return chain->pendingPicturesForTesting().empty(); }));
        size_t filterSteps = 0;
        bool hasBorder = false;
        for (auto& step : effect["Effect"]) {
            if (step["filter"] == "border")
                hasBorder = true;
            else
                ++filterSteps;
        }
        // A recipe of two filters and a border, for example, must give two records in the chain
        // and a border picture in the host. A step that was dropped would show up as a smaller
        // count.
        EXPECT_EQ(filterSteps, chain->mEffectFilters.size());
        EXPECT_EQ(hasBorder, host.borderImage != nullptr);
        for (auto& record : chain->mEffectFilters) {
            // Steps without a picture of their own have no overlay and are skipped. Where there is
            // one, its width must be within the limit and it must have reached the GPU.
            if (record->overlayImage) {
                EXPECT_LE(record->overlayImage->pixelWidth(), LMEffectTextureLoader::kMaximumTextureDimension);
                EXPECT_TRUE(record->overlayGPUPicture);
            }
        }
        ASSERT_TRUE(output->lastImage());
        EXPECT_EQ(24, output->lastImage()->pixelWidth());
    }
}

} // namespace

namespace {

// Side in pixels of the scene and of the thumbnails made from it.
constexpr int kThumbnailSide = 160;

// The picture every effect thumbnail starts from: a sky, a sun, two hills and a lake, drawn here.
Ref<gfx::Image> thumbnailScene()
{
    std::vector<std::uint8_t> pixels(std::size_t(kThumbnailSide) * kThumbnailSide * 4);
    // A parabola: full height at the centre, three quarters of it at half the width, and zero at
    // the width. The maximum with 0 keeps the ground level further out instead of letting it sink.
    auto hill = [](double x, double centre, double width, double height) {
        double d = (x - centre) / width;
        return height * std::max(0.0, 1 - d * d);
    };
    // Each pixel starts as sky and is then overwritten by the sun, the ground and the lake, in
    // that order, so later shapes hide earlier ones. `u` and `v` run from 0 to just under 1, with
    // `v` growing downwards.
    for (int y = 0; y < kThumbnailSide; ++y) {
        for (int x = 0; x < kThumbnailSide; ++x) {
            double u = double(x) / kThumbnailSide, v = double(y) / kThumbnailSide;
            double r = 0.35 + 0.5 * v, g = 0.55 + 0.3 * v, b = 0.95 - 0.2 * v;
            double sun = std::hypot(u - 0.7, v - 0.28);
            if (sun < 0.11) {
                r = 1.0, g = 0.85, b = 0.35;
            } else if (sun < 0.2) {
                // Blends the glow into the sky: `t` is 0 at the sun's edge and 1 at distance 0.2,
                // so at 0.155 the colour is half glow and half sky.
                double t = (sun - 0.11) / 0.09;
                r = r * t + 1.0 * (1 - t), g = g * t + 0.8 * (1 - t), b = b * t + 0.5 * (1 - t);
            }
            // A higher hill means a smaller `v`, so its height is subtracted. At u = 0.25 the
            // first hill gives 0.2 and the second 0, which puts the ground line at 0.42.
            double ground = 0.62 - std::max(hill(u, 0.25, 0.45, 0.2), hill(u, 0.8, 0.35, 0.12));
            if (v > ground) {
                double shade = (v - ground) * 2;
                r = 0.25 + 0.2 * shade, g = 0.55 - 0.15 * shade, b = 0.2;
            }
            // The lake takes rows 129 to 159, whatever was drawn there before.
            if (v > 0.8) {
                double ripple = 0.05 * std::sin(u * 60 + v * 20);
                r = 0.15 + ripple, g = 0.4 + ripple, b = 0.65 + ripple;
            }
            auto* p = &pixels[(std::size_t(y) * kThumbnailSide + x) * 4];
            // Clamping comes before the conversion, because a value outside the byte's range would
            // not convert properly. The fraction is cut off: 0.65 becomes 165.
            p[0] = std::uint8_t(std::clamp(r, 0.0, 1.0) * 255);
            p[1] = std::uint8_t(std::clamp(g, 0.0, 1.0) * 255);
            p[2] = std::uint8_t(std::clamp(b, 0.0, 1.0) * 255);
            p[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(
        pixels.data(), { kThumbnailSide, kThumbnailSide }, std::size_t(kThumbnailSide) * 4, gfx::AlphaFormat::Straight)
        .value();
}

std::string thumbnailKey(const std::string& name)
{
    std::string key;
    for (char c : name) {
        // Drops spaces and ampersands and lowers the rest, so "Black & White" becomes "blackwhite"
        // and its file "filter-blackwhite.jpg". The cast is needed because `tolower` is not
        // defined for negative characters.
        if (c != '&' && c != ' ')
            key += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// The mean difference of the colour channels over every pixel.
double meanDifference(const gfx::Image& a, const gfx::Image& b)
{
    // Walks over the size of `a`, so `b` must be at least as large. The result is in colour
    // levels: if each channel is off by 4, it is 4. Alpha is left out.
    double sum = 0;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    return sum / (3.0 * a.pixelWidth() * a.pixelHeight());
}

} // namespace

// The effect thumbnails of the panels are the bundle's "filter-normal" picture through each effect at full
// strength. With VANTOR_WRITE_EFFECT_THUMBNAILS set to a folder (scripts/make-effect-thumbnails) the pictures
// are drawn and written there instead of compared.
TEST_F(EffectsCatalogueTest, ThumbnailsAreTheBundlePictureThroughEachEffect)
{
    const char* writeTo = std::getenv("VANTOR_WRITE_EFFECT_THUMBNAILS");
    auto folder = writeTo ? std::filesystem::path(writeTo) : bundle / "images";
    if (writeTo) {
        // The scene is written as a JPEG and read back below, so the written thumbnails start from
        // the same lossy picture that a later comparison will read.
        auto bytes = gfx::encodeJpeg(*thumbnailScene(), 0.95).value();
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before it is decoded.
        std::ofstream(folder / "filter-normal.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    auto source = gfx::decodeImageFile(folder / "filter-normal.jpg");
    ASSERT_TRUE(source.hasValue()) << "no filter-normal.jpg";

    auto base = LMEffectTextureLoader::catalogueEffectsURL(*appData->assetsJsonObj());
    auto loader = loaderFrom(base);
    for (auto& effect : effects()) {
        auto name = effect["Name"].get<std::string>();
        SCOPED_TRACE(name);
        auto chain = LMPhotoEffectChain::create(&host, loader.get());
        chain->setOutputView(output);
        // The container has the side of the scene at scale 1, so the result comes out at the size
        // of the thumbnail files.
        chain->setDisplayContainer({ kThumbnailSide, kThumbnailSide }, 1);
        chain->setImage(source.value());
        chain->setupPhotoSource();
        chain->applyEffect(effect, false, 1);
        ASSERT_TRUE(loop.runUntil([&] { return chain->pendingPicturesForTesting().empty(); }));
        // Drawn again now that the step pictures are there, so the image taken next is the
        // finished effect.
        chain->renderEffects();
        auto rendered = output->lastImage();
        ASSERT_TRUE(rendered);
        auto file = folder / ("filter-" + thumbnailKey(name) + ".jpg");
        if (writeTo) {
            auto bytes = gfx::encodeJpeg(*rendered, 0.95).value();
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // When writing there is nothing to compare with, so the checks below are skipped.
            continue;
        }
        auto shipped = gfx::decodeImageFile(file);
        ASSERT_TRUE(shipped.hasValue()) << file;
        // The widths are compared first, because the difference reads both pictures at the same
        // positions.
        ASSERT_EQ(shipped.value()->pixelWidth(), rendered->pixelWidth());
        // An average of 4 levels out of 255 allows for JPEG loss; an exact match cannot be
        // expected, as the thumbnail was encoded after drawing.
        EXPECT_LE(meanDifference(*shipped.value(), *rendered), 4) << "a JPEG of this effect's picture";
    }
}
