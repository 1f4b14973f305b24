/*
 * Checks that what the shipped catalogues promise is really in the bundle: pictures, stickers,
 * GIFs, fonts, icons and licence entries. The fixture supplies an AppData loaded from the bundle,
 * and its helpers turn a catalogue entry into a file path, then test that the file exists, parses
 * or draws. Counts are compared with the catalogue's own numbers. Some checks are relaxed when the
 * bundle was built without the npm content or the web fonts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/text/FontRegistry.h"
#include "shell/AppData.h"
#include "tests/shell/BundleAppTest.h"

namespace {

using shell::AppData;

// The app bundle as the build lays it out, with the catalogues the app ships.
class BundleCataloguesTest : public shell_testing::BundleAppTest {
protected:
    // The local file a catalogue address names.
    std::filesystem::path contentFile(const base::Json& catalogue, const std::string& folder, const std::string& name)
    {
        auto base = base::Url::parse(catalogue["CDNPath"].get<std::string>());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used here. A
        // bad address gives an empty path, which then fails the caller's file check as well.
        EXPECT_TRUE(base && base->isFileUrl());
        if (!base)
            return {};
        // An empty name leaves the folder itself, which the sticker check uses to list a
        // directory.
        return std::filesystem::path(base->path()) / folder / name;
    }

    // Numbered pictures are named prefix + number (from 1, padded to "PathDigits") + "." + extension.
    void expectNumberedFiles(const base::Json& catalogue, const std::string& folder, const base::Json& section)
    {
        auto count = base::intOr(section, "ItemCount");
        // Without this a missing or zero count would skip the loop and pass with nothing checked.
        EXPECT_GT(count, 0);
        auto digits = base::intOr(section, "PathDigits");
        for (int number = 1; number <= count; ++number) {
            // Formats twice: with 3 digits the inner call makes "%03d", and the outer one turns 7
            // into "007". With 0 digits the format is "%00d", which leaves 7 as "7".
            auto numberText = base::formatted(base::formatted("%%0%dd", static_cast<int>(digits)).c_str(), number);
            auto name = base::stringOr(section, "PathPrefix") + numberText + "." + base::stringOr(section, "PathExt");
            auto file = contentFile(catalogue, folder, name);
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
    }

    // Walks the sticker categories, packs with sub-categories included, and checks every leaf: its numbered
    // stickers and thumbnails are there and draw, its folder holds no more of them than it counts, and each
    // sticker named in "Items" carries tags. Returns the leaves' stickers with their tags.
    std::vector<std::pair<std::string, std::vector<std::string>>> expectStickerCategories(
        const base::Json& assets, const base::Json& categories)
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> tagged;
        auto root = base::stringOr(assets["StickersSVG"], "Path");
        EXPECT_TRUE(base::isArrayOfObjects(categories));
        for (auto& category : categories) {
            SCOPED_TRACE(base::stringOr(category, "Name"));
            EXPECT_FALSE(base::stringOr(category, "Name").empty());
            expectSvg(contentFile(assets, root, base::stringOr(category, "Thumb")));
            // A pack is checked for its own name and thumbnail, then its children take over, and
            // it is not treated as a folder of stickers. A child's folder is the sticker root plus
            // the child's own "Path", without the pack's.
            if (auto* children = base::member(category, "Categories")) {
                auto below = expectStickerCategories(assets, *children);
                tagged.insert(tagged.end(), below.begin(), below.end());
                continue;
            }
            auto folder = root + "/" + base::stringOr(category, "Path");
            expectNumberedFiles(assets, folder, category);
            auto count = base::intOr(category, "ItemCount");
            auto prefix = base::stringOr(category, "PathPrefix");
            for (int number = 1; number <= count; ++number) {
                // These names are built without padding and with a fixed ".svg", while
                // expectNumberedFiles follows the catalogue. A leaf category must therefore use
                // "svg" as its extension and a digit count that adds no zeros.
                expectDrawing(contentFile(assets, folder, prefix + std::to_string(number) + ".svg"));
                expectSvg(contentFile(assets, folder,
                    base::stringOr(category, "ThumbnailPrefix") + std::to_string(number) + "."
                        + base::stringOr(category, "ThumbnailExt")));
            }
            int files = 0;
            // Adds one for each regular file whose name starts with the sticker prefix. Since the
            // numbered files are known to exist, an equal count means there are no extra ones.
            // Thumbnails lie in the same folder, so a separate thumbnail file must not start with
            // that prefix.
            for (auto& entry : std::filesystem::directory_iterator(contentFile(assets, folder, "")))
                files += entry.is_regular_file() && entry.path().filename().string().starts_with(prefix);
            EXPECT_EQ(count, files);

            // "Items" is optional. A category without it has had its files checked but adds
            // nothing to the tagged list.
            auto* items = base::member(category, "Items");
            if (!items)
                continue;
            EXPECT_EQ(static_cast<size_t>(count), items->size());
            for (auto& item : *items) {
                std::vector<std::string> tags;
                // Missing or malformed tags leave the list empty, so they are reported below under
                // the sticker's name instead of raising an exception here.
                if (base::isArrayOfStrings(item["Tags"]))
                    tags = item["Tags"].get<std::vector<std::string>>();
                EXPECT_FALSE(base::stringOr(item, "Name").empty());
                EXPECT_FALSE(tags.empty()) << base::stringOr(item, "Name");
                // The tags are moved away, so the check for an empty list has to come before this.
                tagged.emplace_back(base::stringOr(item, "Name"), std::move(tags));
            }
        }
        return tagged;
    }

    // Returns nothing so that ASSERT can be used. A failed ASSERT leaves only this helper, and the
    // caller goes on to the next file.
    static void expectSvg(const std::filesystem::path& file)
    {
        auto bytes = base::readFile(file);
        ASSERT_TRUE(bytes.hasValue()) << file;
        EXPECT_TRUE(gfx::SvgDocument::parse(std::string_view(bytes.value())).hasValue()) << file;
    }

    // The SVG at `file` draws something at icon size.
    static void expectDrawing(const std::filesystem::path& file)
    {
        auto bytes = base::readFile(file);
        ASSERT_TRUE(bytes.hasValue()) << file;
        auto image
            = gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(bytes.value().data()), bytes.value().size()),
                { 48, 48 }, 48 * 48);
        ASSERT_TRUE(image.hasValue()) << file;
        // A picture fails only if all its pixels are the same and that pixel is fully transparent.
        // One solid colour still counts as a drawing.
        auto uniform = image.value()->uniformPixel();
        EXPECT_FALSE(uniform && uniform->a == 0) << file << " draws nothing";
    }

    // The content scripts/install-npm-assets builds from npm packages is in the bundle; without npm the
    // bundle keeps the checked-in placeholders.
    bool hasNpmContent() const { return std::filesystem::is_regular_file(bundle / "licenses" / "openmoji.txt"); }
};

TEST_F(BundleCataloguesTest, AssetCatalogueContentIsInTheBundle)
{
    ASSERT_TRUE(appData->assetsJsonObj());
    auto& assets = *appData->assetsJsonObj();
    // The catalogue's base address must be the bundle's content folder, since contentFile resolves
    // each picture from it.
    EXPECT_EQ(base::Url::fileUrl(bundle / "content", true).absoluteString(), assets["CDNPath"]);

    auto& designs = assets["DesignTemplates"];
    ASSERT_TRUE(base::isArrayOfObjects(designs["items"]));
    for (auto& item : designs["items"]) {
        EXPECT_GT(item["Width"].get<double>(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(contentFile(assets, designs["Path"], item["Thumb"])));
    }
    expectNumberedFiles(assets, assets["Memes"]["Path"], assets["Memes"]);
}

TEST_F(BundleCataloguesTest, StickerCatalogueContentIsInTheBundle)
{
    ASSERT_TRUE(appData->assetsJsonObj());
    auto& assets = *appData->assetsJsonObj();
    auto tagged = expectStickerCategories(assets, assets["StickersSVG"]["Categories"]);
    // Placeholders have passed the checks for files and tags by now. The sticker total and the
    // searches below hold only for the npm content.
    if (!hasNpmContent())
        return;

    EXPECT_GE(tagged.size(), 500u);
    // A search by tag finds stickers for the words people type.
    struct Search {
        const char* word;
        long atLeast;
    };
    for (auto [word, atLeast] : { Search { "cat", 5 }, Search { "heart", 20 }, Search { "party", 3 },
             Search { "pizza", 1 }, Search { "thumbs up", 1 } }) {
        // Counts stickers, not tags, and a tag must equal the word in full: "thumbs up" has to be
        // one tag, and "cats" would not count for "cat".
        auto found = std::count_if(tagged.begin(), tagged.end(), [&](auto& sticker) {
            return std::find(sticker.second.begin(), sticker.second.end(), word) != sticker.second.end();
        });
        EXPECT_GE(found, atLeast) << word;
    }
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
        // A placeholder only has to decode. Motion, looping and the smaller copy are required of
        // the npm GIFs.
        if (!hasNpmContent())
            continue;
        // Animated stickers: looping for ever, several frames, the corners see through in every frame.
        auto bytes = base::readFile(url->path());
        ASSERT_TRUE(bytes.hasValue());
        auto reader = gfx::GifReader::create(
            std::span(reinterpret_cast<const uint8_t*>(bytes.value().data()), bytes.value().size()));
        ASSERT_TRUE(reader.hasValue()) << gif.url;
        // In a GIF a loop count of 0 means without end. The optional keeps that apart from a file
        // that states no count at all, which would play once.
        EXPECT_EQ(std::optional(0), reader.value()->loopCount()) << gif.url;
        ASSERT_GE(reader.value()->frameCount(), 8u) << gif.url;
        // Rows play a smaller copy of the same motion.
        ASSERT_TRUE(gif.thumbnailUrl) << gif.url;
        auto copy = base::readFile(base::Url::parse(*gif.thumbnailUrl)->path());
        ASSERT_TRUE(copy.hasValue()) << *gif.thumbnailUrl;
        auto small = gfx::GifReader::create(
            std::span(reinterpret_cast<const uint8_t*>(copy.value().data()), copy.value().size()));
        ASSERT_TRUE(small.hasValue()) << *gif.thumbnailUrl;
        // An equal number of frames and a narrower canvas are what is taken as proof of a smaller
        // copy.
        EXPECT_EQ(reader.value()->frameCount(), small.value()->frameCount()) << *gif.thumbnailUrl;
        EXPECT_LT(small.value()->canvasSize().width, reader.value()->canvasSize().width) << *gif.thumbnailUrl;
        // Samples every third frame to save time, so 0, 3 and 6 of eight, and looks at both ends
        // of the last pixel row.
        for (size_t index = 0; index < reader.value()->frameCount(); index += 3) {
            auto frame = reader.value()->frameAt(index);
            ASSERT_TRUE(frame.hasValue());
            auto size = frame.value()->pixelSize();
            EXPECT_EQ(0, frame.value()->pixelAt(0, size.height - 1).a) << gif.url << " frame " << index;
            EXPECT_EQ(0, frame.value()->pixelAt(size.width - 1, size.height - 1).a) << gif.url;
        }
    }
}

// Every picture of the bundle's images folder draws something, the icons built from the npm icon set
// included.
TEST_F(BundleCataloguesTest, InterfaceIconsDraw)
{
    int icons = 0;
    for (auto& entry : std::filesystem::directory_iterator(bundle / "images")) {
        // Only SVG files directly in the folder are drawn. Other formats and subfolders are passed
        // over.
        if (entry.path().extension() != ".svg")
            continue;
        expectDrawing(entry.path());
        ++icons;
    }
    // The loop accepts whatever it finds, so an empty or half-filled folder would pass without
    // this lower bound.
    EXPECT_GT(icons, 50);
}

// Every npm package the bundle takes content from is named, with its licence, in the licence list.
TEST_F(BundleCataloguesTest, LicenceListNamesEverySourcePackage)
{
    auto licences = base::readFile(bundle / "LICENSES.md");
    ASSERT_TRUE(licences.hasValue());
    std::string text(licences.value().begin(), licences.value().end());
    // The name only gives a path to climb from: three parents up from <source>/a/b/none is
    // <source>. The package lists are read from the source tree, the licence list from the bundle.
    auto source = testing_support::fixturePath("none").parent_path().parent_path().parent_path();
    for (auto list :
        { source / "resources" / "fonts" / "npm-packages.txt", source / "scripts" / "content" / "npm-packages.txt" }) {
        auto bytes = base::readFile(list);
        ASSERT_TRUE(bytes.hasValue()) << list;
        std::istringstream lines(std::string(bytes.value().begin(), bytes.value().end()));
        for (std::string line; std::getline(lines, line);) {
            // Cuts off a comment. Without a '#', find returns npos and substr keeps the whole
            // line.
            line = line.substr(0, line.find('#'));
            // The cast is needed because isspace is undefined for negative values, which a plain
            // char can hold for bytes above 127.
            std::erase_if(line, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            if (line.empty())
                continue;
            auto name = line.substr(0, line.find('@', 1));
            EXPECT_NE(std::string::npos, text.find(name)) << name;
        }
    }
}

TEST_F(BundleCataloguesTest, StartScreenContentIsInTheBundle)
{
    auto& featured = appData->featuredAssetsJSON;
    for (auto* section : { "StockImages", "MemeImages" }) {
        SCOPED_TRACE(section);
        expectNumberedFiles(featured, featured[section]["Path"], featured[section]);
        // Every numbered picture has to exist, but only the first is decoded, as a sample. Its
        // name is built with a plain "1", so these sections must not pad their numbers.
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

    // The first and last groups are the user's favorites and the installed fonts, so more than two
    // means that the catalogue itself supplied at least one.
    ASSERT_GT(appData->fontCategories().size(), 2u);
    EXPECT_EQ("Favorites", appData->fontCategories().front()["Name"]);
    EXPECT_EQ("Installed Fonts", appData->fontCategories().back()["Name"]);
    // Visits only the groups between those two: of five, 1, 2 and 3.
    for (size_t index = 1; index + 1 < appData->fontCategories().size(); ++index) {
        auto& group = appData->fontCategories()[index];
        for (auto& item : group["items"]) {
            auto fontName = item["FontName"].get<std::string>();
            SCOPED_TRACE(fontName);
            auto face = text::FontRegistry::the().faceNamed(fontName);
            // A missing face is excused only when the bundle has no web fonts. With them, every
            // name has to resolve.
            if (!face && !hasBundleFonts)
                continue;
            EXPECT_TRUE(face);
        }
    }
    // Finding some face is not enough for a name that goes through the alias table: Arial has to
    // end at this particular one.
    EXPECT_EQ("LiberationSans", text::FontRegistry::the().faceNamed(*appData->fontName("Arial"))->postScriptName());
}

TEST_F(BundleCataloguesTest, HomeToolIconsAreDrawings)
{
    // Asks for the icons by name. InterfaceIconsDraw walks the files that happen to be there, so
    // it would not notice that one of these is absent.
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
