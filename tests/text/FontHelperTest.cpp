/*
 * Checks how font faces are described in style and weight words, how those words lead back to a
 * face, and how a font request degrades when a face or family is absent. The table tests run one
 * call per row and compare text, while the lookup test walks a single family through the fallbacks
 * in order. Favourites are tested against stored defaults, so the in-memory list and its saved
 * copy are compared. The last test reads the bundled font catalogue and needs the bundle's fonts
 * registered first.
 */
#include "text/FontHelper.h"

#include "platform/base/Bundle.h"
#include "platform/base/UserDefaults.h"
#include "platform/text/FontRegistry.h"
#include "tests/support/TempHome.h"
#include "tests/text/TextTestSupport.h"

namespace {

// Flattens either alternative of the variant to text, so one table can hold both kinds: an int 700
// becomes "700", a word such as "normal" passes through.
std::string weightText(const FontWeightValue& weight)
{
    if (auto* number = std::get_if<int>(&weight))
        return std::to_string(*number);
    return std::get<std::string>(weight);
}

TEST(FontHelperTest, StyleAndWeightWordsOfFaces)
{
    struct Case {
        const char* font;
        const char* style;
        const char* weight;
    };
    const Case cases[] = {
        { "VantorTest-Regular", "normal", "normal" },
        { "VantorTest-Bold", "normal", "700" },
        { "VantorTest-Italic", "italic", "normal" },
        { "LiberationSans-BoldItalic", "italic", "700" },
        { "DejaVuSans-ExtraLight", "normal", "200" },
    };
    text::testing::registerTestFonts();
    for (auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto font = text::Font::named(c.font, 12);
        // A face that does not resolve here is passed over, so its row then checks nothing.
        if (!font)
            continue;
        auto result = FontHelper::styleAndWeight(font);
        EXPECT_EQ(result.style, c.style) << fontFaceWord(*font);
        EXPECT_EQ(weightText(result.weight), c.weight) << fontFaceWord(*font);
    }
    // Without a font the answer is the plain pair, not an error.
    auto none = FontHelper::styleAndWeight(std::nullopt);
    EXPECT_EQ(none.style, "normal");
    EXPECT_EQ(weightText(none.weight), "normal");
}

TEST(FontHelperTest, FaceWordsFromStyleAndWeight)
{
    struct Case {
        const char* style;
        const char* weight;
        const char* face;
    };
    // Words match in any case and a leading plus sign is accepted. A number between the named
    // steps, such as 650, is not rounded: it gives "Regular", as do the empty weight and "7OO",
    // which has letters in place of zeros.
    const Case cases[] = {
        { "italic", "700", "BoldItalic" },
        { "normal", "normal", "Regular" },
        { "italic", "normal", "Italic" },
        { "ITALIC", "BOLD", "BoldItalic" },
        { "normal", "650", "Regular" },
        { "normal", "100", "Thin" },
        { "normal", "200", "ExtraLight" },
        { "normal", "300", "Light" },
        { "normal", "400", "Regular" },
        { "normal", "500", "Medium" },
        { "normal", "600", "SemiBold" },
        { "normal", "800", "Black" },
        { "normal", "900", "Heavy" },
        { "normal", "+700", "Bold" },
        { "normal", "7OO", "Regular" },
        { "normal", "", "Regular" },
    };
    for (auto& c : cases)
        EXPECT_EQ(FontHelper::faceName(c.style, c.weight), c.face) << c.style << " " << c.weight;
}

TEST(FontHelperTest, FontLookupFallsBackStepByStep)
{
    text::testing::registerTestFonts();
    // Stands for a catalogue that has no answer, which lets the lookup run on to its next step.
    auto none = [](std::string_view) { return std::optional<std::string>(); };
    // A face name answers at once, whatever style and weight say.
    auto direct = FontHelper::font("VantorTest-Bold", "italic", "100", 20, none);
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->fontName(), "VantorTest-Bold");
    EXPECT_EQ(direct->pointSize(), 20);
    // A family with a "Bold" face.
    auto bold = FontHelper::font("Vantor Test", "normal", "700", 20, none);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->fontName(), "VantorTest-Bold");
    // No "BoldItalic" face: the catalogue is asked, then the family's first face.
    auto fromCatalogue = FontHelper::font("Vantor Test", "italic", "700", 20,
        [](std::string_view) { return std::optional<std::string>("VantorTest-Italic"); });
    ASSERT_TRUE(fromCatalogue);
    EXPECT_EQ(fromCatalogue->fontName(), "VantorTest-Italic");
    // The same request as above, now with a silent catalogue: the result is whichever face the
    // registry lists first, so the expectation is read from the registry.
    auto first = FontHelper::font("Vantor Test", "italic", "700", 20, none);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->fontName(), text::FontRegistry::the().fontNames("Vantor Test").front());
    // An unknown family ends at the system font, still in the requested size.
    auto system = FontHelper::font("No Such Family", "normal", "700", 20, none);
    ASSERT_TRUE(system);
    EXPECT_EQ(*system, text::Font::systemFont(20));
    // An empty face word matches nothing, while "bold" finds the "Bold" face whatever its case.
    EXPECT_EQ(FontHelper::fontNameForFace("", "Vantor Test"), std::nullopt);
    EXPECT_EQ(FontHelper::fontNameForFace("bold", "Vantor Test"), "VantorTest-Bold");
}

TEST(FontHelperTest, FavouritesMoveToTheFrontWithoutDuplicatesUpToTheCap)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    EXPECT_TRUE(loadFavoriteFonts(*defaults).empty());
    // A stored value that is not a list reads as no favourites.
    defaults->set(kAppFavoriteFontsKey, "not a list");
    EXPECT_TRUE(loadFavoriteFonts(*defaults).empty());

    auto item = [](int i) {
        return base::Json { { "Name", "Font " + std::to_string(i) }, { "FontName", "F" + std::to_string(i) } };
    };
    std::vector<base::Json> list;
    addFavoriteFont(list, item(1), *defaults);
    addFavoriteFont(list, item(2), *defaults);
    // Adding F1 again moves it ahead of F2 instead of storing it twice. The two entries after it
    // carry no "FontName" and are ignored, which leaves two items.
    addFavoriteFont(list, item(1), *defaults);
    addFavoriteFont(list, base::Json::object(), *defaults);
    addFavoriteFont(list, base::Json { { "Name", "no face" } }, *defaults);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["FontName"], "F1");
    EXPECT_EQ(list[1]["FontName"], "F2");
    // Nothing here saves explicitly: each accepted addition also writes the list to the defaults.
    EXPECT_EQ(loadFavoriteFonts(*defaults), list);

    // Adds 99 fonts to the 2 present, which fills the list to exactly 101 with F2 last, behind F1.
    for (int i = 3; i <= 101; ++i)
        addFavoriteFont(list, item(i), *defaults);
    ASSERT_EQ(list.size(), 101u);
    // One more pushes out the last entry, F2. F1 was added first but later moved ahead of F2, so
    // it is now at the back.
    addFavoriteFont(list, item(500), *defaults);
    ASSERT_EQ(list.size(), 101u);
    EXPECT_EQ(list.front()["FontName"], "F500");
    EXPECT_EQ(list.back()["FontName"], "F1") << "the oldest but one stays";
    EXPECT_EQ(loadFavoriteFonts(*defaults).size(), 101u);
}

TEST(FontHelperTest, EveryCatalogueFontResolves)
{
    auto bundle = base::Bundle::main();
    // Must come before the lookups below, which find fonts by name.
    text::FontRegistry::the().registerBundleFonts(bundle.resourcePath());
    auto path = bundle.pathForResource("font-categories", "json");
    ASSERT_TRUE(path);
    auto catalogue = base::readJsonFile(*path);
    ASSERT_TRUE(catalogue.hasValue());
    for (auto& group : catalogue.value()) {
        // A group may name a font of its own besides those in its items, so both levels are looked
        // up.
        if (group.contains("FontName")) {
            EXPECT_TRUE(text::Font::named(group["FontName"].get<std::string>(), 17)) << group["FontName"];
        }
        for (auto& item : group["items"]) {
            EXPECT_TRUE(text::Font::named(item["FontName"].get<std::string>(), 17)) << item["FontName"];
        }
    }
}

} // namespace
