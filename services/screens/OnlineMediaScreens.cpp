/*
 * Connects the online media screens and rows to the registries that create them by name or kind.
 * registerOnlineMediaScreens is the way in: it registers the picker scenes and then calls
 * registerOnlineMediaRows for the home rows, the choosers' rows and the background category row.
 * No screen or row is built here; each factory builds one when it is called, so registration has
 * to come before the first lookup.
 */
#include "services/screens/OnlineMediaScreens.h"

#include "controls/LMListRows.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/ui/lists/TableView.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "services/screens/LMBackgroundImagesVC.h"
#include "services/screens/LMFeaturedGifListCell.h"
#include "services/screens/LMGiphyGifListCell.h"
#include "services/screens/LMImageListVC.h"
#include "services/screens/LMSelectGIFVC.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "services/screens/LMSelectTenorGifVC.h"
#include "services/screens/LMStockImagesCell.h"
#include "services/screens/LMTenorGifListCell.h"

namespace {

// The scene name is the screen's kClassName, the same text a caller such as the trending row
// passes to instantiate. A Screen type needs that constant and a constructor without arguments.
template<typename Screen> void registerSelectPhotoScene()
{
    ui::Storyboard::registerScene(std::string(controls::LMSelectPhotoBaseVC::kStoryboardName),
        std::string(Screen::kClassName),
        [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Screen>()); });
}

// The static cast is checked only at compile time, and Row must offer a create() that takes no
// arguments.
template<typename Row> void registerRow(controls::LM_LIST_CELL_TYPE kind)
{
    controls::LMHomeRowRegistry::registerRow(
        kind, [] { return std::static_pointer_cast<controls::LMBaseListCell>(Row::create()); });
}

// The host's screen becomes the delegate only if it implements Delegate; otherwise the cast gives
// null and the row has nobody to hand a pick to. The flags are set before the two update calls so
// that these work with the new host's values.
template<typename Row, typename Delegate> void hostWith(Row& row, const controls::LMRowHost& host)
{
    row.delegate = std::dynamic_pointer_cast<Delegate>(host.screen.shared_from_this());
    row.isFromStartPage = host.isFromStartPage;
    row.isGraphicMode = host.isGraphicMode;
    row.updateTitleColor();
    row.updateMode();
}

} // namespace

void registerOnlineMediaRows()
{
    using Kind = controls::LM_LIST_CELL_TYPE;
    // The trending and the featured kind get a second, hosted factory further down, so a change to
    // how one of them is built may be needed in both places.
    registerRow<LMTenorGifListCell>(Kind::_tenor_gif);
    registerRow<LMGiphyGifListCell>(Kind::_giphy_gif);
    registerRow<LMFeaturedGifListCell>(Kind::_featured_gif);
    registerRow<LMStockImagesCell>(Kind::_stock_image);
    // The choosers' rows: a new trending row each time, the featured row from its host's pool.
    controls::LMHomeRowRegistry::registerHostedRow(
        Kind::_tenor_gif, [](ui::TableView&, ui::IndexPath, const controls::LMRowHost& host) {
            auto row = LMTenorGifListCell::create();
            hostWith<LMTenorGifListCell, LMTenorGifListCellDelegate>(*row, host);
            return std::static_pointer_cast<ui::TableViewCell>(row);
        });
    controls::LMHomeRowRegistry::registerHostedRow(
        Kind::_featured_gif, [](ui::TableView& table, ui::IndexPath, const controls::LMRowHost& host) {
            auto row = std::static_pointer_cast<LMFeaturedGifListCell>(
                controls::dequeueHostedRow(table, LMFeaturedGifListCell::kReuseIdentifier,
                    [] { return std::static_pointer_cast<ui::TableViewCell>(LMFeaturedGifListCell::create()); }));
            // Runs for a pooled row as well as for a new one, because a pooled row still carries
            // the delegate and flags of its last use.
            hostWith<LMFeaturedGifListCell, LMFeaturedGifListCellDelegate>(*row, host);
            return std::static_pointer_cast<ui::TableViewCell>(row);
        });
    controls::LMHomeRowRegistry::registerBackgroundCategoryRow(
        [](const shell::LMAssetCategory& category, const controls::LMRowHost& host) {
            auto row = LMBackgroundCategoryCell::create();
            // This row takes only its delegate from the host, not the start-page or graphic flags,
            // so it doesn't go through hostWith.
            row->delegate = std::dynamic_pointer_cast<LMBackgroundCategoryCellDelegate>(host.screen.shared_from_this());
            row->configure(category);
            return std::static_pointer_cast<ui::TableViewCell>(row);
        });
}

void registerOnlineMediaScreens()
{
    registerSelectPhotoScene<LMSelectGiphyGifVC>();
    registerSelectPhotoScene<LMSelectTenorGifVC>();
    registerSelectPhotoScene<LMImageListVC>();
    registerSelectPhotoScene<LMSelectGIFVC>();
    registerSelectPhotoScene<LMBackgroundImagesVC>();
    // The rows are registered along with the screens, so start-up code needs only this one call.
    registerOnlineMediaRows();
}
