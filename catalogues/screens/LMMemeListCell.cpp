/*
 * Fills a horizontal strip with meme pictures from one of two sources and opens the tapped one.
 * loadItems takes the list AppData already keeps, or asks the web, or gives up when offline, and
 * these routes meet in didLoadMemeBackgrounds. That sets isLocalMemeBackground, and the flag
 * decides whether counts, cells, sizes and taps read the shuffled memeIndexList or the web list in
 * memeBackgroundList. A tap goes through openMemeImage to onMemeImageLoaded, which shows an alert
 * or hands the picture to AppData. The "see all" action passes the same choice of source to a
 * fuller screen, or presents the photo picker, depending on the app target.
 */
#include "catalogues/screens/LMMemeListCell.h"

#include <algorithm>
#include <random>

#include "controls/LMImageItemCell.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/LMBackgroundImagesInputs.h"

namespace {

shell::AlertRequest memeFailedAlert()
{
    return { "Sorry!", std::string("Cannot load MEME Image now. Please check your internet and Try again later"),
        { { "OK", shell::AlertRequest::Action::Style::Default, {} } } };
}

} // namespace

LMMemeListCell::LMMemeListCell()
    : LMOnlineListCell("Meme images")
{
    indicatorView = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
    indicatorView->setColor(ui::DynamicColor(gfx::Color::gray()));
    indicatorView->setHidden(true);
    indicatorView->setAccessibilityIdentifier("indicatorView");
    contentView().addSubview(indicatorView);
}

LMMemeListCell::~LMMemeListCell()
{
    // The callback of a full picture load holds the row, so it is already gone when this runs.
    // Thumbnail callbacks hold weak references, so their loads can outlast the row and are called
    // off here.
    if (m_tempLoad)
        m_tempLoad->cancel();
    for (auto& [cell, load] : m_thumbnailLoads)
        load->cancel();
}

Ref<LMMemeListCell> LMMemeListCell::create()
{
    return loaded<LMMemeListCell>();
}

void LMMemeListCell::layoutSubviews()
{
    LMOnlineListCell::layoutSubviews();
    // The strip's frame is read after the base has laid it out, so the indicator is centred on its
    // new position.
    auto strip = itemCollectionView->frame();
    indicatorView->setCenter({ strip.midX(), strip.midY() });
}

void LMMemeListCell::loadItems()
{
    indicatorView->setHidden(false);
    indicatorView->startAnimating();
    auto& app = shell::AppData::shared();
    // A list kept from an earlier request is used at once, without asking the web again.
    if (app.memeBackgroundList()) {
        didLoadMemeBackgrounds(app.memeBackgroundList());
        return;
    }
    auto& environment = services::WebServiceEnvironment::current();
    if (!environment.reachesService(services::config::kApiBaseUrl)) {
        sayOfflineOnceShown();
        // An empty answer makes didLoadMemeBackgrounds fall back to the numbered pictures, so
        // being offline ends the same way as a request that brings no list.
        didLoadMemeBackgrounds(std::nullopt);
        return;
    }
    // The row may be gone before the answer arrives, so the request does not hold it. The inner
    // callback captures by reference and therefore has to be called before storeMemeBackgroundList
    // returns.
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::searchAssetList(services::LMAPIHelper::apiURL(kBackgroundSearchPath), "GET", std::nullopt,
        true, services::LMParameterEncoding::URL, [weakSelf](bool, const std::optional<shell::LMAssetList>& list) {
            // The list is kept for the run even when the row that asked is gone.
            shell::AppData::shared().storeMemeBackgroundList(list, [&](const std::optional<shell::LMAssetList>& kept) {
                if (auto self = weakSelf.lock())
                    self->didLoadMemeBackgrounds(kept);
            });
        });
}

void LMMemeListCell::didLoadMemeBackgrounds(const std::optional<shell::LMAssetList>& list)
{
    // Having a list is what counts, not its length: a web list without assets stays the source and
    // gives an empty strip, while no list at all switches to the numbered pictures.
    if (list) {
        isLocalMemeBackground = false;
        memeBackgroundList = list;
    } else {
        loadLocalMemeImages();
    }
    indicatorView->stopAnimating();
    indicatorView->setHidden(true);
    itemCollectionView->reloadData();
}

void LMMemeListCell::loadLocalMemeImages()
{
    loadLocalMemeImages(shell::AppData::shared().featuredAssetsJSON);
}

void LMMemeListCell::loadLocalMemeImages(const base::Json& catalogue)
{
    // The flag is set before the catalogue is checked. A first load from a catalogue without
    // "MemeImages" therefore leaves the row in local mode with no numbers and an empty strip.
    isLocalMemeBackground = true;
    std::optional<base::Url> cdn;
    if (auto* path = catalogue.is_object() ? base::member(catalogue, "CDNPath") : nullptr; path && path->is_string())
        cdn = base::Url::parse(path->get<std::string>());
    auto* memes = catalogue.is_object() ? base::member(catalogue, "MemeImages") : nullptr;
    if (!memes || !memes->is_object())
        return;
    memeInfo = *memes;
    // The folder is the content address with "Path" added. When "Path" is there but the content
    // address is not, memeBaseURL is emptied and memeImageURL gives no address.
    if (auto* path = base::member(*memes, "Path"); path && path->is_string())
        memeBaseURL = cdn ? std::optional(cdn->appendingPathComponent(path->get<std::string>())) : std::nullopt;
    // A missing, non-integer or non-positive count gives an empty strip; an absurd one a bounded strip.
    auto* count = base::member(*memes, "ItemCount");
    std::int64_t items
        = count && count->is_number_integer() ? onlinemedia::clampedItemCount(count->get<std::int64_t>()) : 0;
    // The numbers run from 1 to the count and are then shuffled, so each picture appears exactly
    // once: a count of 3 gives 1, 2, 3 and after the shuffle perhaps 3, 1, 2.
    memeIndexList.clear();
    for (std::int64_t number = 1; number <= items; ++number)
        memeIndexList.push_back(number);
    // The generator is seeded once per thread and goes on from there, so a later load in the same
    // run draws a new order.
    static thread_local std::mt19937 generator { std::random_device {}() };
    std::shuffle(memeIndexList.begin(), memeIndexList.end(), generator);
    // These replace the members' starting values, so the "jpg" extension set in the class holds
    // only until a "MemeImages" entry has been read.
    memePathPrefix = onlinemedia::textOr(memes, "PathPrefix", "");
    memePathExt = onlinemedia::textOr(memes, "PathExt", "");
    memePathDigits = onlinemedia::integerOr(memes, "PathDigits", 0);
}

std::optional<base::Url> LMMemeListCell::memeImageURL(std::int64_t number) const
{
    if (!memeBaseURL)
        return std::nullopt;
    return memeBaseURL->appendingPathComponent(
        onlinemedia::numberedFileName(memePathPrefix, memePathDigits, number, memePathExt));
}

size_t LMMemeListCell::numberOfItems(ui::CollectionView&, size_t)
{
    if (isLocalMemeBackground)
        return memeIndexList.size();
    // The strip shows the first 15 assets at most, so a list of 40 gives 15 cells. The whole list
    // stays in memeBackgroundList for the "see all" screen.
    return memeBackgroundList ? std::min(memeBackgroundList->assets.size(), kMaximumWebItems) : 0;
}

Ref<ui::CollectionViewCell> LMMemeListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<controls::LMImageItemCell*>(cell.get());
    auto view = item ? item->imageView.lock() : nullptr;
    // A cell of another class, or one whose image view is gone, is answered with a plain cell,
    // since the code below needs the view.
    if (!view)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    cell->setAccessibilityIdentifier("memeCell" + std::to_string(path.item));
    // This has to come before the cell gets its new picture: the old load targets the same image
    // view, and a late answer would replace the new picture with the old one. It runs for both
    // sources, because a cell may still carry a web load when the row turns local.
    if (auto found = m_thumbnailLoads.find(cell.get()); found != m_thumbnailLoads.end()) {
        found->second->cancel();
        m_thumbnailLoads.erase(found);
    }
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->layer().setCornerRadius(8);
    if (isLocalMemeBackground) {
        if (path.item < memeIndexList.size()) {
            auto url = memeImageURL(memeIndexList[path.item]);
            // A number without an address sets no image, so a reused cell does not keep the
            // address of its former picture.
            item->setImage(url ? std::optional(url->absoluteString()) : std::nullopt);
        }
        return cell;
    }
    if (!memeBackgroundList || path.item >= memeBackgroundList->assets.size())
        return cell;
    item->prepareForReuse();
    auto indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
    indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
    indicator->setCenter({ view->bounds().midX(), view->bounds().midY() });
    view->addSubview(indicator);
    indicator->startAnimating();
    // The row, the image view and the indicator can each go away while the thumbnail loads, so the
    // callback holds them weakly and checks each one on its own.
    auto weakSelf = base::weakSelf(this);
    std::weak_ptr<ui::ImageView> weakView = view;
    std::weak_ptr<ui::ActivityIndicator> weakIndicator = indicator;
    m_thumbnailLoads[cell.get()] = kit::ImageDownloader::shared().loadImage(
        memeBackgroundList->assets[path.item]->thumbnail.absoluteString(),
        [weakSelf, weakView, weakIndicator](Ref<gfx::Image> image, std::optional<base::Error>, const std::string& url) {
            // The indicator is removed after a failure too; otherwise it would spin on over an
            // empty cell.
            if (auto shown = weakIndicator.lock())
                shown->removeFromSuperview();
            if (auto target = weakView.lock(); target && image)
                target->setImage(image);
            if (auto self = weakSelf.lock())
                self->didLoadThumbnail(image, url);
        });
    return cell;
}

void LMMemeListCell::didLoadThumbnail(const Ref<gfx::Image>& image, const std::string& url)
{
    if (!image || url.empty() || !memeBackgroundList || memeBackgroundList->assets.empty())
        return;
    onlinemedia::keepThumbnailSize(*memeBackgroundList, url, *image, itemCollectionView.get());
}

std::optional<gfx::Size> LMMemeListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    // Local pictures get square cells as high as the strip. A web picture keeps its thumbnail's
    // proportions: in a strip 120 high, a thumbnail of 300 by 200 gets 120 * 300 / 200 = 180 in
    // width. A height of 0 means the size is not known yet, which would divide by zero, so the
    // cell is 100 wide.
    double height = collection.bounds().height();
    if (isLocalMemeBackground)
        return gfx::Size { height, height };
    if (memeBackgroundList && path.item < memeBackgroundList->assets.size()) {
        auto& asset = *memeBackgroundList->assets[path.item];
        if (asset.thumbnailHeight != 0)
            return gfx::Size { height * asset.thumbnailWidth / asset.thumbnailHeight, height };
    }
    return gfx::Size { 100, height };
}

void LMMemeListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (isLocalMemeBackground) {
        if (path.item >= memeIndexList.size())
            return;
        auto url = memeImageURL(memeIndexList[path.item]);
        // Without an address the tap does nothing, so neither the progress display nor the alert
        // appears.
        if (url)
            openMemeImage(url);
        return;
    }
    if (!memeBackgroundList || path.item >= memeBackgroundList->assets.size())
        return;
    openMemeImage(memeBackgroundList->assets[path.item]->url);
}

void LMMemeListCell::openMemeImage(const std::optional<base::Url>& url)
{
    kit::ProgressHud::show();
    // One full picture is loaded at a time: a second tap calls off the first load and takes its
    // place.
    if (m_tempLoad)
        m_tempLoad->cancel();
    // The load keeps the row until it ends: the answer is always shown to the user.
    auto self = std::static_pointer_cast<LMMemeListCell>(shared_from_this());
    m_tempLoad = kit::ImageDownloader::shared().loadImage(url ? std::optional(url->absoluteString()) : std::nullopt,
        [self, url](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
            self->onMemeImageLoaded(image, url);
        });
}

void LMMemeListCell::onMemeImageLoaded(const Ref<gfx::Image>& image, const std::optional<base::Url>& url)
{
    // The progress display goes first in either case, so that it does not cover the alert or the
    // chooser.
    kit::ProgressHud::dismiss();
    if (!image) {
        presentOnHost(memeFailedAlert());
        return;
    }
    shell::AppData::shared().openMemeStyleList(
        image, url ? std::optional(url->absoluteString()) : std::nullopt, hostNavigationController());
}

void LMMemeListCell::onSeeAll()
{
    showAllMemeImages();
}

void LMMemeListCell::showAllMemeImages()
{
    auto mode = isMemeMode ? shell::LM_MODE::_MEME : shell::LM_MODE::_DESIGN;
    // One app target gets the list of background pictures, pushed on the host's navigation; the
    // others get the photo picker, presented over the host.
    if (shell::rawValue(shell::AppData::shared().appTarget) == "Lumetto") {
        auto list = controls::LMSelectPhotoBaseVC::instantiate<ui::ViewController>(
            shell::LMBackgroundImagesInputReceiver::kClassName);
        // The screen is reached by name and filled through its input interface, so this row needs
        // no knowledge of its class. A screen without that interface is not opened.
        auto* receiver = dynamic_cast<shell::LMBackgroundImagesInputReceiver*>(list.get());
        if (!receiver)
            return;
        shell::LMBackgroundImagesInputs inputs;
        inputs.isFromStartPage = true;
        // In local mode just a flag is passed, not the shuffled numbers, so the row's order does
        // not carry over. In web mode the full list goes along, beyond the 15 shown here.
        if (isLocalMemeBackground)
            inputs.isMemeImages = true;
        else
            inputs.backgroundImageList = memeBackgroundList;
        inputs.editMode = mode;
        receiver->applyBackgroundImagesInputs(inputs);
        pushOnHost(list);
        return;
    }
    auto* host = hostScreen();
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto picker = storyboard ? storyboard->instantiateViewController("LMPhotoPickerVC") : nullptr;
    // Casting a null picker gives null, so the check below also covers a missing storyboard or
    // scene.
    auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(picker.get());
    if (!host || !receiver)
        return;
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableVideo = false;
    inputs.isFromStartPage = true;
    inputs.editMode = mode;
    receiver->applySelectPhotoInputs(inputs);
    host->present(picker, true);
}
