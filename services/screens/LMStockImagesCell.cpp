/*
 * Shows a strip of two sections: section 0 holds the photo, video and camera entries, section 1
 * the numbered pictures. loadItems turns the catalogue into a base address, the parts of a file
 * name and a shuffled list of numbers, and stockImageURL turns a number back into an address, for
 * the cell as well as for the full picture after a tap. updateMode decides whether section 0 has
 * items. Downloaded, picked and captured media all leave through the shared AppData on the host's
 * navigation controller.
 */
#include "services/screens/LMStockImagesCell.h"

#include <algorithm>
#include <random>

#include "controls/BundleImages.h"
#include "controls/LMImageItemCell.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/photos/PhotoPickerResult.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMCameraOpener.h"

namespace {

// The one message for a tapped picture that gives no image; the kind of download error makes no
// difference to it.
shell::AlertRequest stockFailedAlert()
{
    return { "Sorry!", std::string("Cannot load Stock Image now. Please check your internet and Try again later"),
        { { "OK", shell::AlertRequest::Action::Style::Default, {} } } };
}

} // namespace

LMStockImagesCell::LMStockImagesCell()
    : LMOnlineListCell("Stock images")
{
}

// Cancels the full-picture load along with the row. Its callback holds the row weakly, so an
// answer that still comes finds no row to open it.
LMStockImagesCell::~LMStockImagesCell()
{
    if (m_tempLoad)
        m_tempLoad->cancel();
}

Ref<LMStockImagesCell> LMStockImagesCell::create()
{
    return loaded<LMStockImagesCell>();
}

void LMStockImagesCell::loadItems()
{
    loadItems(shell::AppData::shared().featuredAssetsJSON);
}

// Takes over only values of the right JSON type. Without a StockImages object it returns early,
// and the row keeps the list and the address it had.
void LMStockImagesCell::loadItems(const base::Json& catalogue)
{
    std::optional<base::Url> cdn;
    if (auto* path = catalogue.is_object() ? base::member(catalogue, "CDNPath") : nullptr; path && path->is_string())
        cdn = base::Url::parse(path->get<std::string>());
    auto* stock = catalogue.is_object() ? base::member(catalogue, "StockImages") : nullptr;
    if (!stock || !stock->is_object())
        return;
    stockInfo = *stock;
    // The address needs both parts: a Path without a usable CDNPath clears it, so stockImageURL
    // then gives nothing.
    if (auto* path = base::member(*stock, "Path"); path && path->is_string())
        stockBaseURL = cdn ? std::optional(cdn->appendingPathComponent(path->get<std::string>())) : std::nullopt;
    // A negative or absurd count from the catalogue gives an empty or bounded strip, never a huge list.
    auto count = onlinemedia::clampedItemCount(onlinemedia::integerOr(stock, "ItemCount", 0));
    // The numbers start at 1, so a count of 3 gives 1, 2, 3 before the shuffle, and a count of 0
    // gives an empty strip. Clearing first makes a second load replace the list instead of adding
    // to it.
    stockIndexList.clear();
    for (std::int64_t number = 1; number <= count; ++number)
        stockIndexList.push_back(number);
    static thread_local std::mt19937 generator { std::random_device {}() };
    // Cells and taps both look a number up here by item index, so the order must not change
    // without a reload, or a tap would open another picture than the one shown.
    std::shuffle(stockIndexList.begin(), stockIndexList.end(), generator);
    stockPathPrefix = onlinemedia::textOr(stock, "PathPrefix", "");
    // Unlike the image lists, the row adds no extension of its own: an entry without one names "7.".
    stockPathExt = onlinemedia::textOr(stock, "PathExt", "");
    stockPathDigits = onlinemedia::integerOr(stock, "PathDigits", 0);
    itemCollectionView->reloadData();
}

void LMStockImagesCell::updateMode()
{
    // The flag is set before the reload because the item count and the insets of the sections
    // depend on it.
    hasPhotosIcon = isMemeMode;
    itemCollectionView->reloadData();
    lblTitle->setText(hasPhotosIcon ? "Your images and stock" : "Stock images");
}

void LMStockImagesCell::onSeeAll()
{
    openStockImageList();
}

void LMStockImagesCell::openStockImageList()
{
    auto chooser = controls::LMSelectPhotoBaseVC::instantiate<controls::LMSelectPhotoBaseVC>("LMSelectPhotoVC");
    if (!chooser)
        return;
    // Both settings are made before the chooser is pushed, so it appears already knowing where it
    // was opened from and which mode to use.
    chooser->isFromStartPage = true;
    chooser->editMode = isMemeMode ? shell::LM_MODE::_MEME : shell::LM_MODE::_DESIGN;
    pushOnHost(chooser);
}

// Without a base address there is no URL. The callers don't skip their load then but pass the
// missing address on, so a tap still ends in the load's callback.
std::optional<base::Url> LMStockImagesCell::stockImageURL(std::int64_t number) const
{
    if (!stockBaseURL)
        return std::nullopt;
    return stockBaseURL->appendingPathComponent(
        onlinemedia::numberedFileName(stockPathPrefix, stockPathDigits, number, stockPathExt));
}

size_t LMStockImagesCell::numberOfItems(ui::CollectionView&, size_t section)
{
    // Outside meme mode section 0 stays but is empty. The pictures therefore keep section 1 in
    // both modes, and the other methods can tell the two kinds apart by the section alone.
    if (section == 0)
        return hasPhotosIcon ? mResourceItemIcons.size() : 0;
    return stockIndexList.size();
}

Ref<ui::CollectionViewCell> LMStockImagesCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<controls::LMImageItemCell*>(cell.get());
    auto view = item ? item->imageView.lock() : nullptr;
    // The collection needs a cell back in every case, so one of the wrong type or without its
    // image view is replaced by a blank one.
    if (!view)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    // Icons and pictures share one reuse pool, so each branch sets the content mode and the corner
    // radius again. Otherwise an icon could keep the rounded corners of the picture the cell
    // showed before.
    if (path.section == 0) {
        view->setContentMode(ui::ContentMode::ScaleAspectFit);
        view->layer().setCornerRadius(0);
        item->prepareForReuse();
        if (path.item < mResourceItemIcons.size()) {
            view->setImage(controls::bundledImage(mResourceItemIcons[path.item], 64));
            cell->setAccessibilityIdentifier("stockEntry." + mResourceItemIcons[path.item]);
        }
        return cell;
    }
    // A cell that last served as an entry still carries its "stockEntry." identifier, which must
    // not stick to a picture.
    cell->setAccessibilityIdentifier({});
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->layer().setCornerRadius(8);
    if (path.item < stockIndexList.size()) {
        auto url = stockImageURL(stockIndexList[path.item]);
        item->setImage(url ? std::optional(url->absoluteString()) : std::nullopt);
    }
    return cell;
}

std::optional<gfx::Size> LMStockImagesCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    // Entries are square and pictures 1.35 times as wide as they are high: a strip 100 high gives
    // entries of 100 by 100 and pictures of 135 by 100.
    double height = collection.bounds().height();
    return gfx::Size { path.section == 0 ? height : 1.35 * height, height };
}

std::optional<gfx::EdgeInsets> LMStockImagesCell::collectionViewInsetForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t section)
{
    if (section == 0)
        return gfx::EdgeInsets { 0, 16, 0, 0 };
    // The 10 separates the pictures from the entries, so it falls away when no entries are shown.
    return gfx::EdgeInsets { 0, hasPhotosIcon ? 10.0 : 0.0, 0, 16 };
}

void LMStockImagesCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.section == 1) {
        if (path.item < stockIndexList.size())
            downloadAndOpen(stockIndexList[path.item]);
        return;
    }
    // The entries open a picker or the camera over the host screen, so without a host the tap does
    // nothing.
    if (path.item >= mResourceItemIcons.size() || !hostScreen())
        return;
    // A name other than the first two falls through to the camera, so a new entry in the list
    // needs its own branch here.
    auto& entry = mResourceItemIcons[path.item];
    if (entry == "home_photos")
        openLibrary(false);
    else if (entry == "home_videos")
        openLibrary(true);
    else
        openCamera();
}

void LMStockImagesCell::openCamera()
{
    auto* host = hostScreen();
    if (!host)
        return;
    // What the camera took opens in the meme styles, from this row's screen while the row lives.
    class RowDelivery final : public shell::LMCameraDelivery {
    public:
        explicit RowDelivery(std::weak_ptr<ui::View> row)
            : m_row(std::move(row))
        {
        }
        void deliverPhoto(const Ref<gfx::Image>& image) override
        {
            // The camera may outlast the row; a picture that comes after the row is gone, or a
            // null one, is dropped.
            auto row = this->row();
            if (!row || !image)
                return;
            // The camera hands its pictures over upright.
            shell::AppData::shared().openMemeStyleList(image, std::nullopt, row->hostNavigationController());
        }
        void deliverMovie(const base::Url& movie) override
        {
            if (auto row = this->row())
                shell::AppData::shared().openMemeStyleListForURL(
                    movie, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, row->hostNavigationController());
        }

    private:
        // The static cast holds because the pointer is made from this class's own weak_from_this
        // below.
        Ref<LMStockImagesCell> row() const { return std::static_pointer_cast<LMStockImagesCell>(m_row.lock()); }
        std::weak_ptr<ui::View> m_row;
    };
    // The entries show only in meme mode, which takes videos too.
    shell::openCamera(*host, isMemeMode, std::make_shared<RowDelivery>(weak_from_this()));
}

void LMStockImagesCell::downloadAndOpen(std::int64_t number)
{
    // The gate admits one pick at a time and is shared with the GIF picker, so a second tap during
    // a download returns before the progress display or the running load is touched.
    if (!onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    auto url = stockImageURL(number);
    auto weakSelf = base::weakSelf(this);
    if (m_tempLoad)
        m_tempLoad->cancel();
    m_tempLoad = kit::ImageDownloader::shared().loadImage(url ? std::optional(url->absoluteString()) : std::nullopt,
        [weakSelf, url](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            // The gate and the progress display belong to no single row, so both are released even
            // when the row is gone. A gate left closed would block later picks.
            onlinemedia::PickGate::end();
            if (auto self = weakSelf.lock())
                self->onStockImageLoaded(image, url);
            else
                kit::ProgressHud::dismiss();
        });
}

void LMStockImagesCell::onStockImageLoaded(const Ref<gfx::Image>& image, const std::optional<base::Url>& url)
{
    // The progress display goes first, so that it doesn't cover the alert or the screen that opens
    // next.
    kit::ProgressHud::dismiss();
    if (!image) {
        presentOnHost(stockFailedAlert());
        return;
    }
    auto& app = shell::AppData::shared();
    auto address = url ? std::optional(url->absoluteString()) : std::nullopt;
    if (isMemeMode)
        app.openMemeStyleList(image, address, hostNavigationController());
    else
        app.openImageWizard(image, address, shell::LM_MODE::_DESIGN, hostNavigationController());
}

void LMStockImagesCell::openLibrary(bool videos)
{
    auto* host = hostScreen();
    if (!host)
        return;
    photos::PhotoPickerConfiguration configuration;
    configuration.filter = videos ? photos::PhotoPickerFilter::Videos : photos::PhotoPickerFilter::Images;
    configuration.selectionLimit = 1;
    auto weakSelf = base::weakSelf(this);
    // The callback needs the picker, which doesn't exist yet while the callback is being made, so
    // a shared slot is filled in afterwards. The slot is weak, so the picker and its own callback
    // don't keep each other alive.
    auto shown = std::make_shared<WeakRef<ui::ViewController>>();
    auto picker = base::makeRef<photos::PhotoPicker>(
        configuration, [weakSelf, shown](std::vector<photos::PhotoPickerResult> picked) {
            // Runs once the picker has been dismissed, so the next screen doesn't open over one
            // that is still closing. An empty pick only closes the picker.
            auto open = [weakSelf, picked] {
                auto self = weakSelf.lock();
                if (self && picked.size() == 1)
                    self->onPicked(picked.front());
            };
            if (auto screen = shown->lock())
                screen->dismiss(true, open);
            else
                open();
        });
    *shown = picker;
    host->present(picker, true);
}

// Movies and GIFs are handed on as files with their source type. Other kinds are loaded as a
// picture, and one that fails to load opens nothing.
void LMStockImagesCell::onPicked(const photos::PhotoPickerResult& item)
{
    auto& app = shell::AppData::shared();
    auto* navigation = hostNavigationController();
    auto file = base::Url::fileUrl(item.file());
    switch (item.kind()) {
    case photos::PickedMediaKind::Movie:
        app.openMemeStyleListForURL(file, shell::LM_EDIT_SOURCE_TYPE::_VIDEO, navigation);
        return;
    case photos::PickedMediaKind::Gif:
        shell::logLocalGIF();
        app.openMemeStyleListForURL(file, shell::LM_EDIT_SOURCE_TYPE::_GIF, navigation);
        return;
    default:
        break;
    }
    auto picture = item.loadImage();
    if (picture.hasValue())
        app.openMemeStyleList(picture.value(), std::nullopt, navigation);
}
