#include <gtest/gtest.h>

#include <set>

#include "photoedit/LMEffectFilter.h"
#include "photoedit/LMEffectTextureLoader.h"
#include "photoedit/LMPhotoEffectChain.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "shell/AppData.h"
#include "tests/photoedit/PhotoEffectTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

// The bundle's effects catalogue as the app reads it, with its pictures loaded from the bundle.
class EffectsCatalogueTest : public testing::Test {
protected:
    EffectsCatalogueTest()
    {
        setenv("VANTOR_BUNDLE", bundle.c_str(), 1);
        shell::AppData::Environment environment;
        environment.bundlePath = bundle;
        environment.credentials = &credentials;
        environment.remoteConfig = &remoteConfig;
        environment.exchangeLegacyToken = [](const std::string&) {};
        appData = std::make_unique<shell::AppData>(std::move(environment));
    }

    std::vector<base::Json> effects()
    {
        std::vector<base::Json> list;
        auto& catalogue = (*appData->assetsJsonObj)["Effects"];
        for (auto& category : catalogue["items"]) {
            for (auto& effect : category["items"])
                list.push_back(effect);
        }
        return list;
    }

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    testing_support::TempHome home;
    std::filesystem::path bundle = testing_support::bundlePath();
    cloud::Credentials credentials { home.path() / "credentials.json" };
    cloud::RemoteConfig remoteConfig { { bundle / "remote-config-defaults.json", home.path() / "remote-config.json" } };
    std::unique_ptr<shell::AppData> appData;
};

TEST_F(EffectsCatalogueTest, RecipesUseTheWholeVocabularyAndOnlyIt)
{
    ASSERT_TRUE(appData->assetsJsonObj);
    auto& catalogue = (*appData->assetsJsonObj)["Effects"];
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
            EXPECT_TRUE(names.insert(name).second) << "named twice";
            ASSERT_TRUE(base::isArrayOfObjects(effect["Effect"]));
            EXPECT_FALSE(effect["Effect"].empty());
            for (auto& step : effect["Effect"]) {
                auto filter = step["filter"].get<std::string>();
                EXPECT_TRUE(LMEffectFilter::isEffectStepName(filter) || filter == "border") << filter;
                used.insert(filter);
            }
        }
    }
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
    auto base = LMEffectTextureLoader::catalogueEffectsURL(*appData->assetsJsonObj);
    ASSERT_TRUE(base);
    EXPECT_EQ(base::Url::fileUrl(bundle / "content" / "effects", true), *base);
    LMEffectTextureLoader::Configuration configuration;
    configuration.baseURL = [base] { return base; };
    LMEffectTextureLoader loader(std::move(configuration));
    photoedit::testing::RecordingHost host;
    auto output = std::make_shared<photoedit::testing::CapturingView>();

    for (auto& effect : effects()) {
        SCOPED_TRACE(effect["Name"].get<std::string>());
        auto chain = LMPhotoEffectChain::create(&host, &loader);
        chain->setOutputView(output);
        chain->setDisplayContainer({ 24, 16 }, 1);
        chain->setImage(photoedit::testing::gradientImage(24, 16));
        chain->setupPhotoSource();
        host.borderImage = nullptr;
        chain->applyEffect(effect, false, 1);
        ASSERT_TRUE(loop.runUntil([&] { return chain->pendingPictures().empty(); }));
        size_t filterSteps = 0;
        bool hasBorder = false;
        for (auto& step : effect["Effect"]) {
            if (step["filter"] == "border")
                hasBorder = true;
            else
                ++filterSteps;
        }
        EXPECT_EQ(filterSteps, chain->mEffectFilters.size());
        EXPECT_EQ(hasBorder, host.borderImage != nullptr);
        for (auto& record : chain->mEffectFilters) {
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
