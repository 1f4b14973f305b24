/*
 * Checks how font files become faces that can be looked up by name, family, weight, slant or file.
 * FontRegistry::the() gives one shared registry, and what one call registers stays visible to
 * later ones, so some results depend on which fonts the process already knows. Registering a file
 * returns the PostScript names in it, and registering a folder returns a count. The lookups range
 * from strict (exactFace, faceWithTraits) to forgiving (face, and faceNamed with its aliases).
 * Tests on the bundle's web fonts skip themselves when those files are absent.
 */
#include "platform/text/FontRegistry.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <span>

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/RenderSvg.h"
#include "tests/support/ChannelDifference.h"

#include "tests/platform/text/TextTestSupport.h"
#include "tests/support/TempHome.h"

namespace text {
namespace {

    TEST(FontRegistryTest, RegisteredFileResolvesByPostScriptAndFullName)
    {
        auto result = FontRegistry::the().registerFontFile(testing_support::fixturePath("text/VantorTest-Bold.ttf"));
        ASSERT_TRUE(result.hasValue()) << result.error().toString();
        EXPECT_EQ(result.value(), std::vector<std::string> { "VantorTest-Bold" });

        // The PostScript name matches without regard to case, and the full name with spaces finds
        // the same face.
        for (auto name : { "VantorTest-Bold", "vantortest-bold", "Vantor Test Bold" }) {
            SCOPED_TRACE(name);
            auto face = FontRegistry::the().faceNamed(name);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->postScriptName(), "VantorTest-Bold");
            EXPECT_EQ(face->familyName(), "Vantor Test");
            EXPECT_EQ(face->styleName(), "Bold");
            EXPECT_EQ(face->weight(), 700);
            EXPECT_TRUE(face->isBold());
            EXPECT_FALSE(face->isItalic());
        }
    }

    TEST(FontRegistryTest, RegisteringTheSameFileTwiceIsHarmless)
    {
        auto path = testing_support::fixturePath("text/VantorTest-Regular.ttf");
        ASSERT_TRUE(FontRegistry::the().registerFontFile(path).hasValue());
        auto again = FontRegistry::the().registerFontFile(path);
        ASSERT_TRUE(again.hasValue());
        EXPECT_EQ(again.value(), std::vector<std::string> { "VantorTest-Regular" });
        auto names = FontRegistry::the().fontNames("Vantor Test");
        // A second registration returns the names again but must not add a second entry to the
        // family's list.
        EXPECT_EQ(std::count(names.begin(), names.end(), "VantorTest-Regular"), 1);
    }

    // Wraps a TrueType file into WOFF 1.0 with its tables stored uncompressed.
    std::string wrapInWoff(const std::string& ttf)
    {
        // Font files are big-endian. The uint8_t casts keep a byte such as 0xFF at 255; with a
        // signed char it would become -1 and spoil the bits above it.
        auto read16 = [&](size_t at) { return (uint8_t(ttf[at]) << 8) | uint8_t(ttf[at + 1]); };
        auto read32 = [&](size_t at) { return (uint32_t(read16(at)) << 16) | read16(at + 2); };
        auto put32 = [](std::string& out, uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out += char((value >> shift) & 0xFF);
        };
        auto put16 = [](std::string& out, uint32_t value) {
            out += char((value >> 8) & 0xFF);
            out += char(value & 0xFF);
        };
        size_t tables = read16(4);
        std::string directory;
        std::string data;
        // The WOFF header takes 44 bytes and each directory entry 20, so with 10 tables the data
        // begins at 244. Table offsets count from the start of the file, so this must be known
        // before the first entry is written.
        size_t dataStart = 44 + 20 * tables;
        for (size_t i = 0; i < tables; ++i) {
            // A TrueType file has a 12-byte header followed by 16-byte records holding tag,
            // checksum, offset and length at 0, 4, 8 and 12. The WOFF entry wants tag, offset,
            // stored length, original length and checksum, hence the different order of the
            // writes.
            size_t record = 12 + 16 * i;
            uint32_t length = read32(record + 12);
            put32(directory, read32(record));
            put32(directory, uint32_t(dataStart + data.size()));
            // The stored length and the original length are equal, which is how WOFF marks a table
            // as uncompressed.
            put32(directory, length);
            put32(directory, length);
            put32(directory, read32(record + 4));
            data += ttf.substr(read32(record + 8), length);
            // Pads each table to a multiple of four: 5 bytes become (5 + 3) & ~3 = 8. It must
            // happen before the next round, which takes the size of data as its offset.
            data.resize((data.size() + 3) & ~size_t(3), '\0');
        }
        // The header fields have a fixed order and must add up to the 44 bytes counted in
        // dataStart: the signature, the font's own first four bytes, total size, table count, a
        // reserved zero, the TrueType size, version 1.0 and five zeros for the absent metadata and
        // private blocks.
        std::string woff = "wOFF";
        put32(woff, read32(0));
        put32(woff, uint32_t(dataStart + data.size()));
        put16(woff, uint32_t(tables));
        put16(woff, 0);
        put32(woff, uint32_t(ttf.size()));
        put16(woff, 1);
        put16(woff, 0);
        for (int i = 0; i < 5; ++i)
            put32(woff, 0);
        return woff + directory + data;
    }

    TEST(FontRegistryTest, FilesThatAreNotUsableFontsAreRefused)
    {
        testing_support::TempHome home;
        auto write = [&](const char* name, std::string bytes) {
            auto path = home.path() / name;
            // The temporary stream closes at the end of the statement, so the bytes are written
            // out before the file is registered.
            std::ofstream(path, std::ios::binary) << bytes;
            return path;
        };
        // A WOFF file: fontconfig can read it, but Pango shapes from the raw file and would draw boxes.
        std::ifstream source(testing_support::fixturePath("text/VantorTest-Regular.ttf"), std::ios::binary);
        std::string ttf((std::istreambuf_iterator<char>(source)), {});
        // The truncated case keeps the first third of a real font, so it starts like one while
        // data that its table directory points to is missing.
        struct Case {
            const char* name;
            std::filesystem::path path;
        } cases[] = {
            { "missing", home.path() / "absent.ttf" },
            { "empty", write("empty.ttf", "") },
            { "text", write("text.ttf", "not a font at all") },
            { "truncated", write("truncated.ttf", ttf.substr(0, ttf.size() / 3)) },
            { "folder", home.path() },
            { "WOFF", write("VantorTest.woff", wrapInWoff(ttf)) },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto result = FontRegistry::the().registerFontFile(c.path);
            ASSERT_FALSE(result.hasValue());
            // Compares two truths: the message must mention WOFF for the WOFF file and must not
            // for any other case.
            EXPECT_EQ(result.error().message.find("WOFF") != std::string::npos, std::string(c.name) == "WOFF")
                << result.error().toString();
        }
    }

    TEST(FontRegistryTest, RegistersOnlyFontFilesOfAFolder)
    {
        testing_support::TempHome home;
        auto copy = [&](const char* from, const char* to) {
            std::filesystem::copy_file(testing_support::fixturePath(std::string("text/") + from), home.path() / to);
        };
        // Of the three files only this one counts. Its upper-case extension is accepted, the .woff
        // name is passed over although its content is a valid TrueType font, and broken.otf has a
        // font's extension but cannot be loaded.
        copy("VantorFolder-Regular.ttf", "Folder.TTF");
        copy("VantorTest-Regular.ttf", "Regular.woff");
        std::ofstream(home.path() / "broken.otf") << "garbage";

        EXPECT_EQ(FontRegistry::the().registerFontsInDirectory(home.path()), 1u);
        auto face = FontRegistry::the().faceNamed("VantorFolder-Regular");
        ASSERT_TRUE(face);
        EXPECT_EQ(face->familyName(), "Vantor Folder");
        EXPECT_EQ(FontRegistry::the().registerFontsInDirectory(home.path() / "absent"), 0u);
    }

    TEST(FontRegistryTest, SvgTextDrawnAfterAFontIsRegisteredUsesIt)
    {
        testing_support::TempHome bundle;
        // registerBundleFonts is given the bundle's root and looks in its fonts folder, so the
        // copy has to sit one level down.
        std::filesystem::create_directories(bundle.path() / "fonts");
        std::filesystem::copy_file(testing_support::fixturePath("text/VantorBundle-Regular.ttf"),
            bundle.path() / "fonts" / "VantorBundle-Regular.ttf");
        struct Case {
            const char* name;
            const char* family;
            // A std::function because the second case captures bundle; the ASSERT inside the first
            // lambda leaves only that lambda, not the test.
            std::function<void()> registerFont;
        };
        const Case cases[] = {
            { "a file", "Vantor Test",
                [] {
                    ASSERT_TRUE(FontRegistry::the()
                                    .registerFontFile(testing_support::fixturePath("text/VantorTest-Regular.ttf"))
                                    .hasValue());
                } },
            { "the bundle's folder", "Vantor Bundle",
                [&] { EXPECT_EQ(FontRegistry::the().registerBundleFonts(bundle.path()), 1u); } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="50">)")
                + R"(<text x="2" y="42" font-size="40" font-family=")" + c.family + R"(">Hx</text></svg>)";
            // Draws the same SVG bytes each time, so a change in the picture points to the fonts
            // known at that moment. A failed render is recorded and gives null, which the check
            // after both draws stops on.
            auto draw = [&] {
                auto image
                    = gfx::renderSvg(std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size()), {}, 1 << 20);
                EXPECT_TRUE(image.hasValue());
                return image.hasValue() ? image.value() : nullptr;
            };
            // Drawn first with a stand-in, as the family is not known yet.
            auto before = draw();
            c.registerFont();
            // The first draw has already made the renderer choose a font for this family, so a
            // choice kept from then would make both pictures equal. The family must not have been
            // registered earlier in the process, or both would be equal as well.
            auto after = draw();
            ASSERT_TRUE(before && after);
            // Both pictures come from one SVG and have the same size, so the width and height of
            // before serve for both. Any value above 0 means that some pixel changed.
            int difference = testing_support::largestChannelDifference(
                before->pixelWidth(), before->pixelHeight(), [&](int x, int y) { return before->pixelAt(x, y); },
                [&](int x, int y) { return after->pixelAt(x, y); });
            EXPECT_GT(difference, 0);
        }
    }

    TEST(FontRegistryTest, BundleFontsResolveByNameAfterRegistration)
    {
        testing_support::TempHome bundle;
        std::filesystem::create_directories(bundle.path() / "fonts");
        auto fonts = bundle.path() / "fonts";
        std::filesystem::copy_file(
            testing_support::fixturePath("text/VantorBundle-Regular.ttf"), fonts / "VantorBundle-Regular.ttf");
        // Only font files directly in the folder count, as for any folder.
        std::filesystem::create_directories(fonts / "extra");
        std::filesystem::copy_file(
            testing_support::fixturePath("text/VantorTest-Italic.ttf"), fonts / "extra" / "Nested.ttf");
        // Has a font's extension but no font inside, so it is left out of the count of 1 below.
        std::ofstream(fonts / "broken.otf") << "garbage";
        // Holds only while nothing in this process has registered the name yet; it makes sure the
        // later success comes from registerBundleFonts.
        EXPECT_FALSE(Font::named("VantorBundle-Regular", 12));
        EXPECT_EQ(FontRegistry::the().registerBundleFonts(bundle.path()), 1u);
        EXPECT_TRUE(FontRegistry::the().faceForFile(fonts / "VantorBundle-Regular.ttf", 0));
        EXPECT_FALSE(FontRegistry::the().faceForFile(fonts / "extra" / "Nested.ttf", 0));
        // Registered once: asked again, the file gives its names without being added twice.
        auto again = FontRegistry::the().registerFontFile(fonts / "VantorBundle-Regular.ttf");
        ASSERT_TRUE(again.hasValue());
        EXPECT_EQ(again.value(), std::vector<std::string> { "VantorBundle-Regular" });
        EXPECT_EQ(FontRegistry::the().fontNames("Vantor Bundle"), std::vector<std::string> { "VantorBundle-Regular" });
        auto font = Font::named("VantorBundle-Regular", 12);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->familyName(), "Vantor Bundle");
        auto families = FontRegistry::the().familyNames();
        EXPECT_NE(std::find(families.begin(), families.end(), "Vantor Bundle"), families.end());
    }

    TEST(FontRegistryTest, TheBuiltBundlesWebFontsStandInForImpact)
    {
        auto fonts = testing_support::bundlePath() / "fonts";
        if (!std::filesystem::exists(fonts / "anton-latin-400-normal.ttf"))
            GTEST_SKIP() << "the web fonts were not fetched into this build";
        EXPECT_GT(FontRegistry::the().registerBundleFonts(testing_support::bundlePath().string()), 0u);
        auto impact = FontRegistry::the().faceNamed("IMPACT");
        ASSERT_TRUE(impact);
        EXPECT_EQ(impact->postScriptName(), "Anton-Regular");
        // Subset files of one face are listed once.
        EXPECT_EQ(FontRegistry::the().fontNames("Anton"), std::vector<std::string> { "Anton-Regular" });
    }

    TEST(FontRegistryTest, EveryBundledFontIsFoundByItsNames)
    {
        auto fonts = testing_support::bundlePath() / "fonts";
        FontRegistry::the().registerBundleFonts(testing_support::bundlePath().string());
        size_t files = 0;
        // directory_iterator throws when the folder is missing, so fonts has to exist even in a
        // build without web fonts; an empty one leads to the skip at the end.
        for (auto& entry : std::filesystem::directory_iterator(fonts)) {
            if (entry.path().extension() != ".ttf" && entry.path().extension() != ".otf")
                continue;
            SCOPED_TRACE(entry.path().filename().string());
            ++files;
            // The folder is already registered, so this second call only serves to get the names
            // of the file's faces.
            auto names = FontRegistry::the().registerFontFile(entry.path());
            ASSERT_TRUE(names.hasValue()) << names.error().toString();
            EXPECT_TRUE(FontRegistry::the().faceForFile(std::filesystem::canonical(entry.path()), 0));
            for (auto& name : names.value()) {
                auto face = FontRegistry::the().faceNamed(name);
                ASSERT_TRUE(face) << name;
                EXPECT_TRUE(Font::named(name, 12)) << name;
                auto family = FontRegistry::the().fontNames(face->familyName());
                EXPECT_NE(std::find(family.begin(), family.end(), name), family.end()) << name;
            }
        }
        if (files == 0)
            GTEST_SKIP() << "the web fonts were not fetched into this build";
    }

    // The bundle's web fonts come as subset files that share a PostScript name: the name is the face of the file
    // covering the most characters (each file still has its own face).
    TEST(FontRegistryTest, ANameSeveralFilesCarryIsTheFaceCoveringTheMostCharacters)
    {
        auto fonts = testing_support::bundlePath() / "fonts";
        if (!std::filesystem::exists(fonts / "anton-latin-400-normal.ttf"))
            GTEST_SKIP() << "the web fonts were not fetched into this build";
        FontRegistry::the().registerBundleFonts(testing_support::bundlePath().string());
        struct Case {
            const char* name;
            const char* chosen;
            const char* other;
        };
        const Case cases[] = {
            // 568 characters against the basic Latin subset's 230.
            { "Anton-Regular", "anton-latin-ext-400-normal.ttf", "anton-latin-400-normal.ttf" },
            // 271 against 225.
            { "Oswald-Regular", "oswald-latin-ext-400-normal.ttf", "oswald-latin-400-normal.ttf" },
            // One file only.
            { "Creepster-Regular", "creepster-latin-400-normal.ttf", nullptr },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            auto face = FontRegistry::the().faceNamed(c.name);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->file().filename(), c.chosen);
            if (!c.other)
                continue;
            // The file not chosen, such as the 230-character Anton subset, is still reached by its
            // path and carries the same PostScript name.
            auto own = FontRegistry::the().faceForFile(std::filesystem::canonical(fonts / c.other), 0);
            ASSERT_TRUE(own);
            EXPECT_EQ(own->postScriptName(), c.name);
            EXPECT_EQ(own->file().filename(), c.other);
        }
    }

    TEST(FontRegistryTest, FamiliesAreSortedAndFacesOrderedByWeightThenSlant)
    {
        testing::registerTestFonts();
        auto families = FontRegistry::the().familyNames();
        EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
        // In a sorted list equal names stand next to each other, so finding no such pair means
        // that each family is listed once.
        EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
        EXPECT_NE(std::find(families.begin(), families.end(), "Vantor Test"), families.end());
        EXPECT_EQ(std::find(families.begin(), families.end(), "System Font"), families.end());

        // Weight decides first, and an upright face precedes the slanted one of equal weight:
        // Regular 400, Italic 400, Bold 700.
        EXPECT_EQ(FontRegistry::the().fontNames("Vantor Test"),
            (std::vector<std::string> { "VantorTest-Regular", "VantorTest-Italic", "VantorTest-Bold" }));
        EXPECT_EQ(FontRegistry::the().fontNames("Liberation Sans"),
            (std::vector<std::string> {
                "LiberationSans", "LiberationSans-Italic", "LiberationSans-Bold", "LiberationSans-BoldItalic" }));
        EXPECT_TRUE(FontRegistry::the().fontNames("No Such Family").empty());
    }

    TEST(FontRegistryTest, AliasesResolveToInstalledStandIns)
    {
        struct Case {
            const char* name;
            // Holds alternatives, and a face passes if its name is any of them; two are given
            // where the result depends on the registered fonts.
            std::vector<const char*> expected;
        } cases[] = {
            { "Arial", { "LiberationSans" } },
            { "ArialMT", { "LiberationSans" } },
            { "Arial-BoldMT", { "LiberationSans-Bold" } },
            { "arial-boldmt", { "LiberationSans-Bold" } },
            { "Helvetica", { "LiberationSans" } },
            { "Helvetica-Bold", { "LiberationSans-Bold" } },
            { "TimesNewRomanPSMT", { "LiberationSerif" } },
            { "CourierNewPSMT", { "LiberationMono" } },
            // Anton when the bundle's fonts are registered, else the condensed bold of DejaVu.
            { "IMPACT", { "Anton-Regular", "DejaVuSansCondensed-Bold" } },
            { "Impact", { "Anton-Regular", "DejaVuSansCondensed-Bold" } },
            // Real names win over the table.
            { "LiberationSans-Bold", { "LiberationSans-Bold" } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto face = FontRegistry::the().faceNamed(c.name);
            ASSERT_TRUE(face);
            EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), face->postScriptName()), c.expected.end())
                << face->postScriptName();
        }
        EXPECT_FALSE(FontRegistry::the().faceNamed("NoSuchFont-Bold"));
        EXPECT_FALSE(FontRegistry::the().faceNamed(""));
    }

    TEST(FontRegistryTest, SystemFontNamesResolveToTheSystemFaceOfTheirWeight)
    {
        struct Case {
            const char* name;
            FontWeight weight;
            bool italic;
        } cases[] = {
            { ".SFUI-Regular", FontWeight::Regular, false },
            { ".SFUI-Semibold", FontWeight::Semibold, false },
            { ".SFUIText-Bold", FontWeight::Bold, false },
            { ".SFNSText", FontWeight::Regular, false },
            { "SFProText-BoldItalic", FontWeight::Bold, true },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto face = FontRegistry::the().faceNamed(c.name);
            ASSERT_TRUE(face);
            // Compares the faces, not their names, so the name must lead to the very face
            // systemFace returns. The ending gives weight and slant: -BoldItalic means Bold and
            // italic, and .SFNSText without such an ending means Regular.
            EXPECT_EQ(face, FontRegistry::the().systemFace(c.weight, c.italic));
        }
    }

    TEST(FontRegistryTest, FaceLookupByFamilyFollowsWeightMatchingAndTraits)
    {
        testing::registerTestFonts();
        auto& registry = FontRegistry::the();
        // With only 400 and 700 among the upright faces, 500 goes down to 400, 600 and 900 go to
        // 700, and 100 goes up to 400 as nothing lighter exists.
        struct Case {
            int weight;
            bool italic;
            const char* expected;
        } cases[] = {
            { 400, false, "VantorTest-Regular" },
            { 500, false, "VantorTest-Regular" },
            { 600, false, "VantorTest-Bold" },
            { 900, false, "VantorTest-Bold" },
            { 100, false, "VantorTest-Regular" },
            { 400, true, "VantorTest-Italic" },
            // No bold italic face: the italic one, as the slant wins over the weight.
            { 700, true, "VantorTest-Italic" },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.weight) + (c.italic ? " italic" : ""));
            auto face = registry.face("Vantor Test", c.weight, c.italic);
            ASSERT_TRUE(face);
            EXPECT_EQ(face->postScriptName(), c.expected);
        }
        EXPECT_FALSE(registry.face("No Such Family", 400));

        EXPECT_EQ(registry.faceWithTraits("Vantor Test", { true, false })->postScriptName(), "VantorTest-Bold");
        EXPECT_EQ(registry.faceWithTraits("Vantor Test", { false, true })->postScriptName(), "VantorTest-Italic");
        EXPECT_EQ(registry.faceWithTraits("Vantor Test", { false, false })->postScriptName(), "VantorTest-Regular");
        // Unlike face(), which falls back to the italic one for 700 italic, this lookup gives
        // nothing when no face has both traits.
        EXPECT_FALSE(registry.faceWithTraits("Vantor Test", { true, true }));
    }

    TEST(FontRegistryTest, AnExactFaceHasTheVeryWeightSlantAndWidth)
    {
        testing::registerTestFonts();
        struct Case {
            int weight;
            bool italic;
            int width;
            const char* expected;
        } cases[] = {
            { 400, false, 100, "VantorTest-Regular" },
            { 700, false, 100, "VantorTest-Bold" },
            { 400, true, 100, "VantorTest-Italic" },
            // What the closest-weight lookup would stand in with is no exact face.
            { 500, false, 100, nullptr },
            { 700, true, 100, nullptr },
            { 400, false, 75, nullptr },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.weight) + (c.italic ? " italic " : " ") + std::to_string(c.width));
            auto face = FontRegistry::the().exactFace("Vantor Test", c.weight, c.italic, c.width);
            // Both sides turn a missing face into empty text, so a null in the table passes only
            // when exactFace found nothing.
            EXPECT_EQ(face ? face->postScriptName() : "", c.expected ? c.expected : "");
        }
        EXPECT_FALSE(FontRegistry::the().exactFace("No Such Family", 400, false, 100));
    }

    TEST(FontRegistryTest, SystemFaceHasTheAskedWeights)
    {
        auto regular = FontRegistry::the().systemFace(FontWeight::Regular);
        auto bold = FontRegistry::the().systemFace(FontWeight::Bold);
        ASSERT_TRUE(regular);
        ASSERT_TRUE(bold);
        // Both weights must come from one family, so switching to bold does not change the
        // typeface.
        EXPECT_EQ(regular->familyName(), bold->familyName());
        EXPECT_FALSE(regular->isBold());
        EXPECT_TRUE(bold->isBold());
    }

} // namespace
} // namespace text
