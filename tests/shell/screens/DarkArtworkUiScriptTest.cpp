// Dark artwork on near-black grounds: the sticker catalogue's black music notes (its ground is near-black in
// both appearances) and the home's near-black meme tool icon in the dark appearance get a light outline; the
// icon shows as it is on the light home. Pixels are read from the rendered window.
#include <gtest/gtest.h>

#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "catalogues/screens/LMGraphicNavigationVC.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/window/Screen.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

double luma(gfx::Pixel pixel)
{
    return pixel.a == 0 ? 0 : (0.299 * pixel.r + 0.587 * pixel.g + 0.114 * pixel.b) / pixel.a;
}

class DarkArtworkUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The program draws SVG thumbnails (its launch turns this on).
    DarkArtworkUiScriptTest() { kit::ImageDownloader::shared().setSvgDecodingEnabled(true); }
    ~DarkArtworkUiScriptTest() override { kit::ImageDownloader::shared().setSvgDecodingEnabled(false); }

    // The share of the window's pixels inside the rectangle (window points) that are light.
    double lightShare(gfx::Rect rectInWindow)
    {
        auto shot = host->snapshot();
        double scale = ui::Screen::main().scale();
        int light = 0;
        int all = 0;
        for (int y = int(rectInWindow.minY() * scale); y < int(rectInWindow.maxY() * scale); y += 2) {
            for (int x = int(rectInWindow.minX() * scale); x < int(rectInWindow.maxX() * scale); x += 2) {
                ++all;
                if (luma(shot->pixelAt(x, y)) > 0.5)
                    ++light;
            }
        }
        return all ? double(light) / all : 0;
    }

    double lumaAt(gfx::Point pointInWindow)
    {
        auto shot = host->snapshot();
        double scale = ui::Screen::main().scale();
        return luma(shot->pixelAt(int(pointInWindow.x * scale), int(pointInWindow.y * scale)));
    }
};

TEST_P(DarkArtworkUiScriptTest, MusicNotesOfTheStickerCatalogueShowOnTheDarkGround)
{
    run(blankSquareCanvas() + testing_support::roads::stickersTool(), "open");
    auto* catalogue = shownStickerCatalogue();
    ASSERT_TRUE(catalogue);
    auto* row = stickerCategoryRow(*catalogue, "Music");
    ASSERT_TRUE(row) << "the bundle's music stickers";
    run("wait 1.0\nsettle", "thumbnails");
    auto* note = row->itemCollectionView->cellForItem({ 0, 0 });
    ASSERT_TRUE(note);
    auto area = note->convertRectToView(note->bounds(), nullptr);

    run("appearance light\nwait 0.3\nscreenshot 92-music-light", "light");
    EXPECT_GT(lightShare(area), 0.02) << "the note's outline shows on the catalogue's near-black ground";
    run("appearance dark\nwait 0.3\nscreenshot 93-music-dark", "dark");
    EXPECT_GT(lightShare(area), 0.02) << "and on its black ground in the dark appearance";
    // The appearance is the process's: the next test starts light.
    run("appearance light\nwait 0.3", "restore");
}

TEST_P(DarkArtworkUiScriptTest, NearBlackToolIconOfTheHomeShowsOnTheDarkGround)
{
    run("wait 1.5\ndrag #toolCollectionView by -300 0 0.4\nwait 2.0", "home");
    // The icon view is the tool cell's first view: its left edge, halfway down, is the tile's own edge.
    auto tileEdge = [&]() -> std::optional<gfx::Point> {
        auto* cell = dynamic_cast<ui::CollectionViewCell*>(host->findView("#homeTool.home_tool_jestora"));
        if (!cell || cell->contentView().subviews().empty())
            return std::nullopt;
        auto* icon = cell->contentView().subviews().front().get();
        auto frame = icon->convertRectToView(icon->bounds(), nullptr);
        return gfx::Point { frame.minX() + 0.5, frame.midY() };
    };

    run("appearance light\nwait 0.3\nscreenshot 94-home-tools-light", "light");
    auto edge = tileEdge();
    ASSERT_TRUE(edge);
    EXPECT_LT(lumaAt(*edge), 0.2) << "the tile as it is";
    run("appearance dark\nwait 0.3\nscreenshot 95-home-tools-dark", "dark");
    edge = tileEdge();
    ASSERT_TRUE(edge);
    EXPECT_GT(lumaAt(*edge), 0.5) << "a light outline around the tile";
    run("appearance light\nwait 0.3", "restore");
}

INSTANTIATE_TEST_SUITE_P(Phone, DarkArtworkUiScriptTest, ::testing::Values("iphone"));

} // namespace
