// The menus of the projects tab draw each action's symbol beside its title, in the title's colour: a folder's
// Rename and Delete, reached from the start page by a long press (Escape closes it), and the folder's own more
// menu. Every symbol of the project grid's menu is a picture of the bundle.
#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/controls/BundleSymbols.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/MenuView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/Screen.h"
#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/LMProjectsBaseVC.h"
#include "projects/store/LMLocalProject.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

// Value-parameterised fixture: the suite is instantiated twice at the end of the file, so each
// test body runs against an iPhone and an iPad, and coordinates have to be computed from the live
// views instead of written down.
class MenuSymbolsUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The share of the symbol's pixels on the rendered window that are drawn in that colour.
    double shareInColour(const ui::View& symbol, gfx::Color colour)
    {
        // Converting to a null view gives window coordinates in points, while the snapshot is
        // addressed in pixels, hence the scale. At scale 2 an edge from 10 to 30 covers pixels 20
        // to 59, the upper bound being left out.
        auto rect = symbol.convertRectToView(symbol.bounds(), nullptr);
        double scale = ui::Screen::main().scale();
        auto shot = host->snapshot();
        int inColour = 0, all = 0;
        for (int y = int(rect.minY() * scale); y < int(rect.maxY() * scale); ++y) {
            for (int x = int(rect.minX() * scale); x < int(rect.maxX() * scale); ++x) {
                auto pixel = shot->pixelAt(x, y);
                ++all;
                // Dividing by alpha undoes premultiplication, so a half-transparent edge pixel
                // with red 64 and alpha 128 compares as 0.5. The alpha test has to come first to
                // avoid dividing by zero; transparent pixels still count in the total.
                if (pixel.a > 0 && std::abs(pixel.r / double(pixel.a) - colour.red) < 0.15
                    && std::abs(pixel.g / double(pixel.a) - colour.green) < 0.15
                    && std::abs(pixel.b / double(pixel.a) - colour.blue) < 0.15)
                    ++inColour;
            }
        }
        // A symbol with an empty frame gives 0, which then fails the caller's threshold.
        return all ? double(inColour) / all : 0;
    }

    // Needs the menu to be open. A failed ASSERT leaves this helper alone, not the test that
    // called it, so the remaining symbols are skipped and the test goes on.
    void expectSymbols(const std::vector<std::pair<std::string, gfx::Color>>& symbols)
    {
        for (const auto& [name, colour] : symbols) {
            SCOPED_TRACE(name);
            auto* symbol = dynamic_cast<ui::ImageView*>(host->findView("#menuSymbol." + name));
            ASSERT_TRUE(symbol) << "no symbol beside the action";
            EXPECT_TRUE(symbol->image());
            // Thin strokes fill little of the frame, so the bar is low: of 1600 pixels in a 40 by
            // 40 symbol, more than 80 must match.
            EXPECT_GT(shareInColour(*symbol, colour), 0.05) << "the symbol is drawn in its title's colour";
        }
    }
};

TEST_P(MenuSymbolsUiScriptTest, AFoldersMenuAndItsMoreMenuShowTheirSymbols)
{
    run("wait 1.5\ntap #viewTabProjects\nwait 0.8\nexpect #segmentControl\n", "projects");
    auto* segment = host->findView("#segmentControl");
    ASSERT_TRUE(segment);
    // Centre plus a quarter of the width is three quarters across: x = 150 on a control 200 wide,
    // the middle of its right half.
    gfx::Point folders = host->centerOf(*segment) + gfx::Point { segment->bounds().width() / 4, 0 };
    run("tap " + at(folders) + "\nwait 0.5\ntap \"New folder\"\nwait 0.5\ntype \"Trips\"\ntap \"Save\"\nwait 0.5\n",
        "new folder");
    auto* grid = dynamic_cast<ui::CollectionView*>(host->findView("#foldersCollectionView"));
    ASSERT_TRUE(grid);
    run("longpress " + at(itemCentre(*grid, 2)) + " 0.8\nwait 0.3\nexpect \"Rename\"\nscreenshot 71-folder-menu",
        "folder menu");
    // These resolved colours serve the last check too, so the script must return to the light
    // appearance before it.
    auto label = ui::DynamicColor::label().resolved();
    auto red = ui::DynamicColor::systemRed().resolved();
    expectSymbols({ { "square.and.pencil", label }, { "trash", red } });
    run("appearance dark\nwait 0.3\nscreenshot 72-folder-menu-dark", "dark");
    expectSymbols(
        { { "square.and.pencil", ui::DynamicColor::label().dark }, { "trash", ui::DynamicColor::systemRed().dark } });
    // Escape has to close the first menu before the folder is tapped; the missing "Rename" proves
    // that it did.
    run("appearance light\nwait 0.3\nkey escape\nwait 0.3\nexpect-not \"Rename\"\ntap \"Trips\"\nwait 1.0\ntap "
        "#btnMore\nwait 0.3\nexpect \"Add projects\"\nscreenshot 73-folder-more-menu",
        "more menu");
    expectSymbols({ { "plus", label }, { "checkmark.circle", label } });
}

TEST_P(MenuSymbolsUiScriptTest, EverySymbolOfTheProjectGridsMenuIsInTheBundle)
{
    auto list = LMProjectsBaseVC::instantiate<LMProjectListVC>();
    ASSERT_TRUE(list);
    // Both states of the flag are tried, so an action that depends on it has its symbol checked
    // too.
    for (bool favorite : { false, true }) {
        auto project = std::make_shared<LMLocalProject>();
        project->projectId = "project";
        project->isFavorite = favorite;
        for (const auto& action : list->projectMenu(project).actions) {
            SCOPED_TRACE(action.title);
            EXPECT_TRUE(ui::bundleSymbolImage(action.imageName, 20));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Phone, MenuSymbolsUiScriptTest, ::testing::Values("iphone"));
INSTANTIATE_TEST_SUITE_P(Pad, MenuSymbolsUiScriptTest, ::testing::Values("ipad"));

} // namespace
