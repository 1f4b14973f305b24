/*
 * Checks the catalogue of bundled content: searching it, listing its categories, suggesting tags,
 * and loading it from an index file, whole or for one kind. Most tests build a small JSON index by
 * hand, so that the expected ids and their order can be worked out from it. The loading tests
 * write such an index into a temporary home and vary the file's text, its age or the paths it
 * names. Results are compared as lists of ids, which makes order part of what is checked.
 */
#include "services/BundledCatalogue.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

namespace {

using services::BundledCatalogue;
using services::BundledKind;

// An empty file name becomes one made from the id, so "cat" gets content/cat.png. Tests about
// paths pass their own.
base::Json item(const std::string& id, const std::string& name, std::vector<std::string> tags,
    const std::string& category = "Misc", const std::string& file = "")
{
    return { { "id", id }, { "name", name }, { "category", category }, { "tags", tags },
        { "file", file.empty() ? "content/" + id + ".png" : file }, { "width", 10 }, { "height", 20 } };
}

// The data is chosen so that the rules differ in result. Kitten has "cat" as a tag but not in its
// name, the category "Empty" has a tag no item carries, "party" is on both stickers and a GIF, and
// there are no photos. Changing a tag here shifts the expected lists of several tests.
base::Json fixture()
{
    return {
        { "kinds",
            { { "stickers",
                  { item("cat", "Grinning Cat", { "cat", "happy", "animal" }, "Animals"),
                      item("cake", "Birthday Cake", { "birthday", "party", "cake" }, "Party"),
                      item("kitten", "Kitten", { "cat", "kitty", "cute" }, "Animals"),
                      item("balloon", "Red balloon", { "birthday", "party" }, "Party"),
                      item("tag", "Sale tag", { "sale", "shop" }, "Badges") } },
                { "gifs", { item("g1", "Party Popper", { "party", "celebration" }) } } } },
        { "categories",
            { { "stickers",
                { { { "name", "Party" }, { "tag", "party" } }, { { "name", "Empty" }, { "tag", "none" } },
                    { { "name", "Animals" }, { "tag", "cat" } } } } } },
    };
}

std::vector<std::string> ids(const std::vector<const services::BundledItem*>& items)
{
    std::vector<std::string> result;
    for (const auto* item : items)
        result.push_back(item->id);
    return result;
}

TEST(BundledCatalogueTest, SearchMatchesWordBeginningsOfEveryWordInIndexOrder)
{
    auto catalogue = BundledCatalogue::fromJson(fixture());
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    // Words match at their beginning and an item must match them together: "birthday party" finds
    // cake and balloon, while "happy birthday" finds nothing, as those two words are on different
    // stickers. "animals" is reached through the category, since the tag is the shorter "animal".
    // The words "transparent png" do not narrow a search, and text of just spaces and commas
    // counts as empty, which lists the whole kind.
    const Case cases[] = {
        { "cat", { "cat", "kitten" } },
        { "CAT ", { "cat", "kitten" } },
        { "kit", { "kitten" } },
        { "birthday party", { "cake", "balloon" } },
        { "happy cat", { "cat" } },
        { "happy birthday", {} },
        { "cat transparent png", { "cat", "kitten" } },
        { "animals", { "cat", "kitten" } },
        { "", { "cat", "cake", "kitten", "balloon", "tag" } },
        { "  ,  ", { "cat", "cake", "kitten", "balloon", "tag" } },
        { "dog", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.found, ids(catalogue.search(BundledKind::Stickers, c.text)));
    }
    // The same word finds cake and balloon among the stickers, so this shows that a search stays
    // within its kind.
    EXPECT_EQ(std::vector<std::string> { "g1" }, ids(catalogue.search(BundledKind::Gifs, "party")));
    // A kind missing from the index gives an empty list, not an error.
    EXPECT_TRUE(catalogue.search(BundledKind::Photos, "").empty());
}

TEST(BundledCatalogueTest, CategoriesWithoutItemsAreLeftOut)
{
    auto catalogue = BundledCatalogue::fromJson(fixture());
    const auto& categories = catalogue.categories(BundledKind::Stickers);
    // Three categories are in the fixture; "Empty" goes because no sticker is tagged "none". The
    // others keep the index's order. Stopping here on a wrong size keeps the two lookups below in
    // range.
    ASSERT_EQ(2u, categories.size());
    EXPECT_EQ("Party", categories[0].name);
    EXPECT_EQ("Animals", categories[1].name);
    EXPECT_EQ(
        (std::vector<std::string> { "cake", "balloon" }), ids(catalogue.inCategory(BundledKind::Stickers, "Party")));
}

TEST(BundledCatalogueTest, SuggestionsAreTagsMostUsedFirst)
{
    auto catalogue = BundledCatalogue::fromJson(fixture());
    // "cat" is on two stickers and "cake" on one, hence the order.
    EXPECT_EQ((std::vector<std::string> { "cat", "cake" }), catalogue.suggestions("ca", 10));
    // Empty text matches any tag. "party" is on two stickers and a GIF, so uses count across
    // kinds. "birthday" and "cat" have two each; "birthday" takes the last place although "cat"
    // comes first in the index.
    EXPECT_EQ((std::vector<std::string> { "party", "birthday" }), catalogue.suggestions("", 2));
    EXPECT_EQ(std::vector<std::string> { "sale" }, catalogue.suggestions("Sal", 10));
    EXPECT_TRUE(catalogue.suggestions("zebra", 10).empty());
}

TEST(BundledCatalogueTest, ItemsWithoutTheirFilesOrOutsideTheBundleAreLeftOut)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "content");
    std::ofstream(root / "content" / "here.png") << "x";
    // The items share the tag "cat", so one wrongly kept would show up in the search. /etc/passwd
    // normally exists, so there it is the place and not a missing file that rules the item out.
    // The last item names a file that does exist, which leaves its empty id as the reason.
    base::Json index { { "kinds",
        { { "photos",
            { item("here", "Here", { "cat" }), item("missing", "Missing", { "cat" }),
                item("up", "Up", { "cat" }, "Misc", "../here.png"),
                item("absolute", "Absolute", { "cat" }, "Misc", "/etc/passwd"),
                item("", "No id", { "cat" }, "Misc", "content/here.png") } } } } };
    auto indexFile = root / "index.json";
    std::ofstream(indexFile) << index.dump();
    auto loaded = BundledCatalogue::load(indexFile, root);
    ASSERT_TRUE(loaded.hasValue());
    EXPECT_EQ(std::vector<std::string> { "here" }, ids(loaded.value().search(BundledKind::Photos, "cat")));

    EXPECT_FALSE(BundledCatalogue::load(root / "none.json", root).hasValue());

    // This is valid JSON but an array, and it must make the load fail instead of giving an empty
    // catalogue.
    std::ofstream(indexFile) << "[1, 2]";
    EXPECT_FALSE(BundledCatalogue::load(indexFile, root).hasValue());
}

TEST(BundledCatalogueTest, LoadingOneKindHoldsItAsTheWholeLoadDoesAndNothingElse)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    base::Json index = fixture();
    // The version is a member outside the kinds; kindIndex must carry it over, as checked further
    // down.
    index["version"] = 3;
    index["kinds"]["templates"] = base::Json::array({ item("t1", "Party card", { "party" }, "Party") });
    // A member named like a kind, deeper down, belongs to its item and is kept.
    index["kinds"]["templates"][0]["stickers"] = base::Json::array({ 1 });
    index["categories"]["templates"] = base::Json::array({ { { "name", "Party" }, { "tag", "party" } } });
    auto indexFile = home.path() / "index.json";
    std::ofstream(indexFile) << index.dump();

    auto whole = BundledCatalogue::load(indexFile, {});
    ASSERT_TRUE(whole.hasValue());
    for (auto kind : { BundledKind::Templates, BundledKind::Stickers, BundledKind::Gifs }) {
        SCOPED_TRACE(int(kind));
        auto one = BundledCatalogue::load(indexFile, {}, kind);
        ASSERT_TRUE(one.hasValue());
        // Going through the other kinds as well shows that a load for one kind leaves them without
        // items and categories.
        for (std::size_t k = 0; k < services::kBundledKindCount; ++k) {
            auto other = static_cast<BundledKind>(k);
            auto expected = other == kind ? ids(whole.value().search(other, "")) : std::vector<std::string> {};
            EXPECT_EQ(expected, ids(one.value().search(other, ""))) << k;
            EXPECT_EQ(other == kind ? whole.value().categories(other).size() : 0u, one.value().categories(other).size())
                << k;
        }
        EXPECT_EQ(ids(whole.value().search(kind, "party")), ids(one.value().search(kind, "party")));

        // The kind's own index, as the build writes it, holds the same.
        auto kindFile = BundledCatalogue::kindIndexFile(indexFile, kind);
        std::ofstream(kindFile) << BundledCatalogue::kindIndex(index, kind).dump();
        auto fromKindFile = BundledCatalogue::fromJson(BundledCatalogue::kindIndex(index, kind));
        for (std::size_t k = 0; k < services::kBundledKindCount; ++k) {
            auto other = static_cast<BundledKind>(k);
            EXPECT_EQ(ids(one.value().search(other, "")), ids(fromKindFile.search(other, ""))) << k;
            EXPECT_EQ(one.value().categories(other).size(), fromKindFile.categories(other).size()) << k;
        }
        EXPECT_EQ(3, BundledCatalogue::kindIndex(index, kind)["version"]);
        // Removed so that the damaged whole indexes written below have no sound templates index
        // beside them to be read in their place.
        std::filesystem::remove(kindFile);
    }

    // The text breaks off inside the wanted kind, so reading one kind must notice a cut-off file
    // too.
    std::ofstream(indexFile) << "{\"kinds\": {\"templates\": [";
    EXPECT_FALSE(BundledCatalogue::load(indexFile, {}, BundledKind::Templates).hasValue());
    std::ofstream(indexFile) << "[1, 2]";
    EXPECT_FALSE(BundledCatalogue::load(indexFile, {}, BundledKind::Templates).hasValue());
    EXPECT_FALSE(BundledCatalogue::load(home.path() / "none.json", {}, BundledKind::Templates).hasValue());
}

// The launch reads the templates' own index when it is at least as new as the whole one; one that is older (the
// whole index changed since) or damaged is passed over for the whole index.
TEST(BundledCatalogueTest, OneKindIsReadFromItsOwnIndexUnlessThatIsStale)
{
    testing_support::TempHome home;
    auto indexFile = home.path() / "catalogue" / "index.json";
    std::filesystem::create_directories(indexFile.parent_path());
    EXPECT_EQ(home.path() / "catalogue" / "index.templates.json",
        BundledCatalogue::kindIndexFile(indexFile, BundledKind::Templates));
    auto kindFile = BundledCatalogue::kindIndexFile(indexFile, BundledKind::Templates);
    // The two indexes list different ids, so the id found tells which file was read.
    base::Json whole { { "kinds", { { "templates", base::Json::array({ item("whole", "Whole", { "card" }) }) } } } };
    base::Json own { { "kinds", { { "templates", base::Json::array({ item("own", "Own", { "card" }) }) } } } };
    std::ofstream(indexFile) << whole.dump();
    // The ages are set relative to this time, because two files written one after the other may
    // get the same timestamp.
    auto now = std::filesystem::last_write_time(indexFile);
    struct Case {
        const char* name;
        std::string kindText;
        std::filesystem::file_time_type kindTime;
        const char* listed;
    };
    const Case cases[] = {
        { "newer", own.dump(), now + std::chrono::seconds(5), "own" },
        { "as new", own.dump(), now, "own" },
        { "older", own.dump(), now - std::chrono::seconds(5), "whole" },
        { "damaged", "{\"kinds\": [", now + std::chrono::seconds(5), "whole" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(kindFile) << c.kindText;
        // The time is set after the write, which would otherwise replace it with the current one.
        std::filesystem::last_write_time(kindFile, c.kindTime);
        // With an empty root the items are listed although their picture files do not exist here.
        auto loaded = BundledCatalogue::load(indexFile, {}, BundledKind::Templates);
        ASSERT_TRUE(loaded.hasValue());
        EXPECT_EQ(std::vector<std::string> { c.listed }, ids(loaded.value().search(BundledKind::Templates, "")));
        // The whole load never takes it.
        EXPECT_EQ(std::vector<std::string> { "whole" },
            ids(BundledCatalogue::load(indexFile, {}).value().search(BundledKind::Templates, "")));
    }
}

TEST(BundledCatalogueTest, SmallThumbnailLiesNextToTheThumbnail)
{
    // The ending is replaced in the last path part alone. In "a.b/c" the dot belongs to the
    // folder, so cutting at it would give "a.small.webp" instead of "a.b/c.small.webp".
    const std::pair<const char*, const char*> cases[] = {
        { "content/templates/a.png", "content/templates/a.small.webp" },
        { "content/templates/a.jpg", "content/templates/a.small.webp" },
        { "a.b/c.png", "a.b/c.small.webp" },
        { "a.b/c", "a.b/c.small.webp" },
        { "c", "c.small.webp" },
    };
    for (const auto& [thumbnail, small] : cases)
        EXPECT_EQ(small, BundledCatalogue::smallThumbnailOf(thumbnail)) << thumbnail;
}

} // namespace
