#include "catalogues/screens/LMDesignListCell.h"

#include "catalogues/screens/LMDesignCatalogue.h"
#include "catalogues/screens/LMThumbnailCell.h"
#include "controls/BundleImages.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/CustomCanvasSize.h"

namespace {

constexpr double kItemSide = 96;

} // namespace

LMDesignListCell::LMDesignListCell()
    : LMOnlineListCell("Canvas Sizes")
{
    itemCollectionView->registerClass<LMThumbnailCell>(kItemIdentifier);
}

Ref<LMDesignListCell> LMDesignListCell::create()
{
    auto row = base::makeRef<LMDesignListCell>();
    row->finishLoading();
    return row;
}

void LMDesignListCell::loadItems()
{
    loadItems(shell::AppData::shared().featuredAssetsJSON);
}

void LMDesignListCell::loadItems(const base::Json& catalogue)
{
    auto* designs = base::member(catalogue, "DesignTemplates");
    if (designs && designs->is_object() && base::member(*designs, "Path"))
        designBaseURL = design_catalogue::baseURL(catalogue);
    if (auto items = design_catalogue::items(catalogue); !items.empty())
        designList = std::move(items);
}

Ref<ui::CollectionViewCell> LMDesignListCell::cellForItem(ui::CollectionView& strip, ui::IndexPath path)
{
    auto cell = strip.dequeueReusableCell(kItemIdentifier, path);
    const auto& entry = designList[path.item];
    auto name = base::stringOr(entry, "Name");
    if (auto* item = dynamic_cast<LMThumbnailCell*>(cell.get())) {
        // The bundle's own picture when it has one, else the catalogue's thumbnail.
        if (auto picture = controls::bundledImage("canvas_size_" + base::stringOr(entry, "Thumb"), kItemSide))
            item->showImage(picture, name);
        else
            item->show(design_catalogue::thumbnailURL(designBaseURL, entry), name);
    }
    cell->setAccessibilityIdentifier("designItem_" + name);
    return cell;
}

std::optional<gfx::Size> LMDesignListCell::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath)
{
    return gfx::Size { kItemSide, kItemSide + LMThumbnailCell::kTitleHeight };
}

void LMDesignListCell::collectionViewDidSelectItem(ui::CollectionView& strip, ui::IndexPath path)
{
    strip.deselectItem(path, true);
    openCanvasSize(path.item);
}

void LMDesignListCell::onSeeAll()
{
    auto storyboard = ui::Storyboard::named("Design");
    auto chooser = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    auto* holder = hostScreen();
    if (chooser && holder)
        holder->present(chooser, true);
}

void LMDesignListCell::openCanvasSize(size_t index)
{
    if (index >= designList.size())
        return;
    const auto& entry = designList[index];
    shell::logCanvas(base::stringOr(entry, "Name"), std::string("Start Screen"));
    if (design_catalogue::allowsCustomSize(entry)) {
        if (auto* holder = hostScreen())
            shell::presentCustomCanvasSizeDialog(
                *holder, std::static_pointer_cast<LMDesignListCell>(shared_from_this()));
        return;
    }
    openEditor(design_catalogue::designItem(entry, designBaseURL), design_catalogue::itemSize(entry));
}

void LMDesignListCell::didSetCustomCanvasSize(gfx::Size size)
{
    if (size.width <= 0 || size.height <= 0)
        return;
    openEditor(shell::AppData::customCanvasSize(true, size.width, size.height), size);
}

void LMDesignListCell::openEditor(const base::Json& designItem, gfx::Size size)
{
    auto* navigation = hostNavigationController();
    if (!navigation)
        return;
    // An entry without a usable size opens nothing; one past the editor's limits opens shrunk to them.
    auto accepted = design_catalogue::acceptedCanvasSize(size);
    if (!accepted) {
        if (auto* holder = hostScreen())
            design_catalogue::showRefusedSize(*holder);
        return;
    }
    design_catalogue::pushDesignEditor(*navigation, designItem, *accepted);
}
