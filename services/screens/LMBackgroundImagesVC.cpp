/*
 * Shows a waterfall grid filled from the first source that loadData finds: the category, a list
 * handed in, or the numbered meme pictures of the catalogue. isFeaturedBackground records the
 * outcome and steers cells, sizes and taps: when true they read assets from backgroundImageList,
 * when false addresses are built from backgroundInfo and the item's index. The inputs must
 * therefore be in place before the view loads. loadView builds the views, then viewDidLoad picks
 * the source and connects the grid.
 */
#include "services/screens/LMBackgroundImagesVC.h"

#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

// Only copies the values: a call after the view has loaded does not refresh the grid.
void LMBackgroundImagesVC::applyBackgroundImagesInputs(const shell::LMBackgroundImagesInputs& inputs)
{
    backgroundImageList = inputs.backgroundImageList;
    isMemeImages = inputs.isMemeImages;
    isFromStartPage = inputs.isFromStartPage;
    editMode = inputs.editMode;
}

LMBackgroundImagesVC::~LMBackgroundImagesVC()
{
    // setupCollectionView gave the grid plain pointers to this screen, and the grid may be held
    // elsewhere, so it has to be detached before the screen is gone.
    onlinemedia::detachGrids({ bgListCollectionView });
}

void LMBackgroundImagesVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    auto bounds = root->bounds();
    onlinemedia::addBackButton(*root, false, [this] { onBack(); });
    root->addSubview(onlinemedia::makeTitleLabel(
        backgroundCategory ? backgroundCategory->name : std::string("Backgrounds"), false, bounds.width()));
    auto grid = onlinemedia::makeWaterfallGrid(
        { 0, onlinemedia::kHeaderHeight, bounds.width(), bounds.height() - onlinemedia::kHeaderHeight },
        "bgListCollectionView", 10, 10, 20);
    grid->registerClass<LMWebPhotoCell>(LMWebPhotoCell::kReuseIdentifier);
    root->addSubview(grid);
    // The member is weak and the view tree holds the grid, which is why later users lock it and
    // allow for null.
    bgListCollectionView = grid;
    setView(root);
}

void LMBackgroundImagesVC::viewDidLoad()
{
    // The flag is already set when loadData was called earlier with a catalogue of the caller's
    // choice; that result is kept instead of being replaced by the app's.
    if (!m_dataLoaded)
        loadData();
    setupCollectionView();
}

void LMBackgroundImagesVC::setupCollectionView()
{
    if (auto grid = bgListCollectionView.lock()) {
        grid->setDataSource(this);
        grid->setDelegate(this);
        // The cast is unchecked and relies on loadView having made the grid with
        // makeWaterfallGrid; another kind of layout here would be undefined behaviour. The reload
        // comes last, when the data source and both delegates are in place.
        static_cast<kit::WaterfallLayout&>(grid->collectionViewLayout()).setDelegate(this);
        grid->reloadData();
    }
}

void LMBackgroundImagesVC::viewWillAppear(bool)
{
    shell::logScreenView("LMBackgroundImagesVC");
}

void LMBackgroundImagesVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMBackgroundImagesVC::loadData()
{
    loadData(shell::AppData::shared().assetsJsonObj());
}

void LMBackgroundImagesVC::loadData(const std::optional<base::Json>& catalogue)
{
    // Set before the early return below, so a catalogue without memes still counts as loaded. The
    // count and mode are reset as well, so that a repeated call does not keep those of the
    // previous one.
    m_dataLoaded = true;
    mItemCount = 0;
    isFeaturedBackground = false;
    if (backgroundCategory) {
        // Replaces any list handed in, so that cells, sizes and taps read one member whichever
        // featured source was chosen.
        backgroundImageList = backgroundCategory->assetList;
        mItemCount = std::int64_t(backgroundImageList->assets.size());
        isFeaturedBackground = true;
    } else if (backgroundImageList) {
        mItemCount = std::int64_t(backgroundImageList->assets.size());
        isFeaturedBackground = true;
    } else if (isMemeImages) {
        auto cdn = onlinemedia::textOr(catalogue ? &*catalogue : nullptr, "CDNPath", "");
        baseURL = cdn.empty() ? std::nullopt : base::Url::parse(cdn);
        auto* memes = catalogue && catalogue->is_object() ? base::member(*catalogue, "Memes") : nullptr;
        // The count is still 0 here, so the grid stays empty.
        if (!memes || !memes->is_object())
            return;
        backgroundInfo = *memes;
        // The catalogue is not trusted to size the grid: a negative count is empty, an absurd one bounded.
        mItemCount = onlinemedia::clampedItemCount(onlinemedia::integerOr(memes, "ItemCount", 0));
    }
}

size_t LMBackgroundImagesVC::numberOfItems(ui::CollectionView&, size_t)
{
    // mItemCount is signed and public; without the lower bound, -1 would turn into an enormous
    // size_t.
    return size_t(std::max<std::int64_t>(0, mItemCount));
}

Ref<ui::CollectionViewCell> LMBackgroundImagesVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(LMWebPhotoCell::kReuseIdentifier, path);
    auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
    if (!photo)
        return cell;
    // Numbered pictures have no asset record: the item's index itself selects the picture, and no
    // size is learned from it.
    if (!isFeaturedBackground) {
        auto url = thumbnailURL(backgroundInfo ? &*backgroundInfo : nullptr, std::int64_t(path.item), baseURL);
        photo->setImage(url ? std::optional(url->absoluteString()) : std::nullopt);
        return cell;
    }
    if (!backgroundImageList || path.item >= backgroundImageList->assets.size()) {
        // A reused cell may still show an earlier picture, so it is cleared before being returned.
        photo->clear();
        return cell;
    }
    auto thumbnail = backgroundImageList->assets[path.item]->thumbnail.absoluteString();
    auto weakSelf = base::weakSelf(this);
    photo->setImage(thumbnail, [weakSelf, thumbnail](const Ref<gfx::Image>& image) {
        // The screen and its list are checked again when the image arrives, and the grid passed
        // below may be null by then.
        auto self = weakSelf.lock();
        if (!self || !self->backgroundImageList)
            return;
        onlinemedia::keepThumbnailSize(
            *self->backgroundImageList, thumbnail, *image, self->bgListCollectionView.lock().get());
    });
    return cell;
}

gfx::Size LMBackgroundImagesVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (isFeaturedBackground && backgroundImageList && path.item < backgroundImageList->assets.size()) {
        auto& asset = *backgroundImageList->assets[path.item];
        // Both sides must be known. Until then the item reports 100 by 75, a 4:3 shape, and the
        // numbered pictures keep that shape throughout.
        if (asset.thumbnailWidth != 0 && asset.thumbnailHeight != 0)
            return { asset.thumbnailWidth, asset.thumbnailHeight };
    }
    return { 100, 75 };
}

size_t LMBackgroundImagesVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return shell::AppData::shared().iphoneFlag ? 2 : 6;
}

void LMBackgroundImagesVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    std::optional<base::Url> url;
    if (isFeaturedBackground) {
        if (backgroundImageList && path.item < backgroundImageList->assets.size())
            url = backgroundImageList->assets[path.item]->url;
    } else {
        url = imageURL(std::int64_t(path.item), backgroundInfo ? &*backgroundInfo : nullptr);
    }
    grid.deselectItem(path, true);
    // Called with whatever was found above, including null when the index lies outside the list.
    downloadAndOpen(url);
    // Without a category "Featured" is logged, for a list handed in and for the numbered pictures
    // alike.
    shell::logStockImage("lumetto", backgroundCategory ? backgroundCategory->name : std::string("Featured"));
}
