/*
 * Tests the sticker pack panel by driving it as a tool screen would be driven: a set description
 * goes in as JSON, the panel is pushed onto a navigation, and taps, scrolls and buttons are then
 * sent to it. The fixture builds the panel and, where a test needs one, a photo canvas that is
 * registered as current before the panel is tapped. The tests read results back from the panel's
 * tables, strips and URLs, from the canvas objects, and from the log of posted notifications kept
 * by the base fixture. Stickers that must load without a network are put into the shared image
 * cache first, under the address the panel will build for them.
 */
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"

#include <gtest/gtest.h>

#include "StickerCatalogueTestSupport.h"
#include "catalogues/screens/LMStickerSubmenuCell.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageCache.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "projects/store/LMRecentManager.h"
#include "tests/support/ViewById.h"

namespace {

using sticker_testing::StickerScreensTest;
using testing_support::viewById;

// The .invalid top-level domain is reserved and does not resolve, so a sticker missing from the
// cache cannot come from a real server.
constexpr const char* kBase = "https://stickers.invalid/packs";
constexpr const char* kStickerSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
                                    R"(<circle cx="20" cy="20" r="18" fill="#ff8800"/></svg>)";

// Every openPanel call replaces toolNavigation but leaves the earlier navigation view under root,
// so a test that opens several panels removes the old view first.
class StickerPackPanelTest : public StickerScreensTest {
protected:
    // As the program draws SVG thumbnails; without it a stored SVG would count as a damaged cache entry.
    StickerPackPanelTest() { kit::ImageDownloader::shared().setSvgDecodingEnabled(true); }
    // The downloader is shared by the whole process, so the flag is put back here or it would
    // carry over into later tests.
    ~StickerPackPanelTest() override { kit::ImageDownloader::shared().setSvgDecodingEnabled(false); }

    // The panel for the set, on a tool navigation over a root panel, as the sticker set menu pushes it.
    Ref<LMStickerDetailsSubmenuVC> openPanel(
        base::Json set, std::optional<std::string> basePath = kBase, Ref<ui::ViewController> setMenu = nullptr)
    {
        auto panel
            = controls::LMToolBaseVC::instantiate<LMStickerDetailsSubmenuVC>(LMStickerDetailsSubmenuVC::kClassName);
        // The description is set before the push, so the panel already has its parts when it comes
        // on screen.
        EXPECT_TRUE(panel);
        panel->setStickerSet(std::move(set), std::move(basePath));
        toolNavigation = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
        toolNavigation->view().setFrame({ 0, 500, 390, controls::LMToolBaseVC::kPanelHeight });
        root->view().addSubview(toolNavigation->view().shared_from_this());
        // An optional screen between the root and the panel makes "one step back" and "back to the
        // root" end in different places.
        if (setMenu)
            toolNavigation->pushViewController(setMenu, false);
        toolNavigation->pushViewController(panel, false);
        host->advance(0.5);
        return panel;
    }

    // A photo canvas, current while the test runs.
    Ref<LMEditorView> openCanvas()
    {
        auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 480 });
        // This is a copy, so the changes below reach the canvas only through setInputs, which
        // comes before setupEditor.
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = { 390, 480 };
        inputs.mEditMode = shell::LM_MODE::_PHOTO;
        auto bitmap = gfx::BitmapContext::create({ 100, 80 }, 1);
        inputs.image = bitmap.value()->makeImage();
        canvas->setInputs(inputs);
        root->view().addSubview(canvas);
        canvas->setupEditor();
        currentCanvas = LMEditorView::installCurrent(canvas);
        return canvas;
    }

    static LMStickerSubmenuCell* row(LMStickerDetailsSubmenuVC& panel, size_t part)
    {
        // The result is null both when the table has no cell for the part and when the cell is of
        // another type, so callers check it. They also ask again after reloadData, because rows
        // are reused.
        return dynamic_cast<LMStickerSubmenuCell*>(pages(panel).cellForRow({ 0, part }));
    }

    // The outer table has one row per part; each row holds a strip of its own that scrolls
    // sideways in pages of ten.
    static ui::TableView& pages(LMStickerDetailsSubmenuVC& panel)
    {
        return viewById<ui::TableView>(panel, "tblStickerPages");
    }

    // A tap on sticker `item` of `part` as the strip reports it.
    static void tapSticker(LMStickerDetailsSubmenuVC& panel, size_t part, size_t item)
    {
        auto* strip = row(panel, part);
        // A failed ASSERT leaves only this helper, which is why it returns void; the calling test
        // runs on.
        ASSERT_NE(strip, nullptr);
        // The index path carries only the item, so the strip passed along is what tells the panel
        // which part was tapped.
        panel.collectionViewDidSelectItem(*strip->collectionView, { 0, item });
    }

    Ref<ui::NavigationController> toolNavigation;
    // As a member of the derived fixture this is released before the base destructor closes the
    // window.
    std::optional<LMEditorView::CurrentRegistration> currentCanvas;
};

TEST_F(StickerPackPanelTest, PartsPagesAndFileNamesFollowTheSetDescription)
{
    struct Case {
        const char* name;
        base::Json set;
        std::int64_t parts;
        std::vector<std::int64_t> itemCounts;
        // Expected addresses for item 0 of part 0, whose file number is 1 because numbering starts
        // at one.
        std::optional<std::string> firstThumbnail;
        std::optional<std::string> firstSticker;
    };
    // Without name keys a thumbnail is "thumb", the number and ".png", while a sticker is the
    // number and a bare dot. Digits pad with zeros, so 3 digits turn 1 into 001. The top-level
    // count is part 0 and each page adds a part: three pages give 1 + 3 = 4. One malformed page
    // empties the others too, so the count of 5 beside "odd" becomes 0, yet both still count as
    // parts and part 0 keeps its 3.
    const Case cases[] = {
        { "one part of 23 without name keys", { { "ItemCount", 23 }, { "Path", "faces" } }, 1, { 23 },
            std::string(kBase) + "/faces/thumb1.png", std::string(kBase) + "/faces/1." },
        { "three digits and own names",
            { { "ItemCount", 4 }, { "Path", "shapes" }, { "ThumbnailPrefix", "thumb" }, { "ThumbnailDigits", 3 },
                { "PathPrefix", "sticker_" }, { "PathDigits", 2 }, { "PathExt", "svg" } },
            1, { 4 }, std::string(kBase) + "/shapes/thumb001.png", std::string(kBase) + "/shapes/sticker_01.svg" },
        { "three pages: four parts, part 0 first",
            { { "ItemCount", 2 },
                { "Pages", { { { "ItemCount", 11 } }, base::Json::object(), { { "ItemCount", 1 } } } } },
            4, { 2, 11, 0, 1 }, std::string(kBase) + "/thumb1.png", std::string(kBase) + "/1." },
        { "a page that is no dictionary empties every page",
            { { "ItemCount", 3 }, { "Pages", { { { "ItemCount", 5 } }, "odd" } } }, 3, { 3, 0, 0 },
            std::string(kBase) + "/thumb1.png", std::string(kBase) + "/1." },
        { "a count of another type", { { "ItemCount", "7" } }, 1, { 0 }, std::string(kBase) + "/thumb1.png",
            std::string(kBase) + "/1." },
        { "an empty description", base::Json::object(), 1, { 0 }, std::string(kBase) + "/thumb1.png",
            std::string(kBase) + "/1." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = openPanel(c.set);
        auto& partPages = viewById<ui::PageControl>(*panel, "pageControl");
        // With a single part there is nothing to page through, so the control is hidden and its
        // page count is left unchecked.
        EXPECT_EQ(partPages.isHidden(), c.parts == 1);
        if (c.parts > 1) {
            EXPECT_EQ(partPages.numberOfPages(), size_t(c.parts));
        }
        EXPECT_EQ(pages(*panel).numberOfRows(0), size_t(c.parts));
        for (std::int64_t part = 0; part < c.parts; ++part) {
            EXPECT_EQ(panel->itemCount(part), c.itemCounts[size_t(part)]) << "part " << part;
        }
        auto* first = row(*panel, 0);
        ASSERT_NE(first, nullptr);
        // Whole pages of ten; the fillers of the last page are hidden.
        size_t items = size_t((c.itemCounts[0] + 9) / 10 * 10);
        // 23 stickers give (23 + 9) / 10 * 10 = 30 slots on three pages, and 4 give 10 slots on
        // one page. A count of 0 gives 9 / 10 * 10 = 0, so there are no slots and no pages.
        EXPECT_EQ(first->collectionView->numberOfItems(0), items);
        EXPECT_EQ(first->pageControl->numberOfPages(), items / 10);
        EXPECT_EQ(first->pageControl->currentPage(), 0u) << "a part opens on its first page";
        // Only the first page is looked at, and slots without a cell are skipped. With 4 stickers,
        // items 0 to 3 are visible and 4 to 9 are hidden fillers.
        for (size_t item = 0; item < items && item < 10; ++item) {
            auto* cell = first->collectionView->cellForItem({ 0, item });
            if (cell) {
                EXPECT_EQ(cell->contentView().isHidden(), std::int64_t(item) >= c.itemCounts[0]) << "item " << item;
            }
        }
        auto thumbnail = panel->thumbnailURL(0, 0);
        auto sticker = panel->stickerURL(0, 0);
        EXPECT_EQ(thumbnail ? std::optional(thumbnail->absoluteString()) : std::nullopt, c.firstThumbnail);
        EXPECT_EQ(sticker ? std::optional(sticker->absoluteString()) : std::nullopt, c.firstSticker);
        toolNavigation->view().removeFromSuperview();
    }
    // A valid count does not help here: without a base address there is no URL at all.
    auto withoutBase = openPanel({ { "ItemCount", 3 } }, std::nullopt);
    EXPECT_FALSE(withoutBase->thumbnailURL(0, 0));
    EXPECT_FALSE(withoutBase->stickerURL(0, 0));
}

// Two taps add two stickers to the canvas at once and the panel stays; the filler of the last page and a set
// without its base address add nothing.
TEST_F(StickerPackPanelTest, TappedStickersGoStraightOntoTheCanvas)
{
    auto canvas = openCanvas();
    // Thumbnails and stickers get the same prefix and extension, so both resolve to sticker_1.svg
    // and one cache entry serves both.
    base::Json set = { { "ItemCount", 3 }, { "Path", "shapes" }, { "PathPrefix", "sticker_" }, { "PathExt", "svg" },
        { "ThumbnailPrefix", "sticker_" }, { "ThumbnailExt", "svg" } };
    for (int number : { 1, 2 }) {
        auto url = std::string(kBase) + "/shapes/sticker_" + std::to_string(number) + ".svg";
        ASSERT_TRUE(kit::ImageCache::shared().storeDataToDisk(kStickerSvg, kit::ImageCache::cacheKey(url)).hasValue());
    }
    auto panel = openPanel(set);
    auto* strip = row(*panel, 0);
    ASSERT_NE(strip, nullptr);
    // Three stickers fill one page of ten slots, so item 5 is a filler. The clock is not advanced
    // between these taps and the checks, so the stickers must be on the canvas when the calls
    // return.
    for (size_t item : { 0u, 1u, 5u })
        panel->collectionViewDidSelectItem(*strip->collectionView, { 0, item });
    // This has to be fatal, since the loop below would pass without checking anything on an empty
    // canvas.
    ASSERT_EQ(canvas->objects().arrayObjects().size(), 2u);
    for (auto& view : canvas->objects().arrayObjects()) {
        auto* object = dynamic_cast<LMImageObjectView*>(view.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->svgData, std::string(kStickerSvg));
    }
    EXPECT_TRUE(canvas->document().hasEdits());
    EXPECT_FALSE(LMProgressHUD::isShowing());
    // Each placed sticker is also remembered as recent, and the filler tap leaves no entry.
    EXPECT_EQ(LMRecentManager::shared().getRecentStickers(std::nullopt).size(), 2u);
    EXPECT_EQ(toolNavigation->topViewController(), panel.get()) << "the panel stays for more stickers";
    EXPECT_TRUE(posted.empty()) << "the pack panel works on the canvas, not through the notification";

    toolNavigation->view().removeFromSuperview();
    auto unplaced = openPanel(set, std::nullopt);
    tapSticker(*unplaced, 0, 0);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 2u);
}

// The extension must be exactly "svg" for the SVG path: "SVG" takes the download path, which fetches the file
// instead of reading the stored SVG.
TEST_F(StickerPackPanelTest, OnlyALowerCaseSvgExtensionTakesTheSvgPath)
{
    auto canvas = openCanvas();
    testing_support::ClosedLoopbackPort closed;
    // The port helper hands out an http address; cutting off that scheme and prefixing https keeps
    // the host and port.
    auto base = "https://" + closed.url("/packs").substr(std::string("http://").size());
    auto stored = base + "/1.SVG";
    // The data is stored under exactly the address item 0 resolves to, so reading the cache would
    // place a sticker and the empty canvas below shows that it was not read.
    ASSERT_TRUE(kit::ImageCache::shared().storeDataToDisk(kStickerSvg, kit::ImageCache::cacheKey(stored)).hasValue());
    auto panel = openPanel({ { "ItemCount", 1 }, { "PathExt", "SVG" } }, base);
    tapSticker(*panel, 0, 0);
    EXPECT_TRUE(canvas->objects().arrayObjects().empty());
    EXPECT_TRUE(LMProgressHUD::isShowing()) << "downloading";
    // Waiting for the progress display to go matters: while the download is pending, an empty
    // canvas would prove nothing.
    ASSERT_TRUE(waitFor([] { return !LMProgressHUD::isShowing(); }));
    EXPECT_TRUE(canvas->objects().arrayObjects().empty()) << "nothing came";
}

TEST_F(StickerPackPanelTest, OkDeselectsAndReturnsToTheToolRootWhileBackOnlyLeaves)
{
    auto canvas = openCanvas();
    auto bitmap = gfx::BitmapContext::create({ 20, 20 }, 1);
    auto object = canvas->objects().addGraphicImage(bitmap.value()->makeImage(), false, false, std::nullopt);
    // The new object must start out selected, or the deselection check at the end would pass
    // without OK doing anything.
    ASSERT_TRUE(object->isSelected());

    auto middle = base::makeRef<ui::ViewController>();
    // The stack is now root, middle, panel: back must land on middle, while OK must drop both and
    // leave one controller.
    auto panel = openPanel({ { "ItemCount", 1 } }, kBase, middle);
    viewById<ui::Button>(*panel, "btnBack").sendActions(ui::ControlEvent::TouchUpInside);
    host->advance(0.5);
    EXPECT_EQ(toolNavigation->topViewController(), middle.get());
    EXPECT_TRUE(object->isSelected()) << "back leaves the canvas as it is";

    toolNavigation->pushViewController(panel, false);
    host->advance(0.5);
    viewById<ui::Button>(*panel, "btnOK").sendActions(ui::ControlEvent::TouchUpInside);
    host->advance(0.5);
    EXPECT_FALSE(object->isSelected());
    EXPECT_EQ(toolNavigation->viewControllers().size(), 1u);
}

TEST_F(StickerPackPanelTest, EachPartKeepsTheHorizontalPageItWasLeftOn)
{
    // 23 stickers make three pages in part 0, and 12 make two in part 1.
    auto panel = openPanel({ { "ItemCount", 23 }, { "Pages", { { { "ItemCount", 12 } } } } });
    auto* first = row(*panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pageControl->numberOfPages(), 3u);
    double width = first->collectionView->bounds().width();
    // With a zero width every offset would be 0 and the comparisons below would hold trivially.
    ASSERT_GT(width, 0);
    first->collectionView->setContentOffset({ width * 2, 0 });
    // The offset is set from code, so the test itself reports the end of the scroll; an offset of
    // two widths is page index 2.
    panel->scrollViewDidEndDecelerating(*first->collectionView);
    EXPECT_EQ(first->pageControl->currentPage(), 2u);

    // The rows go out of view and come back (reused): part 0 is still on its third page, part 1 on its first.
    pages(*panel).reloadData();
    host->advance(0.5);
    first = row(*panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->collectionView->contentOffset().x, width * 2);
    EXPECT_EQ(first->pageControl->currentPage(), 2u);

    // The row's page control moves its strip and is remembered too.
    first->pageControl->setCurrentPage(1);
    // The event is sent by hand as a tap on the control would send it, and the strip then has to
    // move from two widths to one.
    first->pageControl->sendActions(ui::ControlEvent::ValueChanged);
    host->advance(0.5);
    EXPECT_DOUBLE_EQ(first->collectionView->contentOffset().x, width);
    pages(*panel).reloadData();
    host->advance(0.5);
    first = row(*panel, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->collectionView->contentOffset().x, width);
    EXPECT_EQ(first->pageControl->currentPage(), 1u);
}

} // namespace
