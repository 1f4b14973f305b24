/*
 * Checks the sticker pager and the functions that turn the asset catalogue's JSON into categories
 * and addresses. The pager tests put a catalogue into the shared AppData, show the pager in a
 * navigation controller and follow selections down through nested pagers to a sticker pack. The
 * catalogue tests call the sticker_catalogue functions directly with small JSON values and compare
 * whole addresses. Because AppData is shared, the fixture saves its catalogue first and puts it
 * back at the end.
 */
#include <gtest/gtest.h>

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/LMStickerCatalogue.h"
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "catalogues/screens/LMStickerSubMenuVC.h"
#include "catalogues/screens/StickerCatalogueScreens.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "shell/LMAsset.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

// Makes `count` copies of `each` that differ in their name alone, "c0", "c1" and so on; a "Name"
// already in `each` is overwritten.
base::Json categories(int count, const base::Json& each)
{
    base::Json list = base::Json::array();
    for (int i = 0; i < count; ++i) {
        auto category = each;
        category["Name"] = "c" + std::to_string(i);
        list.push_back(category);
    }
    return list;
}

base::Json assetsWith(base::Json topCategories)
{
    return base::Json { { "CDNPath", "https://cdn.example.com/assets/" },
        { "StickersSVG", { { "Path", "stickers" }, { "Categories", std::move(topCategories) } } } };
}

class StickerPagerTest : public ui::testing::ScreenTest {
protected:
    StickerPagerTest()
    {
        // Both registrations must come before a pager is instantiated by class name or a selection
        // opens a further screen.
        registerNavigationScreens();
        registerStickerCatalogueScreens();
    }
    ~StickerPagerTest() override
    {
        // Undoes what showTopLevel() wrote and empties the storyboard registry, so later tests in
        // the same process do not inherit either.
        shell::AppData::shared().assetsJsonObj() = m_savedAssets;
        ui::Storyboard::removeAll();
    }

    // The top-level pager over `assets`, shown at the root of a navigation controller.
    Ref<LMStickerSubMenuVC> showTopLevel(std::optional<base::Json> assets)
    {
        // The catalogue is in place before the pager exists, so the pager cannot pick up the one
        // left by an earlier case. An empty optional stands for no catalogue loaded.
        shell::AppData::shared().assetsJsonObj() = std::move(assets);
        auto pager = controls::LMToolBaseVC::instantiate<LMStickerSubMenuVC>(LMStickerSubMenuVC::kClassName);
        navigation = base::makeRef<ui::NavigationController>(pager);
        show(navigation);
        finishAnimations();
        return pager;
    }

    // Holds the stack of the latest showTopLevel() call; a further call replaces it.
    Ref<ui::NavigationController> navigation;

private:
    // Initialised before the constructor body and before any test runs, so it copies the catalogue
    // as it was before the first change.
    std::optional<base::Json> m_savedAssets { shell::AppData::shared().assetsJsonObj() };
};

// Pages of ten: the top level counts its search cell, a nested pager does not; blank cells fill the
// last page.
TEST_F(StickerPagerTest, PagesHoldTenCellsWithTheSearchCellOnTheTopLevelOnly)
{
    // A category without sub-categories; its content does not matter here, since only the number
    // of cells is counted.
    base::Json leaf = { { "Thumb", "t.svg" } };
    struct Case {
        const char* name;
        std::optional<base::Json> assets;
        size_t pages;
    };
    // With the search cell, 19 categories make 20 cells and exactly fill 2 pages, while 20 make 21
    // and need a third page with 9 blanks. A missing section or catalogue still leaves one page,
    // for the search cell.
    const Case cases[] = {
        { "19 categories", assetsWith(categories(19, leaf)), 2 },
        { "20 categories", assetsWith(categories(20, leaf)), 3 },
        { "no sticker section", base::Json { { "CDNPath", "https://cdn.example.com/" } }, 1 },
        { "no catalogue", std::nullopt, 1 },
        { "a category list with a non-dictionary", assetsWith(base::Json::array({ leaf, 3 })), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = showTopLevel(c.assets);
        EXPECT_TRUE(pager->mIsRootMenu);
        EXPECT_EQ(viewById<ui::PageControl>(*pager, "pageControl").numberOfPages(), long(c.pages));
        // The collection view counts blank cells too, so its item count is a multiple of ten: 30
        // for 20 categories.
        EXPECT_EQ(viewById<ui::CollectionView>(*pager, "stickerCollectionView").numberOfItems(0), c.pages * 10);
    }

    auto nested = controls::LMToolBaseVC::instantiate<LMStickerSubMenuVC>(LMStickerSubMenuVC::kClassName);
    // Giving the pager its categories before its view loads is what makes it a nested one. Ten
    // entries fit one page exactly; a counted search cell would make 11 and force a second page.
    nested->arrayStickerInfos = categories(10, leaf).get<std::vector<base::Json>>();
    nested->loadViewIfNeeded();
    EXPECT_FALSE(nested->mIsRootMenu);
    EXPECT_EQ(viewById<ui::PageControl>(*nested, "pageControl").numberOfPages(), 1);
    EXPECT_EQ(nested->entryCount(), 10u);
}

// A category with sub-categories opens another pager with the same base address; an empty or malformed
// sub-category list makes it a leaf, which opens its stickers; a sticker tap hands the canvas its address.
TEST_F(StickerPagerTest, CategoriesOpenNestedPagersDownToStickers)
{
    base::Json leaf = { { "Name", "Faces" }, { "Path", "faces" }, { "ItemCount", 3 }, { "PathPrefix", "sticker_" },
        { "PathExt", "svg" } };
    base::Json parent = { { "Name", "Animals" }, { "Categories", base::Json::array({ leaf }) } };
    // Has an empty "Categories" list but also a path and an item count, so it can be opened as a
    // leaf.
    base::Json emptyParent = { { "Name", "Empty" }, { "Categories", base::Json::array() }, { "Path", "e" },
        { "ItemCount", 1 }, { "PathExt", "png" } };
    auto pager = showTopLevel(assetsWith(base::Json::array({ parent, emptyParent })));

    // Index 0 is the search cell at the top level, so 1 is "Animals" and 2 is "Empty". The nested
    // pager has no search cell, and its index 0 is already its first category.
    pager->selectStickerCategory(1);
    finishAnimations();
    auto* nested = dynamic_cast<LMStickerSubMenuVC*>(navigation->topViewController());
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->mIsRootMenu);
    EXPECT_EQ(nested->baseURL, pager->baseURL);

    // A leaf opens the sticker pack panel on the category, its files under the pager's base.
    nested->selectStickerCategory(0);
    finishAnimations();
    auto* stickers = dynamic_cast<LMStickerDetailsSubmenuVC*>(navigation->topViewController());
    ASSERT_TRUE(stickers);
    EXPECT_EQ(stickers->partDescription(0), leaf);
    EXPECT_EQ(stickers->itemCount(0), 3);
    ASSERT_TRUE(stickers->stickerURL(0, 1));
    // Indexes start at 0 but file numbers at 1, so index 1 names "sticker_2.svg". The address
    // joins the pager's base, the category's path, prefix, number and extension.
    EXPECT_EQ(
        stickers->stickerURL(0, 1)->absoluteString(), "https://cdn.example.com/assets/stickers/faces/sticker_2.svg");

    pager->selectStickerCategory(2);
    finishAnimations();
    EXPECT_TRUE(dynamic_cast<LMStickerDetailsSubmenuVC*>(navigation->topViewController()));

    // The search cell does nothing outside the editing screen; a blank cell does nothing.
    navigation->popToRootViewController(false);
    pager->selectStickerCategory(0);
    // The search cell and two categories take indexes 0 to 2, so 7 lies among the blanks that fill
    // up the page.
    pager->selectStickerCategory(7);
    finishAnimations();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST(StickerCatalogueTest, AddressesFollowTheCatalogueNames)
{
    // The local name `base` does not get in the way of `base::Json` below, because lookup before
    // `::` considers namespaces and types but not variables.
    auto base = base::Url::parse("https://cdn.example.com/stickers/");
    struct Case {
        const char* name;
        base::Json leaf;
        int number;
        std::optional<std::string> sticker;
        std::optional<std::string> thumbnail;
    };
    // Digits pad with zeros: 7 becomes "007" with three and "07" with two. Without an extension
    // the sticker's address keeps its trailing dot, while the thumbnail falls back to "thumb" and
    // "png". A key of the wrong type counts as missing, so the string "3" pads nothing.
    const Case cases[] = {
        { "padded names",
            { { "Path", "p" }, { "PathPrefix", "s" }, { "PathDigits", 3 }, { "PathExt", "svg" },
                { "ThumbnailPrefix", "t" }, { "ThumbnailDigits", 2 }, { "ThumbnailExt", "webp" } },
            7, "https://cdn.example.com/stickers/p/s007.svg", "https://cdn.example.com/stickers/p/t07.webp" },
        { "defaults", base::Json::object(), 12, "https://cdn.example.com/stickers/12.",
            "https://cdn.example.com/stickers/thumb12.png" },
        { "keys of other types", { { "PathDigits", "3" }, { "PathExt", 5 }, { "ThumbnailPrefix", true } }, 1,
            "https://cdn.example.com/stickers/1.", "https://cdn.example.com/stickers/thumb1.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sticker_catalogue::stickerURL(base, c.leaf, c.number), c.sticker);
        EXPECT_EQ(sticker_catalogue::thumbnailURL(base, c.leaf, c.number), c.thumbnail);
        // Without a base address there is no sticker address, whatever the category holds.
        EXPECT_EQ(sticker_catalogue::stickerURL(std::nullopt, c.leaf, c.number), std::nullopt);
    }
    // A section without a path adds nothing to the CDN path, but a missing CDN path means no base
    // address at all, even if the section has its own.
    EXPECT_EQ(sticker_catalogue::baseURL(
                  base::Json { { "CDNPath", "https://h/c/" }, { "StickersSVG", base::Json::object() } })
                  ->absoluteString(),
        "https://h/c/");
    EXPECT_FALSE(sticker_catalogue::baseURL(base::Json { { "StickersSVG", { { "Path", "s" } } } }));
    // A negative count becomes 0, so callers can loop up to it without a check of their own.
    EXPECT_EQ(sticker_catalogue::itemCount({ { "ItemCount", -4 } }), 0);
    EXPECT_TRUE(sticker_catalogue::isSVGForTesting({ { "PathExt", "svg" } }));
    // The extension is compared with its case, so "SVG" is not taken for "svg".
    EXPECT_FALSE(sticker_catalogue::isSVGForTesting({ { "PathExt", "SVG" } }));
}

// Where no web service answers, the catalogue screen lists each leaf that holds stickers as one category.
TEST(StickerCatalogueTest, BundleCategoriesAreTheLeavesThatHoldStickers)
{
    base::Json faces
        = { { "Name", "Faces" }, { "Path", "faces" }, { "ItemCount", 2 }, { "PathPrefix", "s" }, { "PathExt", "svg" } };
    base::Json empty = { { "Name", "Empty" }, { "Path", "e" }, { "ItemCount", 0 } };
    base::Json cats = { { "Name", "Cats" }, { "Path", "cats" }, { "ItemCount", 1 }, { "PathExt", "png" } };
    // "Cats" sits one level down next to an empty leaf, so the walk has to descend and also skip.
    base::Json animals = { { "Name", "Animals" }, { "Categories", base::Json::array({ cats, empty }) } };
    struct Case {
        const char* name;
        base::Json assets;
        // Name, then sticker and thumbnail addresses of each category.
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> categories;
    };
    // "Animals" itself makes no category; its leaf "Cats" comes first because the walk goes down
    // before it moves on to "Faces". "Cats" has no prefix, hence "1.png", and thumbnails use the
    // default "thumb" names.
    const Case cases[] = {
        { "nested leaves depth first; empty leaves left out", assetsWith(base::Json::array({ animals, faces })),
            {
                { "Cats",
                    { { "https://cdn.example.com/assets/stickers/cats/1.png",
                        "https://cdn.example.com/assets/stickers/cats/thumb1.png" } } },
                { "Faces",
                    { { "https://cdn.example.com/assets/stickers/faces/s1.svg",
                          "https://cdn.example.com/assets/stickers/faces/thumb1.png" },
                        { "https://cdn.example.com/assets/stickers/faces/s2.svg",
                            "https://cdn.example.com/assets/stickers/faces/thumb2.png" } } },
            } },
        { "a bundle folder",
            base::Json { { "CDNPath", "file:///app/content/" },
                { "StickersSVG", { { "Path", "stickers" }, { "Categories", base::Json::array({ cats }) } } } },
            { { "Cats",
                { { "file:///app/content/stickers/cats/1.png", "file:///app/content/stickers/cats/thumb1.png" } } } } },
        { "no base address", base::Json { { "StickersSVG", { { "Categories", base::Json::array({ faces }) } } } }, {} },
        { "no sticker section", base::Json { { "CDNPath", "https://cdn.example.com/" } }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = sticker_catalogue::bundleCategories(c.assets);
        // Stops the test on a wrong count, because the loop below indexes the expected list by the
        // position in the result.
        ASSERT_EQ(made.size(), c.categories.size());
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].name, c.categories[i].first);
            // The category's name serves as its tag too, and its sequence is its position in the
            // result: "Cats" 0, "Faces" 1.
            EXPECT_EQ(made[i].tag, c.categories[i].first);
            EXPECT_EQ(made[i].sequence, std::int64_t(i));
            std::vector<std::pair<std::string, std::string>> addresses;
            for (auto& asset : made[i].assetList.assets)
                addresses.emplace_back(asset->url.absoluteString(), asset->thumbnail.absoluteString());
            EXPECT_EQ(addresses, c.categories[i].second);
        }
    }
}

} // namespace
