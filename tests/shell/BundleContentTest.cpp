/*
 * Checks the bundle's content files against the catalogues and lists that describe them. The
 * catalogue tests take a JSON section from appData, turn the catalogue's CDNPath into a folder,
 * build file names from the section's prefix, digits and extension, then decode or parse what they
 * find; the sticker and credit tests start from the bundle folder itself. Counting files and
 * decoding numbers 1 to the count work as a pair: the count notices surplus files, the decoding
 * notices gaps. The shared helpers record a failure and carry on, so callers check a decoded
 * picture before they look at its pixels.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/SvgDocument.h"
#include "services/BundledCatalogue.h"
#include "shell/AppData.h"
#include "shell/PictureCredits.h"
#include "tests/shell/BundleAppTest.h"

// The pictures, borders and canvases the bundle's catalogues list, as the build lays them out: every entry
// names files that exist and decode, and each numbered folder holds exactly the files its count names.

namespace {

using shell::AppData;

class BundleContentTest : public shell_testing::BundleAppTest {
protected:
    // Uses EXPECT, not ASSERT, because the ASSERT macros return without a value and so compile
    // only in functions returning void. An address that does not parse fails the test and gives an
    // empty path.
    static std::filesystem::path contentFolder(const base::Json& catalogue)
    {
        auto base = base::Url::parse(catalogue["CDNPath"].get<std::string>());
        EXPECT_TRUE(base && base->isFileUrl());
        return base ? std::filesystem::path(base->path()) : std::filesystem::path();
    }

    // prefix + number (padded to `digits`) + "." + extension, from 1 to `count`.
    static std::string numbered(const std::string& prefix, int number, int digits, const std::string& extension)
    {
        // Formats twice: the inner call turns digits into a format, the outer one applies it. With
        // digits 3 the inner result is "%03d" and number 7 becomes "007"; with digits 0 it is
        // "%00d", which pads nothing, so 7 stays "7".
        return prefix + base::formatted(base::formatted("%%0%dd", digits).c_str(), number) + "." + extension;
    }

    // A file that does not decode is recorded as a failure here and comes back as null. Callers
    // that only need to know that a file decodes can therefore drop the result.
    static Ref<gfx::Image> decoded(const std::filesystem::path& file)
    {
        auto image = gfx::decodeImageFile(file);
        EXPECT_TRUE(image.hasValue()) << file;
        return image.hasValue() ? image.value() : nullptr;
    }

    // Looks at the folder's own entries, not at subfolders. The extension is given without its dot
    // and must match in case too.
    static int filesStartingWith(const std::filesystem::path& folder, const std::string& prefix, const std::string& ext)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            auto name = entry.path().filename().string();
            // Adds 1 when both tests hold, as the bool converts to an int.
            count += name.starts_with(prefix) && entry.path().extension() == "." + ext;
        }
        return count;
    }

    // u and v run from 0 to 1 across the picture and are scaled to the last pixel index, so 1
    // stays inside: at a width of 101, u = 0.5 reads column 50 and u = 1 column 100. Only an alpha
    // of exactly 0 counts as transparent; a faint shadow counts as covered.
    static bool transparentAt(const gfx::Image& image, double u, double v)
    {
        return image.pixelAt(int(u * (image.pixelWidth() - 1)), int(v * (image.pixelHeight() - 1))).a == 0;
    }
};

TEST_F(BundleContentTest, NumberedPicturesDecodeAndMatchTheirCounts)
{
    // Must stop the test when null, since the pointer is dereferenced just below.
    ASSERT_TRUE(appData->assetsJsonObj());
    struct Case {
        const char* name;
        const base::Json& catalogue;
        const base::Json& section;
        const char* defaultExtension;
    };
    const auto& assets = *appData->assetsJsonObj();
    const auto& featured = appData->featuredAssetsJSON;
    // The cases hold references into appData's JSON, not copies. The default extension is empty,
    // so a section has to name its own PathExt for files such as "x.jpg" to be counted.
    const Case cases[] = {
        { "stock pictures", featured, featured["StockImages"], "" },
        { "meme pictures", featured, featured["MemeImages"], "" },
        { "backgrounds", assets, assets["Memes"], "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = contentFolder(c.catalogue) / base::stringOr(c.section, "Path");
        auto count = int(base::intOr(c.section, "ItemCount"));
        // Keeps the loop below from passing without checking anything: a count of 0 would run it
        // no times.
        EXPECT_GT(count, 20);
        auto prefix = base::stringOr(c.section, "PathPrefix");
        auto extension = base::stringOr(c.section, "PathExt", c.defaultExtension);
        // Thirty files with a count of 30 still pass here if number 5 is missing and a number 31
        // exists; decoding number 5 in the loop below then fails.
        EXPECT_EQ(count, filesStartingWith(folder, prefix, extension));
        bool thumbnails = c.section.contains("ThumbnailPrefix");
        for (int number = 1; number <= count; ++number) {
            auto picture
                = decoded(folder / numbered(prefix, number, int(base::intOr(c.section, "PathDigits")), extension));
            if (picture) {
                // Measures the longer side, so a 600 x 200 picture is large enough.
                EXPECT_GE(std::max(picture->pixelWidth(), picture->pixelHeight()), 600);
            }
            if (thumbnails) {
                auto thumbnail = decoded(folder
                    / numbered(base::stringOr(c.section, "ThumbnailPrefix"), number,
                        int(base::intOr(c.section, "ThumbnailDigits")), base::stringOr(c.section, "ThumbnailExt")));
                // Lists show thumbnails, which stay small so they load fast.
                if (thumbnail) {
                    EXPECT_LE(std::max(thumbnail->pixelWidth(), thumbnail->pixelHeight()), 320);
                }
            }
        }
    }
}

// The border picker's packs: each border is a frame, see-through in the middle, with a thumbnail.
TEST_F(BundleContentTest, BorderPacksAreFramesWithThumbnails)
{
    const auto& assets = *appData->assetsJsonObj();
    const auto& borders = assets["Borders"];
    ASSERT_TRUE(base::isArrayOfObjects(borders["items"]));
    EXPECT_FALSE(borders["items"].empty());
    auto folder = contentFolder(assets) / base::stringOr(borders, "Path");
    std::set<std::string> names;
    for (const auto& pack : borders["items"]) {
        auto name = base::stringOr(pack, "Name");
        SCOPED_TRACE(name);
        EXPECT_FALSE(name.empty());
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        decoded(folder / base::stringOr(pack, "Thumb"));
        auto packFolder = folder / base::stringOr(pack, "Path");
        auto count = int(base::intOr(pack, "ItemCount"));
        EXPECT_GT(count, 0);
        // One digit count serves both the thumbnails and the frames of a pack. The default of 1
        // leaves numbers unpadded: 7 gives "7" and 12 gives "12".
        auto digits = int(base::intOr(pack, "ThumbnailDigits", 1));
        auto imagePrefix = base::stringOr(pack, "PathPrefix", "img");
        auto imageExtension = base::stringOr(pack, "PathExt", "png");
        EXPECT_EQ(count, filesStartingWith(packFolder, imagePrefix, imageExtension));
        for (int number = 1; number <= count; ++number) {
            SCOPED_TRACE(number);
            decoded(packFolder
                / numbered(base::stringOr(pack, "ThumbnailPrefix", "thumb"), number, digits,
                    base::stringOr(pack, "ThumbnailExt", "jpg")));
            auto frame = decoded(packFolder / numbered(imagePrefix, number, digits, imageExtension));
            if (!frame)
                continue;
            // The photo shows through the middle; the frame covers some of the outer tenth.
            int edge = 0, edgeCovered = 0, middleCovered = 0;
            // Samples a grid of 100 x 100 points, from 0.005 to 0.995 in steps of 0.01. Starting
            // half a step in keeps the points clear of the 0.1 and 0.25 limits, where rounding
            // could move them to the other side.
            for (double u = 0.005; u < 1; u += 0.01) {
                for (double v = 0.005; v < 1; v += 0.01) {
                    bool covered = !transparentAt(*frame, u, v);
                    // The smallest of the four values is the distance to the nearest side. Below
                    // 0.1 lie 10,000 - 80 x 80 = 3,600 points, and above 0.25 lie 50 x 50 = 2,500.
                    // The band between them is not judged, so a frame may reach into it or not.
                    if (std::min({ u, v, 1 - u, 1 - v }) < 0.1) {
                        ++edge;
                        edgeCovered += covered;
                    } else if (std::min({ u, v, 1 - u, 1 - v }) > 0.25) {
                        middleCovered += covered;
                    }
                }
            }
            EXPECT_EQ(0, middleCovered);
            // With 3,600 edge points the limit is 180, so more than a twentieth of the outer band
            // has to be covered. This rejects a blank picture, which would pass the check of the
            // middle.
            EXPECT_GT(edgeCovered, edge / 20);
        }
    }
}

TEST_F(BundleContentTest, DesignCanvasesHaveSizesAndDrawnThumbnails)
{
    struct Case {
        const char* name;
        const base::Json& catalogue;
    };
    // Both catalogues have a DesignTemplates section of the same shape, but each resolves its
    // thumbnails against its own CDNPath.
    const Case cases[]
        = { { "asset catalogue", *appData->assetsJsonObj() }, { "start screen", appData->featuredAssetsJSON } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& designs = c.catalogue["DesignTemplates"];
        ASSERT_TRUE(base::isArrayOfObjects(designs["items"]));
        EXPECT_GT(designs["items"].size(), 10u);
        std::set<std::string> names;
        for (const auto& item : designs["items"]) {
            auto name = base::stringOr(item, "Name");
            SCOPED_TRACE(name);
            // The empty test comes first, so an empty name fails without entering the set. Names
            // need to be unique within one catalogue only, as the set is made anew for each.
            EXPECT_TRUE(!name.empty() && names.insert(name).second);
            EXPECT_GT(item["Width"].get<double>(), 0);
            EXPECT_GT(item["Height"].get<double>(), 0);
            auto text = base::readFile(
                contentFolder(c.catalogue) / base::stringOr(designs, "Path") / base::stringOr(item, "Thumb"));
            // Ends the whole test at the first thumbnail that cannot be read, because the next
            // line needs its text.
            ASSERT_TRUE(text.hasValue());
            EXPECT_TRUE(gfx::SvgDocument::parse(std::string_view(text.value())).hasValue());
        }
    }
}

// The meme sticker page's 29 round stickers and their thumbnails: cut out, so the corners are see-through.
TEST_F(BundleContentTest, MemeStickersAreCutOut)
{
    for (int number = 1; number <= 29; ++number) {
        SCOPED_TRACE(number);
        for (auto* prefix : { "meme_img_", "meme_menu_icon_" }) {
            // Digits of 0 means no padding, so the names run from meme_img_1.png to
            // meme_img_29.png.
            auto sticker = decoded(bundle / "images" / numbered(prefix, number, 0, "png"));
            if (!sticker)
                continue;
            // The first pixel being clear rules out an uncut square, and the middle one being
            // covered rules out an empty picture.
            EXPECT_TRUE(transparentAt(*sticker, 0, 0));
            EXPECT_FALSE(transparentAt(*sticker, 0.5, 0.5));
        }
    }
}

// Every package the pictures come from is credited in the licence list and ships its copyright file.
TEST_F(BundleContentTest, TheLicenceListNamesEverySourcePackage)
{
    auto licences = base::readFile(bundle / "LICENSES.md");
    ASSERT_TRUE(licences.hasValue());
    std::ifstream sources(bundle / "licenses" / "picture-sources.txt");
    ASSERT_TRUE(sources);
    std::set<std::string> packages;
    for (std::string line; std::getline(sources, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // The package name is the text before the first bar, less its trailing spaces: "some-art
        // | a.png" gives "some-art". A line without a bar is taken whole, since find then returns
        // npos and substr runs to the end.
        auto package = line.substr(0, line.find('|'));
        package.erase(package.find_last_not_of(' ') + 1);
        // The set folds repeated packages, so several lines may name the same one.
        packages.insert(package);
    }
    EXPECT_FALSE(packages.empty());
    for (const auto& package : packages) {
        SCOPED_TRACE(package);
        // Searches for the name as a full table cell, bars included, so that "art" is not
        // satisfied by a row for "art-extra".
        EXPECT_NE(std::string::npos, licences.value().find("| " + package + " |"));
        EXPECT_TRUE(std::filesystem::is_regular_file(bundle / "licenses" / (package + ".copyright")));
    }
}

// Each stock picture and background the content service lists carries its source and licence as the credits
// page names them: a wallpaper picture's author and licence, a drawing's OpenMoji art and its licence.
TEST_F(BundleContentTest, EveryBundledPictureIsCreditedAsTheCreditsPageNamesIt)
{
    auto catalogue = services::BundledCatalogue::load(bundle / "content" / "catalogue" / "index.json", bundle);
    ASSERT_TRUE(catalogue.hasValue());
    auto page = shell::pictureCreditsPage(shell::bundledPictureCreditsText());
    ASSERT_FALSE(page.empty());
    for (auto kind : { services::BundledKind::Photos, services::BundledKind::Backgrounds }) {
        ASSERT_FALSE(catalogue.value().items(kind).empty());
        for (const auto& item : catalogue.value().items(kind)) {
            SCOPED_TRACE(item.id);
            // The line break after the credit makes the match run to the end of the page's line,
            // so a credit that is merely the start of a longer one does not pass.
            if (item.id.starts_with("stock-") || item.id.starts_with("wall-"))
                EXPECT_NE(std::string::npos, page.find(" by " + item.credit + "\n")) << item.credit;
            else
                EXPECT_EQ("Drawn from OpenMoji art (CC BY-SA 4.0)", item.credit);
        }
    }
    // The drawings share one credit, so the page is searched for it once instead of per item.
    EXPECT_NE(std::string::npos, page.find("drawn for Vantor from OpenMoji art, CC BY-SA 4.0"));
}

} // namespace
