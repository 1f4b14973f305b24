/*
 * Fills a horizontal row with canvas formats and opens the editor on the one tapped. Loading sets
 * the base address and the list, cells read both, and a tap goes through openCanvasSize to the
 * shared catalogue functions. Fixed and custom sizes meet again in openEditor, where the size is
 * checked before the editor is pushed. The row is not a screen itself, so it presents and pushes
 * through its host screen and navigation controller, and does nothing when the one it needs is
 * absent.
 */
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

// Sets both the width of a cell and the size asked of a bundled picture, in points.
constexpr double kItemSide = 96;

} // namespace

LMDesignListCell::LMDesignListCell()
    : LMOnlineListCell("Canvas Sizes")
{
    // The base class constructor has already run at this point, so the strip can take the
    // registration before any cell is dequeued.
    itemCollectionView->registerClass<LMThumbnailCell>(kItemIdentifier);
}

Ref<LMDesignListCell> LMDesignListCell::create()
{
    return loaded<LMDesignListCell>();
}

void LMDesignListCell::loadItems()
{
    loadItems(shell::AppData::shared().featuredAssetsJSON);
}

void LMDesignListCell::loadItems(const base::Json& catalogue)
{
    auto* designs = base::member(catalogue, "DesignTemplates");
    // The address is replaced only if the section has a "Path"; otherwise the earlier one stays.
    if (designs && designs->is_object() && base::member(*designs, "Path"))
        designBaseURL = design_catalogue::baseURL(catalogue);
    // An empty or malformed list does not wipe the formats already shown. Address and list are
    // updated independently, so one can change while the other stays.
    if (auto items = design_catalogue::items(catalogue); !items.empty())
        designList = std::move(items);
}

Ref<ui::CollectionViewCell> LMDesignListCell::cellForItem(ui::CollectionView& strip, ui::IndexPath path)
{
    auto cell = strip.dequeueReusableCell(kItemIdentifier, path);
    // The index is not checked here; it relies on numberOfItems reporting the size of this same
    // list.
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
    // The title sits below a square picture, so its height is added to the cell's height alone.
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
    // Both the chooser scene and a host screen are needed; if either is missing the tap has no
    // effect.
    if (chooser && holder)
        holder->present(chooser, true);
}

void LMDesignListCell::openCanvasSize(size_t index)
{
    // This method is public and can be called without a tap, so it checks the index itself.
    if (index >= designList.size())
        return;
    const auto& entry = designList[index];
    shell::logCanvas(base::stringOr(entry, "Name"), std::string("Start Screen"));
    // The opener may capture a plain `this` because openFormat calls it before returning or not at
    // all. The dialog answers later, when the row may be gone, so it gets a weak reference.
    design_catalogue::openFormat(entry, designBaseURL, hostScreen(), base::weakSelf(this),
        [this](const base::Json& item, gfx::Size size) { openEditor(item, size); });
}

void LMDesignListCell::didSetCustomCanvasSize(gfx::Size size)
{
    design_catalogue::openCustomSize(size, [this](const base::Json& item, gfx::Size size) { openEditor(item, size); });
}

void LMDesignListCell::openEditor(const base::Json& designItem, gfx::Size size)
{
    // Checked before the size, so no refusal alert appears when there is nowhere to push the
    // editor.
    auto* navigation = hostNavigationController();
    if (!navigation)
        return;
    // An entry without a usable size opens nothing; one past the editor's limits opens shrunk to them.
    if (auto accepted = design_catalogue::acceptedOrRefused(size, hostScreen()))
        design_catalogue::pushDesignEditor(*navigation, designItem, *accepted);
}
