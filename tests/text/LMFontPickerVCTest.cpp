/*
 * Runs the shared font picker without a window and reads back what its category strip and font
 * grid would show. The helpers ask the picker itself, as the data source of both lists, for counts
 * and cells, so an entry need not be on screen to be checked. A choice made in the grid is
 * followed along three paths: the notification it posts, the favourites kept in the user defaults,
 * and the colours and order of the grid afterwards. The picker is shared, so the fixture releases
 * it after each test.
 */
#include "text/LMFontPickerVC.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/NotificationNames.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"
#include "text/FontHelper.h"

namespace {

using testing_support::viewById;

// One entry of the category strip or the font grid as the picker shows it.
struct ShownEntry {
    std::string title;
    bool highlighted;
    gfx::Color color;
};

// Builds the cell anew on each call, so the result is a snapshot: call it again after a selection
// to see the change. Items are looked up in section 0.
ShownEntry entryOf(LMFontPickerVC& picker, const char* list, size_t item)
{
    auto cell = picker.cellForItem(viewById<ui::CollectionView>(picker, list), { 0, item });
    auto& label = viewById<ui::Label>(*cell, "lblTitle");
    return { label.text(), label.isHighlighted(), label.textColor().resolved() };
}

size_t entries(LMFontPickerVC& picker, const char* list)
{
    return picker.numberOfItems(viewById<ui::CollectionView>(picker, list), 0);
}

// The colour of the grid entry of the text's current font.
constexpr gfx::Color kCurrentFontColor { 0, 0.5, 1, 1 };

class FontPickerTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so the picker is released while the
    // temporary home and the main loop still exist.
    ~FontPickerTest() override { LMFontPickerVC::releaseShared(); }

    Ref<LMFontPickerVC> picker()
    {
        auto shown = LMFontPickerVC::shared();
        shown->loadViewIfNeeded();
        return shown;
    }

    testing_support::TempHome home;
    ui::testing::ManualMainLoop loop;
};

TEST_F(FontPickerTest, OpensOnTheFirstCatalogueCategoryWithoutFavourites)
{
    auto shown = picker();
    size_t categories = entries(*shown, "categoryCollectionView");
    // Three is the least that makes sense here: favourites, one catalogue category and the
    // installed fonts.
    ASSERT_GE(categories, 3u);
    EXPECT_EQ(entryOf(*shown, "categoryCollectionView", 0).title, "Favorites");
    EXPECT_EQ(entryOf(*shown, "categoryCollectionView", categories - 1).title, "Installed Fonts");
    EXPECT_FALSE(entryOf(*shown, "categoryCollectionView", 0).highlighted);
    EXPECT_TRUE(entryOf(*shown, "categoryCollectionView", 1).highlighted);
    EXPECT_GT(entries(*shown, "fontsCollectionView"), 0u);
    EXPECT_EQ(LMFontPickerVC::shared(), shown) << "one picker per editing screen";
}

TEST_F(FontPickerTest, ChoosingAFontAnnouncesItAndKeepsItFirstAmongFavourites)
{
    std::vector<std::string> announced;
    auto token = base::NotificationCenter::defaultCenter().addObserver(shell::updateTextFontNameNotification,
        [&](const base::Notification& note) { announced.push_back(std::any_cast<std::string>(note.object)); });
    auto shown = picker();
    auto& grid = viewById<ui::CollectionView>(*shown, "fontsCollectionView");
    // Item 1 is chosen before item 0, so the favourites end up in the opposite order to the
    // announcements.
    shown->collectionViewDidSelectItem(grid, { 0, 1 });
    shown->collectionViewDidSelectItem(grid, { 0, 0 });
    ASSERT_EQ(announced.size(), 2u);
    // The chosen font is marked as the current one, the other no longer.
    EXPECT_EQ(entryOf(*shown, "fontsCollectionView", 0).color, kCurrentFontColor);
    EXPECT_NE(entryOf(*shown, "fontsCollectionView", 1).color, kCurrentFontColor);
    auto stored = loadFavoriteFonts(*base::UserDefaults::standard());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.front()["FontName"], announced.back());

    shown->selectCategory(0);
    EXPECT_TRUE(entryOf(*shown, "categoryCollectionView", 0).highlighted);
    ASSERT_EQ(entries(*shown, "fontsCollectionView"), 2u);
    // Choosing the second favourite moves it to the top, as the current font.
    auto second = entryOf(*shown, "fontsCollectionView", 1).title;
    // This is the font announced first, now at index 1 because the later choice went above it.
    // Choosing it announces it again, which makes the last announcement equal the first.
    shown->collectionViewDidSelectItem(grid, { 0, 1 });
    EXPECT_EQ(entryOf(*shown, "fontsCollectionView", 0).title, second);
    EXPECT_EQ(entryOf(*shown, "fontsCollectionView", 0).color, kCurrentFontColor);
    EXPECT_EQ(announced.back(), announced.front());
    base::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(FontPickerTest, GridItemSizesByDevice)
{
    EXPECT_EQ(LMFontPickerVC::fontItemSize(false, 390), (gfx::Size { 180, 45 }));
    // The wide layout divides what is left of the width by four: (820 - 20 - 30) / 4 = 192.5
    // points.
    EXPECT_EQ(LMFontPickerVC::fontItemSize(true, 820), (gfx::Size { (820 - 20 - 30) / 4.0, 45 }));
}

} // namespace
