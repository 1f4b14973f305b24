// The meme tools panel and the meme sticker page without a canvas: their entries, pages and the page that
// follows a swipe in either orientation.
#include <gtest/gtest.h>

#include "catalogues/screens/LMLocalStickerVC.h"
#include "catalogues/screens/LMMemeMenuVC.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "tests/services/screens/OnlineScreensTestSupport.h"
#include "tests/support/ViewById.h"
#include "text/TextImages.h"

namespace services_testing {
namespace {

    using testing_support::viewById;

    // The main screen's configuration is shared by all tests. The destructor sets it back to the
    // phone, so the landscape case cannot affect later tests even when an ASSERT ends it early.
    class MemePanelsTest : public OnlineScreensTest {
    protected:
        MemePanelsTest()
        {
            // Both scenes are registered before any test creates a page, since pages are
            // instantiated by class name.
            LMMemeMenuVC::registerScene();
            LMLocalStickerVC::registerScene();
        }
        ~MemePanelsTest() override { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }

        Ref<LMMemeMenuVC> openMenu()
        {
            auto menu = controls::LMToolBaseVC::instantiate<LMMemeMenuVC>(LMMemeMenuVC::kClassName);
            push(menu);
            return menu;
        }
    };

    TEST_F(MemePanelsTest, MenuEntriesAndTheStickerPageItOpens)
    {
        auto menu = openMenu();
        ASSERT_EQ(menu->editItems.size(), 3u);
        const char* expected[][2]
            = { { "sub_meme_text", "MEME Text" }, { "sub_keep_calm", "KEEP CALM" }, { "sub_memes", "MEMEs" } };
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(menu->editItems[i].at("image"), expected[i][0]);
            EXPECT_EQ(menu->editItems[i].at("title"), expected[i][1]);
            EXPECT_TRUE(textImageNamed(expected[i][0])) << "bundled: " << expected[i][0];
        }
        // Without a canvas the text entries do nothing; the third opens the sticker page.
        menu->selectItem(0);
        menu->selectItem(1);
        // The menu has three entries, so index 7 is out of range and must be ignored.
        menu->selectItem(7);
        EXPECT_EQ(topScreen(), menu.get());
        menu->selectItem(2);
        auto* page = dynamic_cast<LMLocalStickerVC*>(topScreen());
        ASSERT_TRUE(page);
        // Showing the page logs a screen event; it is the last one because nothing else has
        // happened since.
        EXPECT_EQ(analytics->events().back().parameters["screen_name"], "LMLocalStickerVC");

        // OK on the sticker page ends the whole stack at its root.
        page->clickOnOKButton();
        // The stack was home, menu and sticker page. Ending at home shows that OK skips the menu
        // instead of going back one step.
        EXPECT_EQ(topScreen(), home.get());
    }

    TEST_F(MemePanelsTest, StickerPageShowsTwentyNineOnThreePagesOfTen)
    {
        auto page = controls::LMToolBaseVC::instantiate<LMLocalStickerVC>(LMLocalStickerVC::kClassName);
        push(page);
        auto& grid = viewById<ui::CollectionView>(*page, "emojiCollectionView");
        EXPECT_EQ(page->memeCount, 29);
        EXPECT_EQ(viewById<ui::PageControl>(*page, "pageControl").numberOfPages(), 3u);
        EXPECT_EQ(viewById<ui::PageControl>(*page, "pageControl").currentPage(), 0u);
        // The grid reports 3 x 10 = 30 items for 29 pictures, so the last page is as full as the
        // others. The spare item is hidden rather than left out.
        EXPECT_EQ(grid.numberOfItems(0), 30u);
        struct Case {
            size_t item;
            bool hidden;
        };
        // Items count from 0 and pictures from 1: item 28 shows picture 29, the last one, and item
        // 29 is the hidden spare.
        for (auto c : { Case { 0, false }, Case { 28, false }, Case { 29, true } }) {
            auto cell = page->cellForItem(grid, { 0, c.item });
            EXPECT_EQ(cell->isHidden(), c.hidden) << c.item;
        }
        // The bundle holds every thumbnail and picture the page names.
        EXPECT_EQ(LMLocalStickerVC::thumbnailName(29), "meme_menu_icon_29.png");
        EXPECT_EQ(LMLocalStickerVC::imageName(1), "meme_img_1.png");
        for (std::int64_t number = 1; number <= 29; ++number) {
            EXPECT_TRUE(textImageNamed(LMLocalStickerVC::thumbnailName(number))) << number;
            EXPECT_TRUE(textImageNamed(LMLocalStickerVC::imageName(number))) << number;
        }
        page->pickMeme(29);
        // Without a canvas the pick has nowhere to go, and the page stays on top.
        EXPECT_EQ(topScreen(), page.get());
    }

    TEST_F(MemePanelsTest, SwipedPageIsShownInEitherOrientation)
    {
        struct Case {
            const char* name;
            ui::Screen::Configuration screen;
        };
        const Case cases[] = {
            { "portrait", ui::Screen::Configuration::phone() },
            { "landscape", { { 844, 390 }, 3, ui::UserInterfaceIdiom::Phone } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The screen is configured before the page is created, so that the page is laid out
            // for this orientation.
            ui::Screen::main().configure(c.screen);
            auto page = controls::LMToolBaseVC::instantiate<LMLocalStickerVC>(LMLocalStickerVC::kClassName);
            push(page);
            auto& grid = viewById<ui::CollectionView>(*page, "emojiCollectionView");
            double width = grid.frame().width();
            grid.setContentOffset({ width * 2, 0 }, false);
            // Setting the offset from code is not a swipe, so the test calls the end-of-swipe
            // handler itself. Two grid widths give page index 2.
            page->scrollViewDidEndDecelerating(grid);
            EXPECT_EQ(viewById<ui::PageControl>(*page, "pageControl").currentPage(), 2u);
            // An offset of 0.6 widths lies past the middle of the first page, so it counts as page
            // 1 and not 0.
            grid.setContentOffset({ width * 0.6, 0 }, false);
            page->scrollViewDidEndDecelerating(grid);
            EXPECT_EQ(viewById<ui::PageControl>(*page, "pageControl").currentPage(), 1u);
            // The page control scrolls the grid to its page.
            viewById<ui::PageControl>(*page, "pageControl").setCurrentPage(0);
            page->pageControlChanged();
            // The scroll to the page is given a second to finish before the offset is read.
            host->advance(1.0);
            EXPECT_EQ(grid.contentOffset().x, 0);
            // The page is popped so that the next orientation starts from the home screen again.
            navigation->popViewController(false);
        }
        struct OffsetCase {
            double offset;
            long page;
        };
        // The page is the nearest one, with the exact middle going to the next. For a width of 390
        // the middle is 195: 194 is still page 0, 195 is page 1, and 780 / 390 is page 2.
        for (auto c : { OffsetCase { 0, 0 }, OffsetCase { 194, 0 }, OffsetCase { 195, 1 }, OffsetCase { 780, 2 } })
            EXPECT_EQ(LMLocalStickerVC::pageForOffset(c.offset, 390), c.page) << c.offset;
    }

} // namespace
} // namespace services_testing
