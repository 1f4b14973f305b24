/*
 * Fills a home row from the start-screen catalogue and opens what the user taps. loadItems stores
 * the base address and the records, cellForItem shows their bundled thumbnails, and a tap goes
 * through featuredLayout, which combines both into an SVG address and the editor's starting
 * information. The shared opening path then calls back with the host screen, and the editor is
 * pushed on its navigation. The meme mode decides which chooser is presented and is copied to
 * AppData when a layout is opened.
 */
#include "catalogues/screens/LMCollageListCell.h"

#include <filesystem>

#include "catalogues/screens/LMCollageNavigationVC.h"
#include "controls/BundleImages.h"
#include "controls/LMImageItemCell.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMCollageListCell::LMCollageListCell()
    : LMOnlineListCell("Collages")
{
}

Ref<LMCollageListCell> LMCollageListCell::create()
{
    return loaded<LMCollageListCell>();
}

void LMCollageListCell::loadItems()
{
    loadItems(shell::AppData::shared().featuredAssetsJSON);
}

// Each part is taken only if it has the expected type, so a partly usable catalogue still updates
// what it can. A catalogue without a "Collages" object changes nothing.
void LMCollageListCell::loadItems(const base::Json& catalogue)
{
    if (!catalogue.is_object())
        return;
    std::optional<base::Url> base;
    if (auto* cdn = base::member(catalogue, "CDNPath"); cdn && cdn->is_string())
        base = base::Url::parse(cdn->get<std::string>());
    auto* collages = base::member(catalogue, "Collages");
    if (!collages || !collages->is_object())
        return;
    // The layouts' folder is joined to the parsed "CDNPath". If "Path" is given but there is no
    // valid base, the address is cleared and featuredLayout then returns nothing; without "Path"
    // the earlier address stays.
    if (auto* path = base::member(*collages, "Path"); path && path->is_string())
        collageBaseURL = base ? std::optional(base->appendingPathComponent(path->get<std::string>())) : std::nullopt;
    if (auto* items = base::member(*collages, "items"); items && base::isArrayOfObjects(*items))
        collageList.assign(items->begin(), items->end());
    // The strip may not exist yet when items are loaded; the records are kept for when it asks.
    if (itemCollectionView)
        itemCollectionView->reloadData();
}

void LMCollageListCell::showAllCollages()
{
    auto storyboard = ui::Storyboard::named(LMCollageListBaseVC::kStoryboardName);
    // A meme home starts its new collages from the meme layouts.
    auto chooser = !storyboard ? nullptr
        : isMemeMode           ? storyboard->instantiateViewController(LMCollageNavigationVC::kMemeClassName)
                               : storyboard->instantiateInitialViewController();
    auto* screen = hostScreen();
    if (!chooser || !screen)
        return;
    screen->present(chooser, true);
}

std::optional<LMCollageListCell::FeaturedLayout> LMCollageListCell::featuredLayout(size_t item) const
{
    // Checked first because item comes straight from a tap's position and is used as an index
    // below.
    if (item >= collageList.size() || !collageBaseURL)
        return std::nullopt;
    auto* path = base::member(collageList[item], "SVG_Path");
    if (!path || !path->is_string() || path->get_ref<const std::string&>().empty())
        return std::nullopt;
    // The same absolute address goes into "src" and the result, so the information handed to the
    // editor names the layout that is opened.
    auto address = collageBaseURL->appendingPathComponent(path->get<std::string>()).absoluteString();
    base::Json information = base::Json::object();
    information["SVG_EDIT_LAYOUT"] = true;
    information["src"] = address;
    information["icon"] = "";
    information["HasBackground"] = false;
    return FeaturedLayout { address, std::move(information) };
}

void LMCollageListCell::openFeaturedCollage(size_t item)
{
    auto layout = featuredLayout(item);
    if (!layout)
        return;
    // The event carries the file name without folder or extension: an address ending in
    // "layouts/grid_3.svg" is logged as "grid_3".
    shell::logCollage(std::filesystem::path(layout->svgAddress).stem().string(), std::string("Start Screen"));
    // The editor's layout change then offers the layouts of the home the collage came from.
    shell::AppData::shared().setMemeCollage(isMemeMode);
    auto* screen = hostScreen();
    if (!screen)
        return;
    // The host is passed weakly, so waiting for the layout does not keep the screen alive. The
    // callback captures nothing and works only with the host and information it is given, so it
    // does not depend on this row still existing.
    LMCollageListBaseVC::openCollage(layout->svgAddress, std::move(layout->collageInfo), screen->weak_from_this(),
        [](ui::ViewController& host, const base::Json& collageInfo) {
            // The host can be the navigation controller itself; otherwise the one that contains it
            // is used.
            auto* navigation = dynamic_cast<ui::NavigationController*>(&host);
            if (!navigation)
                navigation = host.navigationController();
            auto& factory = LMCollageListBaseVC::collageEditorFactory();
            // The factory is a replaceable function and may be unset, in which case no editor is
            // opened.
            if (!navigation || !factory)
                return;
            // A factory may also decline by returning null; nothing is pushed then.
            if (auto editor = factory(collageInfo))
                navigation->pushViewController(editor, true);
        });
}

Ref<ui::CollectionViewCell> LMCollageListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<controls::LMImageItemCell*>(cell.get());
    // The image view is held weakly by the cell; locking it keeps it alive while it is filled. A
    // cell of another class or one without its view is replaced by an empty cell.
    auto view = item ? item->imageView.lock() : nullptr;
    if (!view)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    // A reused cell may still be loading a web picture; that load must not land on the bundle thumbnail.
    item->setImage(std::nullopt);
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    std::string thumb;
    if (path.item < collageList.size()) {
        if (auto* name = base::member(collageList[path.item], "Thumb"); name && name->is_string())
            thumb = name->get<std::string>();
    }
    // A record without a thumbnail name sets a null image, so a reused cell does not keep the
    // previous layout's picture.
    view->setImage(thumb.empty() ? nullptr : controls::bundledImage(thumb, 120));
    return cell;
}

std::optional<gfx::Size> LMCollageListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath)
{
    // The item is a square as high as the strip, so the thumbnails follow the row's height.
    double side = collection.bounds().height();
    return gfx::Size { side, side };
}

void LMCollageListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    openFeaturedCollage(path.item);
}
