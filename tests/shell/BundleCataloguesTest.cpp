#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/text/FontRegistry.h"
#include "shell/AppData.h"
#include "tests/support/TempHome.h"

namespace {

using shell::AppData;

// The app bundle as the build lays it out, with the catalogues the app ships.
class BundleCataloguesTest : public testing::Test {
protected:
    BundleCataloguesTest()
    {
        AppData::Environment environment;
        environment.bundlePath = bundle;
        environment.credentials = &credentials;
        environment.remoteConfig = &remoteConfig;
        environment.exchangeLegacyToken = [](const std::string&) {};
        appData = std::make_unique<AppData>(std::move(environment));
    }

    // The local file a catalogue address names.
    std::filesystem::path contentFile(const base::Json& catalogue, const std::string& folder, const std::string& name)
    {
        auto base = base::Url::parse(catalogue["CDNPath"].get<std::string>());
        EXPECT_TRUE(base && base->isFileUrl());
        if (!base)
            return {};
        return std::filesystem::path(base->path()) / folder / name;
    }

    // Numbered pictures are named prefix + number (from 1, padded to "PathDigits") + "." + extension.
    void expectNumberedFiles(const base::Json& catalogue, const std::string& folder, const base::Json& section)
    {
        auto count = base::intOr(section, "ItemCount");
        EXPECT_GT(count, 0);
        auto digits = base::intOr(section, "PathDigits");
        for (int number = 1; number <= count; ++number) {
            auto numberText = base::formatted(base::formatted("%%0%dd", static_cast<int>(digits)).c_str(), number);
            auto name = base::stringOr(section, "PathPrefix") + numberText + "." + base::stringOr(section, "PathExt");
            auto file = contentFile(catalogue, folder, name);
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
    }

    testing_support::TempHome home;
    std::filesystem::path bundle = testing_support::bundlePath();
    cloud::Credentials credentials { home.path() / "credentials.json" };
    cloud::RemoteConfig remoteConfig { { bundle / "remote-config-defaults.json", home.path() / "remote-config.json" } };
    std::unique_ptr<AppData> appData;
};

TEST_F(BundleCataloguesTest, AssetCatalogueContentIsInTheBundle)
{
    ASSERT_TRUE(appData->assetsJsonObj);
    auto& assets = *appData->assetsJsonObj;
    EXPECT_EQ(base::Url::fileUrl(bundle / "content", true).absoluteString(), assets["CDNPath"]);

    auto& stickers = assets["StickersSVG"];
    ASSERT_TRUE(base::isArrayOfObjects(stickers["Categories"]));
    for (auto& category : stickers["Categories"]) {
        SCOPED_TRACE(category["Name"].get<std::string>());
        auto folder = stickers["Path"].get<std::string>() + "/" + category["Path"].get<std::string>();
        expectNumberedFiles(assets, folder, category);
        EXPECT_TRUE(std::filesystem::is_regular_file(
            contentFile(assets, stickers["Path"], category["Thumb"].get<std::string>())));
        auto first = base::readFile(contentFile(assets, folder, "sticker_1.svg"));
        ASSERT_TRUE(first.hasValue());
        EXPECT_TRUE(gfx::SvgDocument::parse(std::string_view(first.value())).hasValue());
    }

    auto& designs = assets["DesignTemplates"];
    ASSERT_TRUE(base::isArrayOfObjects(designs["items"]));
    for (auto& item : designs["items"]) {
        EXPECT_GT(item["Width"].get<double>(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(contentFile(assets, designs["Path"], item["Thumb"])));
    }
    expectNumberedFiles(assets, assets["Memes"]["Path"], assets["Memes"]);
}

TEST_F(BundleCataloguesTest, FeaturedGifsAreInTheBundle)
{
    auto gifs = appData->featuredGifList();
    ASSERT_EQ(99u, gifs.size());
    for (auto& gif : gifs) {
        auto url = base::Url::parse(gif.url);
        ASSERT_TRUE(url && url->isFileUrl()) << gif.url;
        auto image = gfx::decodeImageFile(url->path());
        EXPECT_TRUE(image.hasValue()) << gif.url;
    }
}

TEST_F(BundleCataloguesTest, StartScreenContentIsInTheBundle)
{
    auto& featured = appData->featuredAssetsJSON;
    for (auto* section : { "StockImages", "MemeImages" }) {
        SCOPED_TRACE(section);
        expectNumberedFiles(featured, featured[section]["Path"], featured[section]);
        auto first = contentFile(featured, featured[section]["Path"],
            base::stringOr(featured[section], "PathPrefix") + "1." + base::stringOr(featured[section], "PathExt"));
        EXPECT_TRUE(gfx::decodeImageFile(first).hasValue());
    }
    ASSERT_TRUE(base::isArrayOfObjects(featured["DesignTemplates"]["items"]));
}

// Every font the picker offers draws with a real face: installed, registered from the bundle, or reached
// through the alias table for names this platform lacks.
TEST_F(BundleCataloguesTest, EveryCatalogueFontResolves)
{
    // AppData registered the bundle's fonts; a build without the web fonts resolves only the system ones.
    bool hasBundleFonts = text::FontRegistry::the().faceNamed("Bangers-Regular") != nullptr;

    ASSERT_GT(appData->fontCategories.size(), 2u);
    EXPECT_EQ("Favorites", appData->fontCategories.front()["Name"]);
    EXPECT_EQ("Installed Fonts", appData->fontCategories.back()["Name"]);
    for (size_t index = 1; index + 1 < appData->fontCategories.size(); ++index) {
        auto& group = appData->fontCategories[index];
        for (auto& item : group["items"]) {
            auto fontName = item["FontName"].get<std::string>();
            SCOPED_TRACE(fontName);
            auto face = text::FontRegistry::the().faceNamed(fontName);
            if (!face && !hasBundleFonts)
                continue;
            EXPECT_TRUE(face);
        }
    }
    EXPECT_EQ("LiberationSans", text::FontRegistry::the().faceNamed(*appData->fontName("Arial"))->postScriptName());
}

TEST_F(BundleCataloguesTest, HomeToolIconsAreDrawings)
{
    for (auto* name : { "home_tool_magic_ai", "home_tool_edit_photo", "home_tool_background_eraser",
             "home_tool_blank_canvas", "home_tool_collage_maker", "home_tool_jestora", "home_tool_facette",
             "home_tool_appglyphor", "home_tool_foliant", "home_tool_decalio" }) {
        SCOPED_TRACE(name);
        auto bytes = base::readFile(bundle / "images" / (std::string(name) + ".svg"));
        ASSERT_TRUE(bytes.hasValue());
        EXPECT_TRUE(gfx::SvgDocument::parse(std::string_view(bytes.value())).hasValue());
    }
}

} // namespace
