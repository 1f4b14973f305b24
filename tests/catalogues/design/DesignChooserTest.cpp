/*
 * Checks how a design format in the catalogue JSON turns into a canvas of an accepted size, and
 * which screen a pick leads to. The plain tests call the catalogue functions and the cell size
 * calculation with values written out here. The fixture tests put a catalogue into AppData, show
 * the chooser, call its selection methods and look at what is then on top of the navigation
 * controller. The catalogue has to be in AppData before the chooser is shown. AppData is shared by
 * the process, so the catalogue and the phone flag are saved and put back.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/LMDesignCatalogue.h"
#include "catalogues/screens/LMDesignPerviewVC.h"
#include "catalogues/screens/LMDesignTemplateListVC.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMCustomCanvasSizeVC.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/catalogues/design/DesignScreenTest.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

// Sizes a design opens at: none without a positive size, shrunk (keeping the shape) past the editor's
// limits of 8192 points a side and 36 million points of area.
TEST(DesignCanvasSizeTest, SizesAreRefusedOrShrunkToTheEditorLimits)
{
    struct Case {
        const char* name;
        gfx::Size asked;
        std::optional<gfx::Size> opened;
    };
    const double nan = std::nan("");
    // The smaller of the two scales wins and fractions are cut off. A side of 20000 is scaled by
    // 0.4096, turning 100 into 40. For 16000 by 9000 the side limit alone would give 8192 by 4608,
    // still over 36 million, so the area's scale of 0.5 applies. The limit itself, 8192 by 4394,
    // has an area of 35,995,648 and passes unchanged. Sides below one point are raised to 1.
    const Case cases[] = {
        { "a catalogue size", { 1080, 1920 }, gfx::Size { 1080, 1920 } },
        { "the limit itself", { 8192, 4394 }, gfx::Size { 8192, 4394 } },
        { "no width", { 0, 1080 }, std::nullopt },
        { "no sizes", { 0, 0 }, std::nullopt },
        { "a negative height", { 1080, -5 }, std::nullopt },
        { "not a number", { nan, 100 }, std::nullopt },
        { "endless", { INFINITY, 100 }, std::nullopt },
        { "one side too long", { 20000, 100 }, gfx::Size { 8192, 40 } },
        { "too large an area", { 100000, 100000 }, gfx::Size { 6000, 6000 } },
        { "past both", { 16000, 9000 }, gfx::Size { 8000, 4500 } },
        { "below one point", { 0.2, 0.5 }, gfx::Size { 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused size is an empty optional, so it equals only the cases that expect
        // std::nullopt.
        EXPECT_EQ(design_catalogue::acceptedCanvasSize(c.asked), c.opened);
    }
}

TEST(DesignCatalogueTest, DesignItemsCarryTheThumbnailAndBaseAddressWhenThereIsOne)
{
    base::Json square = { { "Name", "Square" }, { "Thumb", "square.svg" }, { "Width", 1080 }, { "Height", 1080 } };
    base::Json withBase = { { "CDNPath", "https://cdn.example.com/content/" },
        { "DesignTemplates", { { "Path", "designs" }, { "items", base::Json::array({ square }) } } } };
    // The base address is "CDNPath" followed by the catalogue's "Path" and a slash; thumbnails are
    // appended to it directly.
    auto base = design_catalogue::baseURL(withBase);
    ASSERT_TRUE(base);
    auto item = design_catalogue::designItem(design_catalogue::items(withBase).at(0), base);
    // The inner item is the catalogue's record with the base address added, so whoever receives it
    // can resolve further files without the catalogue.
    auto expectedInner = square;
    expectedInner["basePath"] = "https://cdn.example.com/content/designs/";
    EXPECT_EQ(item,
        (base::Json { { "key", "Square" }, { "name", "Square" },
            { "icon", "https://cdn.example.com/content/designs/square.svg" }, { "item", expectedInner } }));

    // Without "CDNPath" there is no base address, even though the items themselves are readable.
    base::Json withoutBase = { { "DesignTemplates", { { "items", base::Json::array({ square }) } } } };
    EXPECT_FALSE(design_catalogue::baseURL(withoutBase));
    auto bare = square;
    // An old "basePath" must not survive when there is no base: the expected inner item is the
    // plain square, and the "icon" key is left out altogether.
    bare["basePath"] = "stale";
    EXPECT_EQ(design_catalogue::designItem(bare, std::nullopt),
        (base::Json { { "key", "Square" }, { "name", "Square" }, { "item", square } }));

    struct SizeCase {
        const char* name;
        base::Json item;
        gfx::Size size;
    };
    // A side that is absent or not a number counts as 0, which the size check then refuses.
    // Numbers pass through a 32-bit float, so 0.1 comes back as double(0.1f), while 2.5 is exact
    // in both.
    const SizeCase sizes[] = {
        { "both sides", square, { 1080, 1080 } },
        { "no height", { { "Width", 1080 } }, { 1080, 0 } },
        { "sizes as text", { { "Width", "1080" }, { "Height", "1920" } }, { 0, 0 } },
        { "read as 32-bit floats", { { "Width", 0.1 }, { "Height", 2.5 } }, { double(0.1f), 2.5 } },
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(design_catalogue::itemSize(c.item), c.size);
    }
    EXPECT_TRUE(
        design_catalogue::items({ { "DesignTemplates", { { "items", base::Json::array({ square, 1 }) } } } }).empty());
}

class DesignChooserTest : public design_screens_test::DesignScreenTest {
protected:
    DesignChooserTest()
    {
        // The tests pick these by index: 0 is an ordinary format, 1 has no sizes, 2 is past the
        // limits and 3 asks for a custom size.
        base::Json formats = base::Json::array({
            { { "Name", "Square" }, { "Thumb", "square.svg" }, { "Width", 1080 }, { "Height", 1080 } },
            { { "Name", "Sizeless" }, { "Thumb", "none.svg" } },
            { { "Name", "Huge" }, { "Width", 40000 }, { "Height", 20000 } },
            { { "Name", "Custom" }, { "Width", 1000 }, { "Height", 1000 }, { "AllowCustom", true } },
        });
        shell::AppData::shared().assetsJsonObj() = base::Json { { "CDNPath", "https://cdn.example.com/content/" },
            { "DesignTemplates", { { "Path", "designs" }, { "items", formats } } } };
    }
    ~DesignChooserTest() override { shell::AppData::shared().assetsJsonObj() = m_savedAssets; }

    // The chooser at the root of a navigation controller shown in the window.
    Ref<LMDesignTemplateListVC> showChooser(bool fromEditMode)
    {
        // The mode is set on the new chooser before it is shown, so it is in place when its view
        // appears.
        auto chooser = ui::Storyboard::named("Design")->instantiate<LMDesignTemplateListVC>("LMDesignTemplateListVC");
        chooser->fromEditMode = fromEditMode;
        showInNavigation(chooser);
        finishAnimations();
        return chooser;
    }

private:
    // This initialiser runs before the constructor's body, so it copies the catalogue as it was
    // before the test's own replaces it.
    std::optional<base::Json> m_savedAssets { shell::AppData::shared().assetsJsonObj() };
};

TEST_F(DesignChooserTest, APickOpensTheEditorOrThePreviewAtAnAcceptedSize)
{
    struct Case {
        const char* name;
        size_t row;
        bool fromEditMode;
        std::optional<gfx::Size> opened;
        bool preview;
    };
    // The size check comes before the choice of screen, so a format without sizes opens nothing in
    // either mode. For 40000 by 20000 the side limit is the tighter one: a scale of 0.2048 gives
    // 8192 by 4096.
    const Case cases[] = {
        { "a format", 0, false, gfx::Size { 1080, 1080 }, false },
        { "a format from the editor", 0, true, gfx::Size { 1080, 1080 }, true },
        { "a format without sizes", 1, false, std::nullopt, false },
        { "a format without sizes from the editor", 1, true, std::nullopt, true },
        { "a format past the limits", 2, false, gfx::Size { 8192, 4096 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chooser = showChooser(c.fromEditMode);
        ASSERT_EQ(chooser->mCanvasList.size(), 4u);
        chooser->selectDesign(c.row);
        auto* top = navigation->topViewController();
        // A refusal leaves the chooser on top and shows a message, which has to be dismissed
        // before the next case shows its own chooser.
        if (!c.opened) {
            EXPECT_EQ(top, chooser.get());
            finishAnimations();
            dismissRefusal();
            continue;
        }
        // Built from the chooser's own list and base address, so the comparison covers what is
        // handed to the next screen and not how the record is made.
        auto expectedItem = design_catalogue::designItem(chooser->mCanvasList[c.row], chooser->baseURL);
        if (c.preview) {
            auto* preview = dynamic_cast<LMDesignPerviewVC*>(top);
            ASSERT_TRUE(preview);
            EXPECT_EQ(preview->canvasSize, c.opened);
            EXPECT_EQ(preview->designItem, expectedItem);
        } else {
            auto* editor = dynamic_cast<LMEditMainVC*>(top);
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->canvasInputs.mEditMode, shell::LM_MODE::_DESIGN);
            EXPECT_EQ(editor->canvasInputs.canvasSize, *c.opened);
            EXPECT_EQ(editor->canvasInputs.designItem, expectedItem);
        }
        // Replaces the screens of this case with an empty one, so the next case starts from a
        // fresh chooser.
        show(base::makeRef<ui::ViewController>());
        finishAnimations();
    }
}

TEST_F(DesignChooserTest, TheCustomFormatAsksForASizeFirst)
{
    auto chooser = showChooser(false);
    chooser->selectDesign(3);
    finishAnimations();
    // The dialog is presented over the window and not pushed, so the navigation controller still
    // has the chooser on top.
    auto* dialog = dynamic_cast<LMCustomCanvasSizeVC*>(window->topViewController());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(navigation->topViewController(), chooser.get());
    dialog->dismiss(false);
    finishAnimations();

    // The dialog's answer is given by hand. A width of 0 is refused and the chooser stays; 800 by
    // 600 then opens the editor.
    chooser->didSetCustomCanvasSize({ 0, 600 });
    EXPECT_EQ(navigation->topViewController(), chooser.get());
    chooser->didSetCustomCanvasSize({ 800, 600 });
    auto* editor = dynamic_cast<LMEditMainVC*>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->canvasInputs.canvasSize, (gfx::Size { 800, 600 }));
    // A custom size carries a record made for that size, not the "Custom" entry of the catalogue
    // with its 1000 by 1000.
    EXPECT_EQ(editor->canvasInputs.designItem, shell::AppData::customCanvasSize(true, 800, 600));
}

// A last row with fewer formats than the others keeps their columns: its cells line up under the first row's
// instead of spreading across the width.
TEST_F(DesignChooserTest, TheLastRowKeepsTheColumnsOfTheRowsAbove)
{
    struct Case {
        const char* name;
        ui::Screen::Configuration screen;
        size_t columns;
    } cases[]
        = { { "phone", ui::Screen::Configuration::phone(), 3 }, { "tablet", ui::Screen::Configuration::pad(), 6 } };
    bool wasPhone = shell::AppData::shared().iphoneFlag;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Screen::main().configure(c.screen);
        // Has to agree with the configured screen before the chooser is shown, since the expected
        // number of columns depends on the kind of device.
        shell::AppData::shared().iphoneFlag = c.screen.idiom == ui::UserInterfaceIdiom::Phone;
        // The list comes to 8 formats on the phone and 17 on the tablet, so the last row is one
        // cell short in both.
        base::Json formats = base::Json::array();
        // Two full rows and a third with all but one.
        for (size_t i = 0; i < 3 * c.columns - 1; ++i)
            formats.push_back({ { "Name", "Format " + std::to_string(i) }, { "Width", 1000 }, { "Height", 1000 } });
        shell::AppData::shared().assetsJsonObj() = base::Json { { "DesignTemplates", { { "items", formats } } } };
        // Made anew after the screen was configured, so that the grid gets that screen's width,
        // which is checked below.
        window = ui::Window::create();
        auto chooser = showChooser(false);
        auto* grid = &viewById<ui::CollectionView>(*chooser, "designCollectionView");
        ASSERT_TRUE(grid);
        EXPECT_NEAR(grid->bounds().width(), c.screen.size.width, 0.5);
        grid->layoutIfNeeded();
        for (size_t item = 0; item < formats.size(); ++item) {
            auto placed = grid->layoutAttributesForItem({ 0, item });
            // The cell of the first row in the same column: with three columns, item 7 is compared
            // with item 1. Items of the first row are compared with themselves.
            auto column = grid->layoutAttributesForItem({ 0, item % c.columns });
            ASSERT_TRUE(placed && column) << item;
            EXPECT_NEAR(placed->frame.minX(), column->frame.minX(), 0.01) << item;
            // Makes sure that later items really lie in a lower row; equal x positions alone would
            // also hold for cells on top of each other.
            EXPECT_EQ(placed->frame.minY() > column->frame.minY(), item >= c.columns) << item;
        }
    }
    shell::AppData::shared().iphoneFlag = wasPhone;
}

TEST(DesignChooserGridTest, CellsFitThreeColumnsOnAPhoneAndSixOnATablet)
{
    // Three cells of 111 take 333 of the 375 points and leave 42 for the gaps, and a fourth would
    // not fit. On the tablet six cells of 116 take 696 of 768 and leave 72. In both cases the
    // height is the width plus 30.
    EXPECT_EQ(LMDesignTemplateListVC::cellSize(375, true), (gfx::Size { 111, 141 }));
    EXPECT_EQ(LMDesignTemplateListVC::cellSize(768, false), (gfx::Size { 116, 146 }));
}

} // namespace
