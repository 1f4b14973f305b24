/*
 * Checks how asset, template and category records are read from JSON, using texts written in the
 * tests and no network. A record is built only when its required members are usable; the other
 * members fall back to defaults or are converted, by rules that differ from member to member. The
 * lists add a second level: LMAssetList and LMTemplateList refuse an array holding a non-object
 * but drop objects that do not build, while parseCategoryList skips both kinds and refuses only a
 * value that is not an array.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/base/Json.h"
#include "platform/gfx/Image.h"
#include "services/LMAPIHelper.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMTemplateCategory.h"

namespace {

using base::Json;
using shell::LMAsset;
using shell::LMAssetCategory;
using shell::LMAssetList;
using shell::LMTemplate;
using shell::LMTemplateCategory;
using shell::LMTemplateList;

// The sequence of a record that has none, or has one that cannot be read; it places such records
// after the numbered ones when sorting.
constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();

// Calls value() so that a typing mistake in a test's JSON fails there, and is not taken for a
// record that was refused.
Json parse(const char* text)
{
    return base::parseJson(text).value();
}

TEST(AssetRecordTest, FieldsAndTheirDefaults)
{
    auto bare
        = LMAsset::initWithJSON(parse(R"({"url": "https://cdn.test/a.png", "thumbnail": "https://cdn.test/t.png"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ("", bare->type);
    EXPECT_TRUE(bare->tags.empty());
    // features is optional, so an absent list can be told from an empty one; tags is simply empty
    // in both cases.
    EXPECT_FALSE(bare->features);
    EXPECT_FALSE(bare->isColored);
    EXPECT_FALSE(bare->isSetSize);
    EXPECT_EQ("https://cdn.test/a.png", bare->url.absoluteString());

    // The last three members mean something only when built is true; the loop skips them for
    // refused records.
    struct Case {
        const char* name;
        const char* json;
        bool built;
        std::size_t tags;
        bool hasFeatures;
        bool isColored;
    };
    // A tags or features array counts as a whole: one element that is not text discards it. So
    // ["a", 5] leaves 0 tags, and ["color", 1] leaves no features and hence no color flag. The
    // flag needs a features element equal to color in any letter case; longer words and the same
    // word among the tags do not set it.
    const Case cases[] = {
        { "missing thumbnail", R"({"url": "https://x.test/a"})", false, 0, false, false },
        { "empty thumbnail", R"({"url": "https://x.test/a", "thumbnail": ""})", false, 0, false, false },
        { "malformed url", R"({"url": "not a url", "thumbnail": "https://x.test/t"})", false, 0, false, false },
        { "mixed tags", R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t", "tags": ["a", 5]})", true, 0,
            false, false },
        { "color in capitals", R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t", "features": ["COLOR"]})",
            true, 0, true, true },
        { "colors is not color",
            R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t", "features": ["colors", "colour"]})", true,
            0, true, false },
        { "color only among tags", R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t", "tags": ["color"]})",
            true, 1, false, false },
        { "features not all texts",
            R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t", "features": ["color", 1]})", true, 0, false,
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = LMAsset::initWithJSON(parse(c.json));
        ASSERT_EQ(c.built, static_cast<bool>(asset));
        if (!asset)
            continue;
        EXPECT_EQ(c.tags, asset->tags.size());
        EXPECT_EQ(c.hasFeatures, asset->features.has_value());
        EXPECT_EQ(c.isColored, asset->isColored);
    }
}

TEST(AssetRecordTest, ListsRejectWholeAnswersAndDropBadElements)
{
    const char* good = R"({"url": "https://x.test/a", "thumbnail": "https://x.test/t"})";
    struct Case {
        const char* name;
        std::string json;
        // Empty when the whole answer is refused, which is different from 0, an accepted list with
        // nothing in it.
        std::optional<std::size_t> count;
    };
    // The kind of bad element decides. The text "x" next to a good object refuses everything,
    // while an object without a thumbnail is only left out, so good, bad, good gives 2.
    const Case cases[] = {
        { "empty array", "[]", 0 },
        { "object and text", std::string("[") + good + ", \"x\"]", std::nullopt },
        { "an object", good, std::nullopt },
        { "a text", "\"Error\"", std::nullopt },
        { "one bad element dropped", std::string("[") + good + R"(, {"url": "https://x.test/b"}, )" + good + "]", 2 },
        { "all bad elements", R"([{}, {"url": 1}])", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept in a local variable because initWithJSON takes a pointer, where null stands for no
        // answer at all, as the last check shows.
        auto json = base::parseJson(c.json).value();
        auto list = LMAssetList::initWithJSON(&json);
        ASSERT_EQ(c.count.has_value(), list.has_value());
        if (list) {
            EXPECT_EQ(*c.count, list->assets.size());
        }
    }
    EXPECT_FALSE(LMAssetList::initWithJSON(nullptr));
}

// The grids size a cell by its thumbnail once it has loaded: every asset showing that thumbnail takes the size
// once, and only a change asks for a new layout.
TEST(AssetRecordTest, ALoadedThumbnailSizesItsAssetsOnce)
{
    // The first two assets share a thumbnail address and the third has its own, so one call should
    // size two of them and leave the third alone.
    auto json = parse(R"([{"url": "https://cdn.test/a.png", "thumbnail": "https://cdn.test/t.png"},
        {"url": "https://cdn.test/b.png", "thumbnail": "https://cdn.test/t.png"},
        {"url": "https://cdn.test/c.png", "thumbnail": "https://cdn.test/other.png"}])");
    auto list = LMAssetList::initWithJSON(&json);
    ASSERT_TRUE(list);
    auto thumbnail = gfx::Image::createTransparent({ 30, 20 }).value();
    auto wide = gfx::Image::createTransparent({ 90, 20 }).value();
    // An empty or unknown address matches no asset, so nothing changes and no new layout is asked
    // for.
    EXPECT_FALSE(list->recordThumbnailSize("", *thumbnail));
    EXPECT_FALSE(list->recordThumbnailSize("https://cdn.test/none.png", *thumbnail));
    EXPECT_TRUE(list->recordThumbnailSize("https://cdn.test/t.png", *thumbnail));
    // Both matching assets already have isSetSize, so the width of 90 is ignored and the loop
    // below still finds 30 by 20.
    EXPECT_FALSE(list->recordThumbnailSize("https://cdn.test/t.png", *wide)) << "the first size stays";
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(list->assets[i]->isSetSize);
        EXPECT_EQ(30, list->assets[i]->thumbnailWidth);
        EXPECT_EQ(20, list->assets[i]->thumbnailHeight);
    }
    EXPECT_FALSE(list->assets[2]->isSetSize);
}

TEST(AssetRecordTest, CategoriesReadLenientlyAndNeedAnAssetArray)
{
    // Conversions differ by member. The text "12" becomes the id 12, and 5 and true become the
    // texts "5" and "true", but the text "3" is not accepted as a sequence and gives kLargest.
    auto category = LMAssetCategory::initWithJSON(
        parse(R"({"id": "12", "name": 5, "tag": true, "sequence": "3", "lumettoAssets": []})"));
    ASSERT_TRUE(category);
    EXPECT_EQ(12, category->id);
    EXPECT_EQ("5", category->name);
    EXPECT_EQ("true", category->tag);
    EXPECT_EQ(kLargest, category->sequence);
    EXPECT_TRUE(category->assetList.assets.empty());

    // Booleans and fractions are accepted as a sequence: true counts as 1, and 4.7 is cut to 4.
    EXPECT_EQ(1, LMAssetCategory::initWithJSON(parse(R"({"sequence": true, "lumettoAssets": []})"))->sequence);
    EXPECT_EQ(4, LMAssetCategory::initWithJSON(parse(R"({"sequence": 4.7, "lumettoAssets": []})"))->sequence);
    EXPECT_FALSE(LMAssetCategory::initWithJSON(parse(R"({"name": "no assets"})")));
    EXPECT_FALSE(LMAssetCategory::initWithJSON(parse(R"({"lumettoAssets": {}})")));
    // This passes as an array, but the asset list inside refuses a text element, and the category
    // fails with it.
    EXPECT_FALSE(LMAssetCategory::initWithJSON(parse(R"({"lumettoAssets": ["x"]})")));
}

TEST(TemplateRecordTest, FieldsFollowTheLenientReaders)
{
    // src is the only member a template needs; everything else below is a default.
    auto bare = LMTemplate::initWithJSON(parse(R"({"src": "https://x.test/doc.json"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ("", bare->templateID);
    EXPECT_EQ("", bare->thumbnail);
    EXPECT_EQ("", bare->caption);
    EXPECT_FALSE(bare->userName);
    EXPECT_EQ(kLargest, bare->sequence);
    EXPECT_EQ(0, bare->thumbnailWidth);
    EXPECT_FALSE(bare->isEmoji);
    EXPECT_FALSE(bare->isAppIcon);

    EXPECT_FALSE(LMTemplate::initWithJSON(parse(R"({"caption": "no src"})")));
    EXPECT_FALSE(LMTemplate::initWithJSON(parse(R"({"src": ""})")));
    // Null counts as missing, whereas the number on the next line is converted to text and
    // accepted.
    EXPECT_FALSE(LMTemplate::initWithJSON(parse(R"({"src": null})")));
    EXPECT_EQ("5", LMTemplate::initWithJSON(parse(R"({"src": 5})"))->src);

    // The same 12 is dropped as userName but becomes the text "12" as caption. Sizes take number
    // texts and booleans, so "640" gives 640 and true gives 1, while an unreadable "wide" gives 0.
    auto full = LMTemplate::initWithJSON(parse(R"({"src": "s", "userName": 12, "caption": 12, "sequence": 3.9,
        "thumbnailWidth": "640", "thumbnailHeight": "wide", "srcWidth": true, "srcHeight": 0.1})"));
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->userName);
    EXPECT_EQ("12", full->caption);
    EXPECT_EQ(3, full->sequence);
    EXPECT_EQ(640, full->thumbnailWidth);
    EXPECT_EQ(0, full->thumbnailHeight);
    EXPECT_EQ(1, full->srcWidth);
    // Single precision, widened.
    EXPECT_EQ(static_cast<double>(0.1f), full->srcHeight);
    // Unlike the sizes, a sequence is not read from text, so "3" falls back to the largest value.
    EXPECT_EQ(kLargest, LMTemplate::initWithJSON(parse(R"({"src": "s", "sequence": "3"})"))->sequence);
    EXPECT_EQ(1, LMTemplate::initWithJSON(parse(R"({"src": "s", "sequence": true})"))->sequence);
}

TEST(TemplateRecordTest, TagFlags)
{
    struct Case {
        std::vector<std::string> tags;
        bool isEmoji;
        bool isAppIcon;
    };
    // The emoji flag is set by the word anywhere inside a tag, in any letter case. The icon flag
    // is stricter: icon must stand alone or be set off by a space, so "icons", "iconic" and
    // "app-icon" do not count.
    const Case cases[] = {
        { { "Cute Emoji Pack" }, true, false },
        { { "party-emoji" }, true, false },
        { { "my app  icon" }, false, true },
        { { "icon" }, false, true },
        { { "App Icon" }, false, true },
        { { "icons", "iconic", "app-icon" }, false, false },
        { {}, false, false },
    };
    for (const auto& c : cases) {
        // The row without tags needs a name of its own, because front() on an empty vector is
        // undefined.
        SCOPED_TRACE(c.tags.empty() ? std::string("none") : c.tags.front());
        Json object { { "src", "s" }, { "tags", c.tags } };
        auto item = LMTemplate::initWithJSON(object);
        ASSERT_TRUE(item);
        EXPECT_EQ(c.isEmoji, item->isEmoji);
        EXPECT_EQ(c.isAppIcon, item->isAppIcon);
    }
    // One number in the array discards all the tags, and the emoji flag goes with them.
    auto mixed = LMTemplate::initWithJSON(parse(R"({"src": "s", "tags": ["emoji", 5]})"));
    EXPECT_TRUE(mixed->tags.empty());
    EXPECT_FALSE(mixed->isEmoji);
}

TEST(TemplateRecordTest, ListsSortBySequenceAndCategoriesNeedTheirList)
{
    // The element with an empty src is dropped despite its sequence of 0. The others sort as 1, 3
    // and the default kLargest, which gives b, c, a.
    auto json = parse(R"([{"src": "c", "sequence": 3, "caption": "three"}, {"src": "", "sequence": 0},
        {"src": "a", "caption": ""}, {"src": "b", "sequence": 1, "caption": "one"}])");
    auto list = LMTemplateList::initWithJSON(&json);
    ASSERT_TRUE(list);
    ASSERT_EQ(3u, list->templates.size());
    EXPECT_EQ("b", list->templates[0].src);
    EXPECT_EQ("c", list->templates[1].src);
    EXPECT_EQ("a", list->templates[2].src);
    // Captions come in sorted order, not in the order of the input, and the empty caption of the
    // last template is left out.
    EXPECT_EQ((std::vector<std::string> { "one", "three" }), list->captions());

    // A single non-object refuses the whole list, although the first element would build.
    auto notObjects = parse(R"([{"src": "a"}, 3])");
    EXPECT_FALSE(LMTemplateList::initWithJSON(&notObjects));

    auto category = LMTemplateCategory::initWithJSON(
        parse(R"({"id": 7, "name": "Birthday", "tag": "bday", "sequence": 2, "photoResponses": [{"src": "a"}]})"));
    ASSERT_TRUE(category);
    EXPECT_EQ(7, category->id);
    EXPECT_EQ(2, category->sequence);
    EXPECT_EQ(1u, category->templateList.templates.size());
    EXPECT_EQ(
        kLargest, LMTemplateCategory::initWithJSON(parse(R"({"sequence": "2", "photoResponses": []})"))->sequence);
    // The list member must be present and be an array; an object in its place is refused just like
    // a missing member.
    EXPECT_FALSE(LMTemplateCategory::initWithJSON(parse(R"({"photoResponses": {}})")));
    EXPECT_FALSE(LMTemplateCategory::initWithJSON(parse(R"({"name": "none"})")));
}

TEST(CategoryListAdapterTest, KeepsOrderSkipsNonObjectsAndRejectsNonArrays)
{
    // Two of six elements remain. The text and the number are skipped, and {} and "dropped" fail
    // for lack of an asset array. Sequence 9 stays ahead of 1, so categories keep the order of the
    // input, unlike templates.
    auto value = parse(R"([{"name": "b", "sequence": 9, "lumettoAssets": []}, "text", {}, 4,
        {"name": "a", "sequence": 1, "lumettoAssets": []}, {"name": "dropped"}])");
    auto list = services::LMAPIHelper::parseCategoryList<LMAssetCategory>(value);
    ASSERT_TRUE(list);
    ASSERT_EQ(2u, list->size());
    EXPECT_EQ("b", (*list)[0].name);
    EXPECT_EQ("a", (*list)[1].name);
    EXPECT_FALSE(services::LMAPIHelper::parseCategoryList<LMAssetCategory>(parse(R"({"a": 1})")));
    EXPECT_FALSE(services::LMAPIHelper::parseCategoryList<LMAssetCategory>(Json("Error")));
    // The same adapter with the other record type: the second element is an object, but its
    // photoResponses is not an array, so one category is left.
    auto templates = services::LMAPIHelper::parseCategoryList<LMTemplateCategory>(
        parse(R"([{"photoResponses": [{"src": "x"}]}, {"photoResponses": 3}])"));
    ASSERT_TRUE(templates);
    EXPECT_EQ(1u, templates->size());
}

} // namespace
