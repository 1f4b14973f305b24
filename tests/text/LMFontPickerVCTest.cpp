#include "text/LMFontPickerVC.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/NotificationNames.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/TempHome.h"
#include "text/FontHelper.h"

namespace {

class FontPickerTest : public ::testing::Test {
protected:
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
    ASSERT_GE(shown->arrayFontCategories.size(), 3u);
    EXPECT_EQ(shown->arrayFontCategories.front()["Name"], "Favorites");
    EXPECT_EQ(shown->arrayFontCategories.back()["Name"], "Installed Fonts");
    EXPECT_EQ(shown->mSelectedCategoryIndex, 1);
    EXPECT_FALSE(shown->mIsSelectedFavoriteCategory);
    EXPECT_FALSE(shown->mFontList.empty());
    EXPECT_EQ(LMFontPickerVC::shared(), shown) << "one picker per editing screen";
}

TEST_F(FontPickerTest, ChoosingAFontAnnouncesItAndKeepsItFirstAmongFavourites)
{
    std::vector<std::string> announced;
    auto token = base::NotificationCenter::defaultCenter().addObserver(shell::updateTextFontNameNotification,
        [&](const base::Notification& note) { announced.push_back(std::any_cast<std::string>(note.object)); });
    auto shown = picker();
    auto& grid = *shown->fontsCollectionView;
    shown->collectionViewDidSelectItem(grid, { 0, 1 });
    shown->collectionViewDidSelectItem(grid, { 0, 0 });
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(shown->mSelectedFontName, announced.back());
    auto stored = loadFavoriteFonts(*base::UserDefaults::standard());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.front()["FontName"], announced.back());

    shown->selectCategory(0);
    EXPECT_TRUE(shown->mIsSelectedFavoriteCategory);
    ASSERT_EQ(shown->mFontList.size(), 2u);
    // Choosing the second favourite moves it to the top.
    shown->collectionViewDidSelectItem(grid, { 0, 1 });
    EXPECT_EQ(shown->mFontList.front()["FontName"], announced.back());
    EXPECT_EQ(announced.back(), announced.front());
    base::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(FontPickerTest, GridItemSizesByDevice)
{
    EXPECT_EQ(LMFontPickerVC::fontItemSize(false, 390), (gfx::Size { 180, 45 }));
    EXPECT_EQ(LMFontPickerVC::fontItemSize(true, 820), (gfx::Size { (820 - 20 - 30) / 4.0, 45 }));
}

} // namespace
