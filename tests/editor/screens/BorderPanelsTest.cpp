/*
 * Opens the border panels of the editing screen and checks both what the panels show and what
 * reaches the canvas. The catalogue test works on plain values, while the fixture tests open a
 * blank canvas, bring up a panel in the bottom tool's navigation stack and call its methods as a
 * tap or a slider would. Panels are found by type at the top of that stack and controls by
 * identifier. Pushes and frame loads need a settle before their outcome can be read; a check made
 * without one reads the state in between on purpose.
 */
#include <gtest/gtest.h>

#include "controls/LMBorderGridPanel.h"
#include "controls/LMColorButton.h"
#include "editor/LMBorderCatalogue.h"
#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "editor/screens/LMBorderDetailsSubmenuVC.h"
#include "editor/screens/LMBordersSubMenuVC.h"
#include "editor/screens/LMEditCustomBorderVC.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "platform/gfx/Image.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    // The helpers look everything up afresh on each call and keep nothing, so after a push or a
    // pop a test has to ask top again.
    class BorderPanelsTest : public EditScreenTest {
    protected:
        // The start panel is closed before the tool grid is used, and the last settle lets the
        // pack list arrive on the stack so that top can find it.
        Ref<LMEditMainVC> openBorders()
        {
            auto screen = openBlankCanvas();
            settle();
            closeStartPanel(*screen);
            grid(*screen).openBorders();
            settle();
            return screen;
        }
        // The tool grid is the root of the bottom stack, so front finds it even with panels above
        // it. The cast is to a reference: any other root ends the test with std::bad_cast.
        static LMEditSubMenuMainVC& grid(LMEditMainVC& screen)
        {
            return dynamic_cast<LMEditSubMenuMainVC&>(*screen.navBottomTool()->viewControllers().front());
        }
        // Null when the panel on top is of another type, which is how the tests tell which panel
        // is open. Callers assert the pointer before they use it.
        template<typename T> static T* top(LMEditMainVC& screen)
        {
            return dynamic_cast<T*>(screen.navBottomTool()->topViewController());
        }
        // The cell of an entry on the first page (pages fill row by row, the layout column by column).
        static size_t itemFor(size_t entry) { return (entry % 5) * 2 + entry / 5; }
        static ui::Button& button(ui::ViewController& panel, const char* identifier)
        {
            return testing_support::viewById<ui::Button>(panel, identifier);
        }
        // The reference serves twice: to read a slider's values, and to pass as the sender when a
        // test plays the slider's part.
        static kit::RangeSlider& slider(ui::ViewController& panel, const char* identifier)
        {
            return testing_support::viewById<kit::RangeSlider>(panel, identifier);
        }
        // A swatch without a colour gives an empty optional, which is unequal to any colour, so
        // the comparison fails instead of reading a missing value.
        static std::optional<gfx::Color> swatch(ui::ViewController& panel, const char* identifier)
        {
            return testing_support::viewById<controls::LMColorButton>(panel, identifier).color();
        }
        // Null means that no frame is drawn, either because none was picked or because the picked
        // one is still loading.
        static Ref<gfx::Image> frameImage(LMEditMainVC& screen)
        {
            return screen.editorView()->frameLayers().imgBorderLayer()->image();
        }
    };

    TEST(BorderCatalogueTest, FileNamesAndPages)
    {
        struct NameCase {
            base::Json pack;
            int n;
            const char* thumbnail;
            const char* image;
        };
        // Without ThumbnailDigits the number is written as it is. With it the number is padded
        // with zeros to that width, so 12 at three digits gives 012 and 3 at two digits gives 03.
        // The setting pads the image name as well as the thumbnail name.
        const NameCase names[] = {
            { base::Json::object(), 12, "thumb12.jpg", "img12.png" },
            { { { "ThumbnailDigits", 3 } }, 12, "thumb012.jpg", "img012.png" },
            { { { "ThumbnailDigits", 2 } }, 3, "thumb03.jpg", "img03.png" },
            { { { "ThumbnailPrefix", "t" }, { "ThumbnailExt", "png" }, { "PathPrefix", "frame" },
                  { "PathExt", "webp" } },
                7, "t7.png", "frame7.webp" },
        };
        for (const auto& c : names) {
            EXPECT_EQ(border_catalogue::thumbnailFileName(c.pack, c.n), c.thumbnail);
            EXPECT_EQ(border_catalogue::imageFileName(c.pack, c.n), c.image);
        }
        // Path is the folder of a pack's numbered files, but Thumb is resolved against the base
        // itself: film.png lies beside the film folder, not in it.
        auto base = base::Url::parse("https://cdn.example.com/borders/");
        base::Json pack { { "Path", "film" }, { "Thumb", "film.png" } };
        EXPECT_EQ(border_catalogue::borderImageURL(base, pack, 2), "https://cdn.example.com/borders/film/img2.png");
        EXPECT_EQ(
            border_catalogue::borderThumbnailURL(base, pack, 2), "https://cdn.example.com/borders/film/thumb2.jpg");
        EXPECT_EQ(border_catalogue::packThumbnailURL(base, pack), "https://cdn.example.com/borders/film.png");
        // Without a base there is no URL at all, rather than a relative one.
        EXPECT_FALSE(border_catalogue::borderImageURL(std::nullopt, pack, 2));

        struct PageCase {
            size_t entries;
            size_t pages;
        };
        // Ten entries fill a page: 10 still fit on one, 11 need a second, 24 need three, and an
        // empty list has no page.
        for (auto c : { PageCase { 24, 3 }, PageCase { 10, 1 }, PageCase { 11, 2 }, PageCase { 0, 0 } })
            EXPECT_EQ(LMBorderGridPanel::pageCount(c.entries), c.pages) << c.entries;
        struct OffsetCase {
            double offset;
            size_t page;
        };
        // The nearest page wins, at a page width of 300: 720 is 2.4 pages and gives 2, 160 is just
        // past the half and gives 1, 140 just short of it gives 0. An offset of 9000 is held to
        // the last of the three pages, 2.
        for (auto c : { OffsetCase { 2.4 * 300, 2 }, OffsetCase { 0, 0 }, OffsetCase { 160, 1 }, OffsetCase { 140, 0 },
                 OffsetCase { 9000, 2 } })
            EXPECT_EQ(LMBorderGridPanel::pageForOffset(c.offset, 300, 3), c.page) << c.offset;
    }

    TEST_F(BorderPanelsTest, BorderToolListsTheBundledPacksAndPutsAFrameOnTheCanvas)
    {
        auto screen = openBorders();
        auto* list = top<LMBordersSubMenuVC>(*screen);
        ASSERT_TRUE(list) << "the Border tool opens the pack list";
        auto canvas = screen->editorView();
        // The blank canvas has no border yet, so there is nothing to delete. The same button is
        // checked again once a frame has been kept.
        EXPECT_TRUE(button(*list, "btnDelete").isHidden());
        std::vector<std::string> names;
        for (const auto& entry : list->arrayBorderInfos)
            names.push_back(entry.value("Name", ""));
        // Custom is listed only where the canvas allows it, and then comes first. It moves the
        // packs up by one, so the indices below depend on this flag.
        bool custom = canvas->frameLayers().availableForCustomBorder();
        std::vector<std::string> expected { "Classic", "Film", "Colour", "Patterns", "Playful" };
        if (custom)
            expected.insert(expected.begin(), "Custom");
        EXPECT_EQ(names, expected);
        // The page has ten cells although the list has five or six entries; the rest are blank.
        EXPECT_EQ(viewById<ui::CollectionView>(*list, "borderCollectionView").numberOfItems(0), 10u);
        EXPECT_EQ(viewById<ui::PageControl>(*list, "pageControl").numberOfPages(), 1u);

        // Each pack's files are in the bundle: the thumbnails load.
        settle(0.5);
        // Custom is skipped because it is no bundled pack. Entries turn into items through
        // itemFor: entry 1 is item 2, and entry 5, the first of the second row, is item 1.
        for (size_t index = custom ? 1 : 0; index < list->arrayBorderInfos.size(); ++index) {
            auto* cell = viewById<ui::CollectionView>(*list, "borderCollectionView").cellForItem({ 0, itemFor(index) });
            ASSERT_TRUE(cell) << index;
            auto* image = dynamic_cast<ui::ImageView*>(cell->viewWithTag(100));
            EXPECT_TRUE(image && image->image()) << names[index];
        }
        // A blank cell ignores taps.
        list->collectionViewDidSelectItem(viewById<ui::CollectionView>(*list, "borderCollectionView"), { 0, 9 });
        settle(0.5);
        // The same panel has to be on top still, as list is used again below.
        ASSERT_EQ(top<LMBordersSubMenuVC>(*screen), list);

        // Film is entry 1, or entry 2 after Custom, so the tapped item is 2 or 4.
        list->collectionViewDidSelectItem(
            viewById<ui::CollectionView>(*list, "borderCollectionView"), { 0, itemFor(custom ? 2 : 1) });
        settle(0.5);
        auto* detail = top<LMBorderDetailsSubmenuVC>(*screen);
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->dicBorderInfo.value("Name", ""), "Film");
        EXPECT_EQ(detail->count, 6);
        EXPECT_EQ(LMBorderGridPanel::entryForItem(1), 5u) << "the second row starts with the sixth entry";
        // Item 12 is the third cell of the second page, the top of its second column: ten entries
        // of the first page plus one give entry 11.
        EXPECT_EQ(LMBorderGridPanel::entryForItem(12), 11u) << "pages read on";
        EXPECT_FALSE(button(*detail, "btnBack").isHidden());
        EXPECT_TRUE(button(*detail, "btnApply").isHidden());

        // No settle follows this pick, so the checks below see the panel in mid-load: the buttons
        // have changed over and the URL is set, but there is no image yet.
        detail->collectionViewDidSelectItem(viewById<ui::CollectionView>(*detail, "borderCollectionView"), { 0, 0 });
        EXPECT_TRUE(LMProgressHUD::isShowing()) << "the HUD shows while the frame loads off the main thread";
        EXPECT_FALSE(frameImage(*screen));
        EXPECT_TRUE(button(*detail, "btnBack").isHidden());
        EXPECT_FALSE(button(*detail, "btnApply").isHidden());
        // Item 0 stands for img1.png, as the files are numbered from 1. Only the end of the URL is
        // compared, which leaves the base open.
        EXPECT_TRUE(canvas->frameLayers().borderImageWebUrl().ends_with("borders/film/img1.png"))
            << canvas->frameLayers().borderImageWebUrl();
        settle(0.5);
        ASSERT_TRUE(frameImage(*screen)) << "the frame loads from the bundle";
        EXPECT_FALSE(LMProgressHUD::isShowing());
        EXPECT_TRUE(canvas_border::hasBorder(*canvas));

        // Cancel takes the frame off but stays in this panel, with the Back button shown again, so
        // another frame can be picked from the same pointer.
        detail->clickOnCancelButton();
        EXPECT_FALSE(frameImage(*screen));
        EXPECT_FALSE(button(*detail, "btnBack").isHidden());
        detail->collectionViewDidSelectItem(
            viewById<ui::CollectionView>(*detail, "borderCollectionView"), { 0, itemFor(1) });
        settle(0.5);
        // OK keeps the frame and takes the stack down to the tool grid. The pointers to the panels
        // are not used after this; list is looked up again.
        detail->clickOnOKButton();
        settle(0.5);
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        EXPECT_TRUE(frameImage(*screen));

        grid(*screen).startTool(LM_EDIT_TOOL_TYPE::_BORDER);
        settle();
        list = top<LMBordersSubMenuVC>(*screen);
        ASSERT_TRUE(list);
        EXPECT_FALSE(button(*list, "btnDelete").isHidden());
        // Removal takes effect within the call: the canvas and the button are checked with no
        // settle between.
        list->onRemoveBorder();
        EXPECT_FALSE(canvas_border::hasBorder(*canvas));
        EXPECT_TRUE(button(*list, "btnDelete").isHidden());
    }

    // The borders ship with the app and nothing of them is fetched: offline the Borders tool opens its list as
    // online, with no offline alert, and a border goes on the canvas.
    TEST_F(BorderPanelsTest, BordersWorkOffline)
    {
        // Set before the screen is opened, so the whole run is offline. As the first local it is
        // also destroyed last.
        testing_support::ScopedEnvironment offline("VANTOR_NETWORK", "offline");
        auto screen = openBlankCanvas();
        settle();
        closeStartPanel(*screen);
        grid(*screen).startTool(LM_EDIT_TOOL_TYPE::_BORDER);
        settle(0.5);
        EXPECT_FALSE(dynamic_cast<ui::AlertController*>(screen->presentedViewController())) << "an offline alert";
        auto* list = top<LMBordersSubMenuVC>(*screen);
        ASSERT_TRUE(list) << "the Border tool opens the pack list";
        bool custom = screen->editorView()->frameLayers().availableForCustomBorder();
        list->collectionViewDidSelectItem(
            viewById<ui::CollectionView>(*list, "borderCollectionView"), { 0, itemFor(custom ? 2 : 1) });
        settle(0.5);
        auto* detail = top<LMBorderDetailsSubmenuVC>(*screen);
        ASSERT_TRUE(detail);
        detail->collectionViewDidSelectItem(viewById<ui::CollectionView>(*detail, "borderCollectionView"), { 0, 0 });
        settle(0.5);
        ASSERT_TRUE(frameImage(*screen)) << "the frame loads offline";
        detail->clickOnOKButton();
        settle(0.5);
        EXPECT_TRUE(canvas_border::hasBorder(*screen->editorView()));
        // Looked for a second time, since an alert could also come up when the frame is loaded
        // rather than when the tool opens.
        EXPECT_FALSE(dynamic_cast<ui::AlertController*>(screen->presentedViewController()));
    }

    TEST_F(BorderPanelsTest, CustomBorderPanelSetsLinesAndCancelRemovesEverything)
    {
        auto screen = openBorders();
        auto canvas = screen->editorView();
        auto& frame = canvas->frameLayers();
        // A frame image is put on first so that Cancel has more to remove than the lines the panel
        // draws.
        canvas_border::setBorderImage(*canvas, makeImage(30, 30));
        // The panel is made directly instead of through the Custom entry, so the test runs whether
        // or not the list offers it.
        auto panel = controls::LMToolBaseVC::instantiate<LMEditCustomBorderVC>(LMEditCustomBorderVC::kClassName);
        ASSERT_TRUE(panel);
        screen->navBottomTool()->pushViewController(panel, false);
        settle();
        EXPECT_EQ(frame.outerBorderWidth(), 4) << "opening shows a line at once";
        EXPECT_EQ(slider(*panel, "sliderOuter").selectedMaximum(), 4);
        EXPECT_EQ(slider(*panel, "sliderInner").selectedMaximum(), 0);
        EXPECT_EQ(slider(*panel, "sliderCorner").maxValue(), 150);
        EXPECT_EQ(swatch(*panel, "viewColorOuter"), gfx::Color(0, 0, 0, 1));
        EXPECT_EQ(swatch(*panel, "viewColorInner"), gfx::Color(1, 1, 1, 1));

        // The slider passed in tells the panel which measure changed, and the upper value is the
        // one used: 10 becomes the inner width.
        panel->rangeSliderDidChange(slider(*panel, "sliderInner"), 0, 10);
        EXPECT_EQ(frame.innerBorderWidth(), 10);
        EXPECT_EQ(frame.imgInnerBorderLayer()->frame().minX(), 4) << "the inner line starts where the outer ends";
        // Widening the outer line from 4 to 12 has to push the inner line along, from 4 to 12.
        panel->rangeSliderDidChange(slider(*panel, "sliderOuter"), 0, 12);
        EXPECT_EQ(frame.imgInnerBorderLayer()->frame().minX(), 12);
        // The radius is set on the picture view's layer, not on the frame layers.
        panel->rangeSliderDidChange(slider(*panel, "sliderCorner"), 0, 30);
        EXPECT_EQ(canvas->imgView()->layer().cornerRadius(), 30);
        panel->pickedColor(true, gfx::Color(1, 0, 0));
        EXPECT_EQ(frame.outerBorderColor(), gfx::Color(1, 0, 0));

        panel->clickOnCancelButton();
        settle();
        EXPECT_FALSE(canvas_border::hasBorder(*canvas)) << "lines, radius and the frame image are gone";

        // A canvas whose outer line is 12 wide keeps it.
        frame.setOuterBorderWidth(12);
        // A fresh panel on a canvas that already has an outer line must take over its width; the
        // opening width of 4 is for a canvas without one.
        auto again = controls::LMToolBaseVC::instantiate<LMEditCustomBorderVC>(LMEditCustomBorderVC::kClassName);
        screen->navBottomTool()->pushViewController(again, false);
        settle();
        EXPECT_EQ(frame.outerBorderWidth(), 12);
        EXPECT_EQ(slider(*again, "sliderOuter").selectedMaximum(), 12);
    }

} // namespace
} // namespace editor_screens_test
