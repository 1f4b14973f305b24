/*
 * Shows a sticker set as a vertically paged table with one row for each part, each row holding a
 * sideways paged collection of thumbnails, and adds the tapped sticker to the canvas. Part 0 is
 * the set's own description and part n is entry n - 1 of its "Pages". The part number travels as
 * the tag of the row's collection and page control, and the callbacks read it back from there.
 * arrayPageNums keeps the sideways page of each part, so a reused row can return to it.
 * setStickerSet must come before the view loads, because viewDidLoad derives the base address and
 * the number of parts from it.
 */
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMStickerSubmenuCell.h"
#include "controls/ToolPanelParts.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/Strings.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "shell/AnalyticsEvents.h"

namespace {

constexpr double kBarHeight = 40;
constexpr double kPageControlWidth = 20;
// More digits than any count can have: a larger configured width only pads, so it is capped.
constexpr std::int64_t kMaximumDigits = 20;

// Divides rounding up: no stickers give no page, exactly one full page gives 1, and one sticker
// more gives 2. The lower bound keeps a negative count from giving a negative number of pages.
std::int64_t pageCountFor(std::int64_t stickers)
{
    return std::max<std::int64_t>(0, stickers + LMStickerDetailsSubmenuVC::kStickersPerPage - 1)
        / LMStickerDetailsSubmenuVC::kStickersPerPage;
}

} // namespace

// With prefix "s", 3 digits, number 7 and extension "svg" the result is "s007.svg". The width is a
// minimum, so 1234 with 3 digits keeps all four. Zero digits give the format "%00d", which pads
// nothing.
std::string LMStickerDetailsSubmenuVC::catalogueFileName(
    const std::string& prefix, std::int64_t digits, std::int64_t number, const std::string& extension)
{
    // The number format is made first ("%03d" for three digits), then the number is formatted with it.
    auto format = base::formatted("%%0%dd", static_cast<int>(std::clamp<std::int64_t>(digits, 0, kMaximumDigits)));
    return prefix + base::formatted(format.c_str(), static_cast<int>(number)) + "." + extension;
}

// Returns a copy, or an empty object for a part that does not exist or is not a dictionary, so
// callers can read from it without a check and get their defaults. Only the part's own entry is
// looked at, unlike itemCount, which requires the whole list to be sound.
base::Json LMStickerDetailsSubmenuVC::partDescription(std::int64_t part) const
{
    if (part == 0)
        return dicStickerInfo;
    auto* pages = base::member(dicStickerInfo, "Pages");
    if (!pages || !pages->is_array() || part < 1 || static_cast<size_t>(part) > pages->size())
        return base::Json::object();
    // Part numbers are one ahead of the list because part 0 is the set itself: part 1 is the entry
    // at index 0.
    auto& entry = (*pages)[static_cast<size_t>(part - 1)];
    return entry.is_object() ? entry : base::Json::object();
}

// The count that decides what can be seen and tapped: page numbers, filler cells and addSticker
// all go by it. A part out of range has 0 stickers.
std::int64_t LMStickerDetailsSubmenuVC::itemCount(std::int64_t part) const
{
    if (part == 0)
        return base::intOr(dicStickerInfo, "ItemCount");
    // The parts are read as one list of dictionaries: a single other entry leaves every part empty.
    auto* pages = base::member(dicStickerInfo, "Pages");
    if (!pages || !base::isArrayOfObjects(*pages) || part < 1 || static_cast<size_t>(part) > pages->size())
        return 0;
    return base::intOr((*pages)[static_cast<size_t>(part - 1)], "ItemCount");
}

std::optional<base::Url> LMStickerDetailsSubmenuVC::thumbnailURL(std::int64_t part, std::int64_t item) const
{
    if (!baseURL)
        return std::nullopt;
    auto info = partDescription(part);
    // Items count from 0 and files from 1, so with the default names item 0 is "thumb1.png".
    auto name = catalogueFileName(base::stringOr(info, "ThumbnailPrefix", "thumb"),
        base::intOr(info, "ThumbnailDigits", 1), item + 1, base::stringOr(info, "ThumbnailExt", "png"));
    return baseURL->appendingPathComponent(base::stringOr(info, "Path")).appendingPathComponent(name);
}

// Built like the thumbnail's address and from the same folder, but the name fields have no stated
// defaults here, so the file name depends on what the description holds.
std::optional<base::Url> LMStickerDetailsSubmenuVC::stickerURL(std::int64_t part, std::int64_t item) const
{
    if (!baseURL)
        return std::nullopt;
    auto info = partDescription(part);
    auto name = catalogueFileName(
        base::stringOr(info, "PathPrefix"), base::intOr(info, "PathDigits"), item + 1, base::stringOr(info, "PathExt"));
    return baseURL->appendingPathComponent(base::stringOr(info, "Path")).appendingPathComponent(name);
}

void LMStickerDetailsSubmenuVC::setStickerSet(base::Json stickerInfo, std::optional<std::string> basePath)
{
    dicStickerInfo = std::move(stickerInfo);
    strBasePath = std::move(basePath);
}

// Each row's collection and page delegate refer back to this panel, so they are released before
// the table. The rows come from m_rows because a row kept for reuse is not at any index path of
// the table. Weak entries whose row has gone are passed over.
LMStickerDetailsSubmenuVC::~LMStickerDetailsSubmenuVC()
{
    for (auto& weakRow : m_rows) {
        if (auto row = std::dynamic_pointer_cast<LMStickerSubmenuCell>(weakRow.lock())) {
            catalogue_screens::detachList(row->collectionView);
            row->setPageDelegate(nullptr);
        }
    }
    catalogue_screens::detachList(tblStickerPages);
}

void LMStickerDetailsSubmenuVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    btnBack = tool_panels::makeTextButton("btnBack", "‹", { 6, 2, 44, 36 });
    btnBack->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(btnBack);
    root->addSubview(btnBack);
    lblTitle = tool_panels::makeLabel("Stickers", { 56, 2, width - 140, 36 });
    lblTitle->setAccessibilityIdentifier("lblTitle");
    root->addSubview(lblTitle);
    btnOK = tool_panels::makeTextButton("btnOK", "OK", { width - 70, 2, 64, 36 });
    btnOK->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    btnOK->addAction([this](ui::Control&) { clickOnOKButton(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnOK);

    // These frames are provisional: viewDidLayoutSubviews sets the final ones, which leave room
    // for the page control on the right.
    tblStickerPages = ui::TableView::create({ 0, kBarHeight, width, root->bounds().height() - kBarHeight });
    tblStickerPages->setAccessibilityIdentifier("tblStickerPages");
    tblStickerPages->setPagingEnabled(true);
    tblStickerPages->setShowsVerticalScrollIndicator(false);
    root->addSubview(tblStickerPages);
    pageControl = ui::PageControl::create();
    pageControl->setAccessibilityIdentifier("pageControl");
    root->addSubview(pageControl);
}

void LMStickerDetailsSubmenuVC::viewDidLayoutSubviews()
{
    controls::LMToolBaseVC::viewDidLayoutSubviews();
    auto bounds = view().bounds();
    gfx::Rect table { 0, kBarHeight, bounds.width() - kPageControlWidth, bounds.height() - kBarHeight };
    // Rows are as high as the table, so a new size needs a reload. The comparison keeps layout
    // passes with an unchanged frame from reloading each time.
    if (tblStickerPages->frame() != table) {
        tblStickerPages->setFrame(table);
        tblStickerPages->reloadData();
    }
    // The control is turned a quarter, so its frame is given before the turn as a horizontal strip.
    pageControl->setTransform(gfx::AffineTransform());
    pageControl->setFrame({ 0, 0, table.height(), kPageControlWidth });
    // The centre is the middle of the column to the right of the table, and the turn keeps it
    // there: a strip 200 wide and 20 high becomes a column 20 wide and 200 high beside a table 200
    // high.
    pageControl->setCenter({ bounds.width() - kPageControlWidth / 2, table.midY() });
    if (nPages > 1)
        pageControl->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
}

void LMStickerDetailsSubmenuVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    baseURL = base::Url::parse(strBasePath.value_or(""));
    auto* pages = base::member(dicStickerInfo, "Pages");
    // One is added for the set's own part: two entries in "Pages" make three rows. Without a list
    // there is one row, and the vertical page control is hidden.
    nPages = pages && pages->is_array() ? static_cast<std::int64_t>(pages->size()) + 1 : 1;
    // One remembered page for each row, all starting at the first. It has to be filled before the
    // data source is set, because cellForRow indexes it without a range check.
    arrayPageNums.assign(static_cast<size_t>(nPages), 0);
    if (nPages == 1) {
        pageControl->setHidden(true);
    } else {
        pageControl->setNumberOfPages(static_cast<size_t>(nPages));
        pageControl->setCurrentPage(0);
    }
    tblStickerPages->setBackgroundColor(gfx::Color::clear());
    // Registered before the data source is set, since cellForRow takes its rows under this
    // identifier.
    tblStickerPages->registerClass<LMStickerSubmenuCell>(kRowIdentifier);
    tblStickerPages->setDataSource(this);
    tblStickerPages->setDelegate(this);
}

void LMStickerDetailsSubmenuVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMStickerDetailsSubmenuVC::clickOnOKButton()
{
    // Deselecting ends every object edit on the canvas: handles, the editing screen's edit buttons and
    // object editors, the highlight, a selected collage cell and the instruction pop-up.
    if (auto canvas = LMEditorView::current())
        canvas->deselectAll();
    if (auto* navigation = navigationController())
        navigation->popToRootViewController(true);
}

size_t LMStickerDetailsSubmenuVC::numberOfRows(ui::TableView&, size_t)
{
    return static_cast<size_t>(nPages);
}

// Each row fills the table, so one step of the table's paging moves by exactly one part.
std::optional<double> LMStickerDetailsSubmenuVC::tableViewHeightForRow(ui::TableView& table, ui::IndexPath)
{
    return table.bounds().height();
}

Ref<ui::TableViewCell> LMStickerDetailsSubmenuVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    auto cell = table.dequeueReusableCell(kRowIdentifier, path);
    auto row = std::dynamic_pointer_cast<LMStickerSubmenuCell>(cell);
    if (!row)
        return cell;
    auto part = static_cast<std::int64_t>(path.row());
    // A row object comes back here each time it is reused, so it is noted only once. The
    // destructor needs the list to reach rows that are out of sight.
    if (std::none_of(m_rows.begin(), m_rows.end(), [&](auto& known) { return known.lock() == cell; }))
        m_rows.push_back(cell);
    // Must come before the counts and the reload, because it gives the row its part, and the
    // collection's callbacks find theirs through the tag.
    row->configure(*this, *this, static_cast<int>(part));
    // The panel owns the table, which owns its rows.
    row->setPageDelegate(this);
    // The number of pages is set before the current page, so that the remembered page falls within
    // the range.
    row->pageControl->setNumberOfPages(static_cast<size_t>(pageCountFor(itemCount(part))));
    row->pageControl->setCurrentPage(long(arrayPageNums[path.row()]));
    row->collectionView->reloadData();
    // A reused row shows the page its part was left on.
    row->collectionView->layoutIfNeeded();
    row->collectionView->setContentOffset(
        { row->collectionView->bounds().width() * double(arrayPageNums[path.row()]), 0 }, false);
    return cell;
}

// Counts whole pages, not stickers: a last page with a single sticker still has kStickersPerPage
// items, which lets paging stop at a full page width. cellForItem blanks the surplus.
size_t LMStickerDetailsSubmenuVC::numberOfItems(ui::CollectionView& collection, size_t)
{
    return static_cast<size_t>(pageCountFor(itemCount(collection.tag())) * kStickersPerPage);
}

Ref<ui::CollectionViewCell> LMStickerDetailsSubmenuVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kThumbIdentifier, path);
    auto thumb = std::dynamic_pointer_cast<LMStickerThumbCell>(cell);
    auto part = static_cast<std::int64_t>(collection.tag());
    auto item = static_cast<std::int64_t>(path.item);
    if (item >= itemCount(part)) {
        // The filler items of the last page show nothing (the collection view shows every cell it places).
        cell->contentView().setHidden(true);
        // Drops the picture a reused cell still had from its earlier sticker.
        if (thumb)
            thumb->showImage(std::nullopt, {});
        return cell;
    }
    // Undoes the hiding, because a reused cell may have been a filler before.
    cell->contentView().setHidden(false);
    cell->setAccessibilityIdentifier("sticker_" + std::to_string(part) + "_" + std::to_string(item + 1));
    if (thumb) {
        // SVG thumbnails are drawn at the pixels the cell shows, off the main thread.
        double scale = ui::Screen::main().scale();
        // Points times the screen scale give pixels, rounded to the nearest: 60 points at scale 3
        // ask for 180.
        auto size = thumb->imageSizeInPoints();
        thumb->showImage(thumbnailURL(part, item),
            { static_cast<int>(std::lround(size.width * scale)), static_cast<int>(std::lround(size.height * scale)) });
    }
    return cell;
}

void LMStickerDetailsSubmenuVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    // The selection is cleared at once because a tap is an action here, and the same sticker can
    // then be tapped again.
    collection.deselectItem(path, true);
    addSticker(collection.tag(), static_cast<std::int64_t>(path.item));
}

// Vector stickers are handed to the canvas by address, and other files go through downloadGraphic.
// Nothing happens for a filler item or when no canvas is open.
void LMStickerDetailsSubmenuVC::addSticker(std::int64_t part, std::int64_t item)
{
    if (item >= itemCount(part))
        return;
    auto url = stickerURL(part, item);
    auto canvas = LMEditorView::current();
    if (!canvas)
        return;
    // Exactly "svg": a file named in capitals takes the download path.
    if (base::stringOr(partDescription(part), "PathExt") == "svg") {
        if (!url || url->absoluteString().empty())
            return;
        // The canvas is marked and the progress display shown before the call, so both are in
        // place when the sticker starts to load.
        markCanvasEdited(*canvas);
        LMProgressHUD::show();
        canvas->objects().addStickerFromURL(url->absoluteString(), false, false, url->absoluteString());
        return;
    }
    if (url)
        canvas->objects().downloadGraphic(url->absoluteString(), false, false);
}

void LMStickerDetailsSubmenuVC::pageControlChanged(ui::PageControl& control)
{
    // The cast also covers a negative tag: it becomes a very large number and fails the range
    // check below.
    auto part = static_cast<size_t>(control.tag());
    if (part >= arrayPageNums.size())
        return;
    // The lookup gives null when the part's row is not in the table at the moment. The page is
    // stored all the same, and cellForRow applies it when the row returns.
    if (auto* row = dynamic_cast<LMStickerSubmenuCell*>(tblStickerPages->cellForRow({ 0, part }))) {
        row->collectionView->setContentOffset(
            { row->collectionView->bounds().width() * double(control.currentPage()), 0 }, true);
    }
    arrayPageNums[part] = static_cast<std::int64_t>(control.currentPage());
}

// Serves both the table and the rows' collections, told apart by comparing addresses. The table's
// position only moves the vertical page control; a collection's position is also stored for its
// part.
void LMStickerDetailsSubmenuVC::scrollViewDidEndDecelerating(ui::ScrollView& scroll)
{
    if (&scroll == tblStickerPages.get()) {
        double height = scroll.bounds().height();
        // A height of 0, as before the first layout, is left out to avoid dividing by zero.
        if (height > 0)
            pageControl->setCurrentPage(long((height * 0.5 + scroll.contentOffset().y) / height));
        return;
    }
    auto part = static_cast<size_t>(scroll.tag());
    double width = scroll.bounds().width();
    if (part >= arrayPageNums.size() || width <= 0)
        return;
    // Adding half a width before the division picks the nearest page: at a width of 300, offset
    // 310 gives 460 / 300, cut to page 1, and offset 460 gives 610 / 300, cut to page 2.
    auto page = static_cast<std::int64_t>((width * 0.5 + scroll.contentOffset().x) / width);
    if (auto* row = dynamic_cast<LMStickerSubmenuCell*>(tblStickerPages->cellForRow({ 0, part })))
        row->pageControl->setCurrentPage(long(page));
    // Stored even when the row was not found, so that page control, collection and a later reuse
    // of the row go by the same number.
    arrayPageNums[part] = page;
}
