/*
 * Runs three stock lists, two of photos and one of GIFs, each with its own grid, records and
 * searched flag. A load takes the search text, marks its list as searched, asks the service, then
 * stores the answer and reloads the grid. Unsplash and Tenor lists grow page by page through their
 * footers, while a Pixabay answer replaces the list. The table from listed() lets shared code work
 * by source. A new term needs resetStockLists before its first load, or its results would be
 * appended to the old ones.
 */
#include "online/LMStockListsVC.h"

#include "controls/TitleStripStyle.h"
#include "online/LMPhotoSource.h"
#include "online/LMTenorGIFCell.h"
#include "online/LMUnsplashPhotoCell.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/AppUtils.h"
#include "shell/PictureCredits.h"
#include "shell/UIKitExtensions.h"

LMStockListsVC::~LMStockListsVC()
{
    onlinemedia::detachGrids({ pixabayImagesCollectionView, unsplashImagesCollectionView, tenorGIFCollectionView });
}

bool LMStockListsVC::isCurrentSearch(std::uint64_t generation) const
{
    // A request carries the generation it was made under; once m_searchGeneration has changed, its
    // answer no longer belongs to the search on screen.
    return generation == m_searchGeneration;
}

void LMStockListsVC::onUnsplashLogo()
{
    onStockCredit(StockSource::Unsplash);
}

void LMStockListsVC::onStockCredit(StockSource source)
{
    // Bundled pictures have a credits page within the app, so a website is opened only when the
    // live service answers.
    if (isBundled(source)) {
        present(shell::makePictureCreditsScreen(shell::pictureCreditsPage(shell::bundledPictureCreditsText())), true);
        return;
    }
    if (source == StockSource::Pixabay)
        shell::AppUtils::openURL("https://pixabay.com/");
    else
        shell::AppUtils::openURL(services::stockPhotoHomeAttributionLink());
}

bool LMStockListsVC::isBundled(StockSource source)
{
    auto& environment = services::WebServiceEnvironment::current();
    // The environment is asked on each call and nothing is remembered, so titles, credits and
    // cells follow the service in use at that moment.
    switch (source) {
    case StockSource::Pixabay:
        return environment.usesBundledService(services::config::kApiBaseUrl);
    case StockSource::Unsplash:
        return environment.usesBundledService(services::config::kUnsplashApiHost);
    case StockSource::TenorGif:
        return environment.usesBundledService(services::config::kTenorApiHost);
    }
    return false;
}

std::string LMStockListsVC::stockTitle(StockSource source)
{
    // What the bundle answers is not the service's own: the tab says what it shows.
    if (isBundled(source))
        return source == StockSource::TenorGif ? "GIFs" : "Photos & Art";
    switch (source) {
    case StockSource::Pixabay:
        return std::string(rawValue(LM_PHOTO_SOURCE::PIXABAY));
    case StockSource::Unsplash:
        return std::string(rawValue(LM_PHOTO_SOURCE::UNSPLASH));
    case StockSource::TenorGif:
        // Leaves the switch for the last return, which also gives the function a result for a
        // value outside the enumeration.
        break;
    }
    return std::string(rawValue(LM_PHOTO_SOURCE::TENOR_GIF));
}

std::string LMStockListsVC::stockCreditTitle(StockSource source)
{
    if (isBundled(source))
        return "Picture Credits";
    return source == StockSource::Pixabay ? "Photos by Pixabay" : "Photos by Unsplash";
}

bool LMStockListsVC::isRepeatedStock(StockSource source)
{
    // When the bundle answers for both photo services, Unsplash counts as the repeat and Pixabay
    // as the one to keep. With just one of them bundled, neither is a repeat.
    return source == StockSource::Unsplash && isBundled(StockSource::Unsplash) && isBundled(StockSource::Pixabay);
}

void LMStockListsVC::registerStockCells() const
{
    if (auto grid = pixabayImagesCollectionView.lock())
        grid->registerClass<LMWebPhotoCell>(LMWebPhotoCell::kReuseIdentifier);
    if (auto grid = unsplashImagesCollectionView.lock()) {
        // This grid uses the same identifier as the Pixabay grid but makes a different cell class.
        // Registrations belong to a grid, so the two do not clash, and stockCell relies on this
        // when it casts the cell.
        grid->registerCell(LMWebPhotoCell::kReuseIdentifier,
            [] { return std::static_pointer_cast<ui::CollectionViewCell>(services::LMUnsplashPhotoCell::create()); });
    }
    if (auto grid = tenorGIFCollectionView.lock())
        grid->registerClass<LMTenorGIFCell>(LMTenorGIFCell::kReuseIdentifier);
}

// The Pixabay grid gets no footer, because its search takes no page and returns the whole list at
// once.
void LMStockListsVC::addPagingFooters()
{
    // The footers hold the screen weakly; it exists as a shared object only once it is loaded.
    auto self = std::static_pointer_cast<LMStockListsVC>(shared_from_this());
    if (auto grid = unsplashImagesCollectionView.lock()) {
        kit::InfiniteScrollFooter::add<LMStockListsVC>(*grid, self, [](LMStockListsVC& screen) {
            screen.loadMoreUnsplash();
        })->setEnabled(true);
    }
    if (auto grid = tenorGIFCollectionView.lock()) {
        kit::InfiniteScrollFooter::add<LMStockListsVC>(*grid, self, [](LMStockListsVC& screen) {
            screen.loadMoreTenor();
        })->setEnabled(true);
    }
}

void LMStockListsVC::setupToolPicker()
{
    auto picker = toolPickerView.lock();
    if (!picker)
        return;
    // The data source comes before the selection, since without it the picker has no item 0 to
    // select.
    picker->setDataSource(this);
    picker->setDelegate(this);
    controls::styleTitleStrip(*picker);
    picker->selectItem(0, false, true, false);
    picker->reloadData();
}

// The entries must stand in the order of the StockSource values, because stockCount, loadStock and
// loadStockIfNew use the source as an index. The counts are those of the moment of the call, so a
// table must not be kept across a load.
std::array<LMStockListsVC::Listed, 3> LMStockListsVC::listed() const
{
    return { { { StockSource::Pixabay, &pixabayImagesCollectionView, mPixabayImages.size(), mIsSearchPixabay,
                   &LMStockListsVC::loadPixabayImages },
        { StockSource::Unsplash, &unsplashImagesCollectionView, mUnsplashImages.size(), mIsSearchUnsplash,
            &LMStockListsVC::loadUnsplashImages },
        { StockSource::TenorGif, &tenorGIFCollectionView, tenorGIFList.size(), mIsSearchTenor,
            &LMStockListsVC::loadTenorGIFs } } };
}

std::optional<LMStockListsVC::StockSource> LMStockListsVC::stockSourceOf(const ui::CollectionView& grid) const
{
    for (auto& list : listed()) {
        // Grids are compared by address; one that is gone locks to null and cannot match.
        if (list.grid->lock().get() == &grid)
            return list.source;
    }
    return std::nullopt;
}

size_t LMStockListsVC::stockCount(StockSource source) const
{
    return listed()[size_t(source)].count;
}

// Calls the loader through the member pointer in the source's entry, so a new source needs no
// further branch here.
void LMStockListsVC::loadStock(StockSource source, bool showProgress)
{
    (this->*listed()[size_t(source)].load)(showProgress);
}

void LMStockListsVC::loadStockIfNew(StockSource source)
{
    auto list = listed()[size_t(source)];
    // The searched flag is set when a request starts, not when it is answered. A tab still
    // waiting, or one whose term found nothing, is therefore not asked again on each visit until
    // the lists are reset.
    if (list.count == 0 && !list.searched)
        loadStock(source, true);
}

// The grid can ask for an item that resetStockLists has already removed, so each branch checks the
// index against its records and shows an empty cell when it is past the end.
Ref<ui::CollectionViewCell> LMStockListsVC::stockCell(StockSource source, ui::CollectionView& grid, ui::IndexPath path)
{
    size_t item = path.item;
    if (source == StockSource::TenorGif) {
        auto cell = grid.dequeueReusableCell(LMTenorGIFCell::kReuseIdentifier, path);
        auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get());
        bool shown = gif && item < tenorGIFList.size();
        // Set in both directions, since a reused cell may still be hidden from its last use.
        cell->setHidden(!shown);
        if (shown)
            gif->setGIF(*tenorGIFList[item]);
        return cell;
    }
    auto cell = grid.dequeueReusableCell(LMWebPhotoCell::kReuseIdentifier, path);
    if (source == StockSource::Unsplash) {
        auto unsplash = std::dynamic_pointer_cast<services::LMUnsplashPhotoCell>(cell);
        if (!unsplash)
            return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
        // Null takes the place of a record that is gone, so that the cell does not keep the photo
        // of its previous item.
        unsplash->setUnsplashObject(item < mUnsplashImages.size() ? mUnsplashImages[item] : nullptr);
        return cell;
    }
    auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
    if (!photo)
        return cell;
    photo->setShowsCredit(true);
    if (item >= mPixabayImages.size()) {
        // Picture and credit are both reset, or a reused cell would go on showing those of another
        // item.
        photo->clear();
        photo->setCredit("");
        return cell;
    }
    auto& record = *mPixabayImages[item];
    // The bundle's pictures are credited to their authors and licences alone.
    if (isBundled(StockSource::Pixabay))
        photo->setCredit(record.creatorName);
    else
        photo->setCredit(record.creatorName.empty() ? "Pixabay" : record.creatorName + " / Pixabay");
    // A record without a thumbnail address still sets the image, to none, which replaces what the
    // reused cell had.
    photo->setImage(record.thumbURL ? std::optional(record.thumbURL->absoluteString()) : std::nullopt);
    return cell;
}

gfx::Size LMStockListsVC::stockItemSize(StockSource source, size_t item) const
{
    switch (source) {
    case StockSource::Pixabay:
        if (item < mPixabayImages.size())
            return naturalSize(mPixabayImages[item]->width, mPixabayImages[item]->height);
        break;
    case StockSource::Unsplash:
        if (item < mUnsplashImages.size())
            return naturalSize(mUnsplashImages[item]->width, mUnsplashImages[item]->height);
        break;
    case StockSource::TenorGif:
        if (item < tenorGIFList.size())
            return naturalSize(tenorGIFList[item]->width, tenorGIFList[item]->height);
        break;
    }
    // Reached when the record is gone; the grid then gets a square rather than a size without
    // area.
    return { 1, 1 };
}

void LMStockListsVC::pickStockItem(StockSource source, size_t item, const std::optional<std::string>& category)
{
    // The tap may refer to a list that has been cleared since it was drawn.
    if (item >= stockCount(source))
        return;
    switch (source) {
    case StockSource::Pixabay:
        downloadAndOpen(mPixabayImages[item]->url);
        shell::logStockImage("pixabay", category);
        break;
    case StockSource::Unsplash:
        // Reported for each pick of an Unsplash photo, before downloadAndOpen decides whether a
        // download starts.
        mUnsplashImages[item]->trackDownload();
        downloadAndOpen(mUnsplashImages[item]->url);
        shell::logStockImage("unsplash", category);
        break;
    case StockSource::TenorGif:
        shell::logGIFSelection(false, false);
        selectTenorGIF(*tenorGIFList[item]);
        break;
    }
}

// Downloads the record's MP4 and ends in the overload that takes a file. A record without an MP4
// address is ignored, and the address is tested before the gate so that the gate is not left
// taken.
void LMStockListsVC::openGIFVideo(const services::LMTenorObject& item, shell::LM_MODE mode)
{
    if (!item.mp4Url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    // Held strongly, so the screen is still there to show the alert or open the editor when the
    // download ends.
    auto self = std::static_pointer_cast<LMStockListsVC>(shared_from_this());
    onlinemedia::downloadGifVideo(item.mp4Url, [self, mode](std::optional<base::Url> file) {
        onlinemedia::PickGate::end();
        self->onGIFDownloaded(file, mode);
    });
}

void LMStockListsVC::onGIFDownloaded(const std::optional<base::Url>& file, shell::LM_MODE mode)
{
    // The HUD goes first, on success and failure alike, so it does not stay over the alert or the
    // editor.
    kit::ProgressHud::dismiss();
    if (!file) {
        onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
        return;
    }
    openGIFVideo(*file, mode);
}

// Takes a file already on the device, and uses the navigation controller the screen has now, not
// the one it had at the tap.
void LMStockListsVC::openGIFVideo(const base::Url& file, shell::LM_MODE mode)
{
    shell::AppData::shared().openEditorWithVideo(file, mode, navigationController(), shell::LM_EDIT_SOURCE_TYPE::_GIF);
}

// Returns the count unchanged, so a data source can wrap its answer in this call. The else branch
// is needed as well: without it the message would stay behind the items of a later search.
size_t LMStockListsVC::withEmptyMessage(ui::CollectionView& grid, size_t count)
{
    if (count == 0)
        shell::setEmptyMessage(grid, kNoResultsMessage);
    else
        grid.setBackgroundView(nullptr);
    return count;
}

gfx::Size LMStockListsVC::naturalSize(double width, double height)
{
    // One missing side makes the proportion useless, so both are replaced: 640 by 0 becomes 1 by
    // 1, while 640 by 360 stays as it is.
    return width != 0 && height != 0 ? gfx::Size { width, height } : gfx::Size { 1, 1 };
}

// Returns records, paging positions and searched flags to their first state together; a page
// number left at 3 would make a new term start at its third page. The grids are not reloaded here,
// so they may still ask for old items until the next answer.
void LMStockListsVC::resetStockLists()
{
    mPixabayImages.clear();
    mUnsplashImages.clear();
    tenorGIFList.clear();
    mUnsplashPageNum = 1;
    tenorPos.reset();
    m_tenorEnded = false;
    mIsSearchPixabay = mIsSearchUnsplash = mIsSearchTenor = false;
    // A new term may have more pages than the last one had.
    for (auto grid : { unsplashImagesCollectionView.lock(), tenorGIFCollectionView.lock() }) {
        // The footer is null when the grid is gone or has none, and there is then nothing to
        // enable.
        if (auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr)
            footer->setEnabled(true);
    }
}

// Returns the text to search for, or none when there is no text or no grid. With none, neither the
// flag nor the HUD has been touched, so the caller can simply return. When the HUD is shown, the
// handler of the answer has to dismiss it.
std::optional<std::string> LMStockListsVC::beginGridSearch(
    std::optional<std::string> text, const WeakRef<ui::CollectionView>& tab, bool& searched, bool showProgress)
{
    auto grid = tab.lock();
    if (!text || !grid)
        return std::nullopt;
    // Removes an earlier "no results" message while the new answer is awaited.
    grid->setBackgroundView(nullptr);
    if (showProgress)
        kit::ProgressHud::show();
    searched = true;
    return text;
}

// Ends the footer's waiting state and switches it off at the end of the list. It does not switch a
// footer on again; resetStockLists does that.
void LMStockListsVC::finishLoadingMore(const WeakRef<ui::CollectionView>& tab, bool ended)
{
    auto grid = tab.lock();
    if (auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr) {
        footer->finish();
        if (ended)
            footer->setEnabled(false);
    }
}

void LMStockListsVC::showGridAnswer(const WeakRef<ui::CollectionView>& tab, bool showProgress)
{
    if (auto grid = tab.lock())
        grid->reloadData();
    // Outside the grid test, so the HUD is dismissed even when the grid is gone.
    if (showProgress)
        kit::ProgressHud::dismiss();
}

namespace {

// The stock-photo services are not asked for an empty text.
std::optional<std::string> nonEmpty(std::optional<std::string> text)
{
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace

void LMStockListsVC::loadPixabayImages(bool showProgress)
{
    auto text
        = beginGridSearch(nonEmpty(stockSearchText()), pixabayImagesCollectionView, mIsSearchPixabay, showProgress);
    if (!text)
        return;
    services::LMPixabayObject::search(*text,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMStockListsVC& self, std::optional<std::vector<Ref<services::LMPixabayObject>>> list) {
                // A failed search keeps the records there are. The grid is reloaded in both cases.
                if (list)
                    self.mPixabayImages = std::move(*list);
                showGridAnswer(self.pixabayImagesCollectionView, showProgress);
            }));
}

void LMStockListsVC::loadUnsplashImages(bool showProgress)
{
    auto text
        = beginGridSearch(nonEmpty(stockSearchText()), unsplashImagesCollectionView, mIsSearchUnsplash, showProgress);
    if (!text)
        return;
    // Asks for the page after the last one received; the number moves on only when an answer with
    // a list arrives.
    services::LMUnsplashAPI::searchPhotos(*text, mUnsplashPageNum, mUnsplashPerPage,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMStockListsVC& self, std::optional<std::vector<Ref<services::LMUnsplashObject>>> list,
                bool isLastPage, std::optional<std::string>) {
                self.onUnsplashImagesLoaded(std::move(list), isLastPage, showProgress);
            }));
}

void LMStockListsVC::onUnsplashImagesLoaded(
    std::optional<std::vector<Ref<services::LMUnsplashObject>>> list, bool isLastPage, bool showProgress)
{
    auto grid = unsplashImagesCollectionView.lock();
    auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr;
    if (list) {
        // Pages are appended: with page 1 shown, the answer for page 2 goes below it and the next
        // request asks for page 3. After a failure the number stays, so the same page is asked for
        // again.
        mUnsplashImages.insert(mUnsplashImages.end(), list->begin(), list->end());
        if (grid)
            grid->reloadData();
        mUnsplashPageNum += 1;
    }
    if (isLastPage && footer)
        footer->setEnabled(false);
    // Done after failures too, or the footer would go on waiting and scrolling could not ask
    // again.
    if (footer)
        footer->finish();
    if (showProgress)
        kit::ProgressHud::dismiss();
}

void LMStockListsVC::loadTenorGIFs(bool showProgress)
{
    // Unlike the photo searches, this one lets an empty text through; only a missing text stops
    // it.
    auto text = beginGridSearch(stockSearchText(), tenorGIFCollectionView, mIsSearchTenor, showProgress);
    if (!text)
        return;
    // With no tenorPos the search starts at the beginning; otherwise it continues where the last
    // answer ended.
    services::LMTenorEngine::shared().searchGIFs(*text, tenorPos,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMStockListsVC& self, services::LMTenorEngine::Records records,
                std::optional<std::string> next, std::optional<services::LMServiceError>) {
                self.onTenorGIFsLoaded(std::move(records), next, showProgress);
            }));
}

void LMStockListsVC::onTenorGIFsLoaded(std::optional<std::vector<Ref<services::LMTenorObject>>> list,
    const std::optional<std::string>& next, bool showProgress)
{
    if (showProgress)
        kit::ProgressHud::dismiss();
    if (list) {
        // An empty position counts as none, so both forms of "no more" end the list.
        tenorPos = next && !next->empty() ? next : std::nullopt;
        // Without a next position the list has ended; asking again would repeat the first page.
        m_tenorEnded = !tenorPos;
        tenorGIFList.insert(tenorGIFList.end(), list->begin(), list->end());
        if (auto grid = tenorGIFCollectionView.lock())
            grid->reloadData();
    }
    // After a failure m_tenorEnded keeps its value, so the footer stays enabled and the page can
    // be tried again.
    finishLoadingMore(tenorGIFCollectionView, m_tenorEnded);
}

void LMStockListsVC::loadMoreUnsplash()
{
    // Tested here because loadUnsplashImages returns silently without a text, which would leave
    // the footer waiting for an answer that never comes.
    if (nonEmpty(stockSearchText()))
        loadUnsplashImages(false);
    else
        finishLoadingMore(unsplashImagesCollectionView, false);
}

void LMStockListsVC::loadMoreTenor()
{
    // The position is required too: before the first answer there is none, and a request would
    // fetch the first page twice.
    if (stockSearchText() && !m_tenorEnded && tenorPos) {
        loadTenorGIFs(false);
        return;
    }
    finishLoadingMore(tenorGIFCollectionView, m_tenorEnded);
}
