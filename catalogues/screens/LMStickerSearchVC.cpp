/*
 * Runs a typed sticker search against the web service and shows the linked pictures in a grid,
 * from which a tap adds one to the current canvas. The bar's search button leads to search(),
 * which sends the request; onSearchLoaded() stores the answer and reloads the grid. The shown
 * items live in mStickers, while the last answer and its word also live in two function statics,
 * from which viewDidLoad fills a new screen. The progress display raised in search() must come
 * down on each way out, there or in onSearchLoaded().
 */
#include "catalogues/screens/LMStickerSearchVC.h"

#include <cmath>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMGraphicImageCell.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "online/OnlineMediaSupport.h"
#include "online/OnlineScreenViews.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"

namespace {

constexpr double kLabelHeight = 30;
constexpr double kSpacing = 10;

// The item's "link" text, when the item is an object that has one.
std::optional<std::string> linkOf(const base::Json& item)
{
    // An item that is no object, or whose "link" is absent or not text, gives no value, so a badly
    // formed item ends in a cell without a picture.
    auto* link = item.is_object() ? base::member(item, "link") : nullptr;
    if (!link || !link->is_string())
        return std::nullopt;
    return link->get<std::string>();
}

} // namespace

LMStickerSearchVC::LMStickerSearchVC() = default;

LMStickerSearchVC::~LMStickerSearchVC()
{
    // The grid and the bar were given this screen as their delegate and may outlive it if
    // something else still holds them, so they must let go of it here.
    catalogue_screens::detachList(stickerCollectionView.lock());
    if (auto bar = searchBar.lock())
        bar->setDelegate(nullptr);
}

std::string& LMStickerSearchVC::lastSearchText()
{
    static std::string text;
    return text;
}

std::optional<base::Json>& LMStickerSearchVC::lastStickers()
{
    static std::optional<base::Json> stickers;
    return stickers;
}

std::string LMStickerSearchVC::searchURL(std::string_view text)
{
    auto url = services::LMAPIHelper::apiURL("/google/search?term=");
    // Tested before joining: otherwise a missing service address would yield just the encoded
    // words, and search() could not tell that from a usable address. For "cat" the words encoded
    // are "cat transparent png".
    if (url.empty())
        return {};
    return url + services::encodeUrlPart(std::string(text) + " transparent png");
}

void LMStickerSearchVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    double width = root->bounds().width();
    double height = root->bounds().height();
    auto back = onlinemedia::addBackButton(*root, false, [this] { clickOnBackButton(); });
    back->setFrame({ 8, 12, 72, 36 });
    auto bar = ui::SearchBar::create({ 84, 2, width - 92, ui::SearchBar::kHeight });
    bar->setAccessibilityIdentifier("searchBar");
    bar->setPlaceholder("Search Stickers");
    bar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(bar);
    searchBar = bar;
    auto label = onlinemedia::makeTitleLabel("", false, width);
    label->setFrame({ 16, 60, width - 32, kLabelHeight });
    label->setTextAlignment(text::TextAlignment::Left);
    label->setAccessibilityIdentifier("lblSearchText");
    root->addSubview(label);
    lblSearchText = label;

    double top = 60 + kLabelHeight + 6;
    size_t columns = onlinemedia::columnCount() + 1;
    // A row holds the cells plus one gap more than cells, counting both side insets. With 4
    // columns and a width of 375 the side is (375 - 50) / 4 = 81.25, floored to 81, so a row takes
    // 374. Rounding up would make the row wider than the grid.
    double side = std::floor((width - kSpacing * double(columns + 1)) / double(columns));
    auto flow = ui::CollectionViewFlowLayout::create();
    flow->setItemSize({ side, side });
    flow->setMinimumInteritemSpacing(kSpacing);
    flow->setMinimumLineSpacing(kSpacing);
    flow->setSectionInset({ 0, kSpacing, kSpacing, kSpacing });
    flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    auto grid = ui::CollectionView::create({ 0, top, width, height - top }, flow);
    grid->setAccessibilityIdentifier("stickerCollectionView");
    grid->setBackgroundColor(gfx::Color::clear());
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    grid->registerClass<LMGraphicImageCell>(kCellIdentifier);
    root->addSubview(grid);
    stickerCollectionView = grid;
    setView(root);
}

void LMStickerSearchVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    if (auto bar = searchBar.lock()) {
        catalogue_screens::setUpSearchBar(*bar, this);
        bar->setText(lastSearchText());
    }
    if (auto label = lblSearchText.lock())
        label->setText(lastSearchText());
    // Copied before the grid gets its data source, so the first count and cells it asks for
    // already show the remembered search.
    mStickers = lastStickers();
    if (auto grid = stickerCollectionView.lock()) {
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    if (auto bar = searchBar.lock())
        bar->becomeFirstResponder();
}

void LMStickerSearchVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMStickerSearchVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMStickerSearchVC::search(const std::string& text)
{
    if (text.empty())
        return;
    shell::logContentSearch(text, "Sticker");
    if (auto label = lblSearchText.lock())
        label->setText(text);
    kit::ProgressHud::show();
    auto& environment = services::WebServiceEnvironment::current();
    // The offline and no-address ways out do not reach onSearchLoaded(), so they take the progress
    // display down themselves.
    if (!environment.reachesService(services::config::kApiBaseUrl)) {
        onlinemedia::presentAlert(this, services::offlineAlert());
        kit::ProgressHud::dismiss();
        return;
    }
    auto url = searchURL(text);
    if (url.empty()) {
        kit::ProgressHud::dismiss();
        return;
    }
    // The request keeps the screen until its answer arrives.
    auto self = std::static_pointer_cast<LMStickerSearchVC>(shared_from_this());
    // The word travels with the request because the bar's text may have changed by the time the
    // answer comes; the answer is then stored under the word that was really searched.
    services::LMAPIHelper::requestJSON(url, "GET", std::nullopt, false, services::LMParameterEncoding::URL,
        [self, text](bool success, const base::Json& value) { self->onSearchLoaded(success, value, text); });
}

void LMStickerSearchVC::onSearchLoaded(bool success, const base::Json& value, const std::string& searchedText)
{
    // A failed request or a null answer leaves the shown items and the remembered search
    // untouched.
    if (!success || value.is_null()) {
        kit::ProgressHud::dismiss();
        return;
    }
    // An answer without an "items" array still counts as answered: it empties the grid and is
    // remembered as having no items.
    auto* items = value.is_object() && !value.empty() ? base::member(value, "items") : nullptr;
    if (items && items->is_array())
        mStickers = *items;
    else
        mStickers.reset();
    // Written as a pair, and just for an answered search, so the next screen does not show one
    // word with the items of another.
    lastStickers() = mStickers;
    lastSearchText() = searchedText;
    if (auto grid = stickerCollectionView.lock())
        grid->reloadData();
    kit::ProgressHud::dismiss();
}

bool LMStickerSearchVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(false, true);
    return true;
}

void LMStickerSearchVC::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(false, true);
    bar.resignFirstResponder();
}

void LMStickerSearchVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.resignFirstResponder();
    search(bar.text());
}

void LMStickerSearchVC::scrollViewDidScroll(ui::ScrollView&)
{
    // viewDidLoad gives the bar the focus; scrolling the results takes it away again.
    if (auto bar = searchBar.lock())
        bar->resignFirstResponder();
}

size_t LMStickerSearchVC::numberOfItems(ui::CollectionView&, size_t)
{
    return mStickers ? mStickers->size() : 0;
}

Ref<ui::CollectionViewCell> LMStickerSearchVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    auto* image = dynamic_cast<LMGraphicImageCell*>(cell.get());
    if (!mStickers || path.item >= mStickers->size()) {
        // Cells are reused, so one hidden here for a path past the items has to be shown again
        // below when it serves a real item.
        cell->setHidden(true);
        return cell;
    }
    cell->setHidden(false);
    if (!image)
        return cell;
    const auto& item = (*mStickers)[path.item];
    if (!item.is_object()) {
        // Drops the picture the reused cell may still carry from another item.
        image->clear();
        return cell;
    }
    auto link = linkOf(item);
    image->setImageURL(link ? base::Url::parse(*link) : std::nullopt);
    return cell;
}

void LMStickerSearchVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    if (!mStickers || path.item >= mStickers->size() || !(*mStickers)[path.item].is_object())
        return;
    auto link = linkOf((*mStickers)[path.item]);
    // A picture the answer links is downloaded onto the canvas; an SVG one (the bundle's stickers) takes the
    // canvas's SVG sticker way, which a bitmap download could not decode. Without a link nothing is added.
    if (auto canvas = LMEditorView::current(); canvas && link)
        canvas->objects().addGraphicItem(base::Json { { "url", *link }, { "isBasicShape", false } }, false);
    // The screen closes even when a missing canvas or link meant that nothing was added.
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}
