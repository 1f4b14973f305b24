/*
 * Lists sticker categories in a paged grid and opens the next level for a tapped one. The same
 * class serves the root and the nested levels: a panel loaded with an empty arrayStickerInfos
 * becomes the root, reads the app's assets and puts a search entry in front, while a nested one
 * gets its list and baseURL from the panel that pushes it. A tap leads through
 * selectStickerCategory to a further panel of this class, to the pack panel or to the web search.
 */
#include "catalogues/screens/LMStickerSubMenuVC.h"

#include "catalogues/screens/LMStickerCatalogue.h"
#include "catalogues/screens/LMStickerDetailsSubmenuVC.h"
#include "controls/BundleImages.h"
#include "controls/LMToolPanelHost.h"
#include "controls/ToolPanelParts.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

namespace {

constexpr int kImageTag = 100;
constexpr int kTitleTag = 101;

// Only in the editing screen's tool area does the panel size that area; inside a browser the editor presented it is a
// whole screen. Asked of the navigation's parent: a presenter anywhere above (the editor's own stack may be presented)
// says nothing of where the panel lies.
bool isInEditorToolArea(const ui::ViewController& panel)
{
    // A navigation without a parent gives a null pointer, which the cast passes through, so the
    // answer is false.
    auto* navigation = panel.navigationController();
    return navigation && dynamic_cast<controls::LMToolPanelHost*>(navigation->parent());
}

} // namespace

void LMStickerSubMenuVC::loadView()
{
    LMBorderGridPanel::loadView();
    m_backButton = makeBarButton("btnBack", "‹", { 6, 2, 44, 36 });
    m_backButton->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(m_backButton);
    barView->addSubview(tool_panels::makeLabel("Stickers", { 56, 2, 200, 36 }));
    borderCollectionView->setAccessibilityIdentifier("stickerCollectionView");
}

void LMStickerSubMenuVC::viewDidLoad()
{
    LMBorderGridPanel::viewDidLoad();
    setupStickerPager();
}

void LMStickerSubMenuVC::viewWillAppear(bool animated)
{
    // Asked on appearing and not on loading, because it depends on where the navigation sits at
    // that time; set ahead of the base call so that the base works with the current value.
    isAutoUpdateToolViewHeight = isInEditorToolArea(*this);
    LMBorderGridPanel::viewWillAppear(animated);
}

void LMStickerSubMenuVC::setupStickerPager()
{
    mIsRootMenu = false;
    // The empty list is what marks the root, and the root's list is filled here, so this belongs
    // in viewDidLoad and runs once per panel.
    if (arrayStickerInfos.empty()) {
        mIsRootMenu = true;
        const auto& assets = shell::AppData::shared().assetsJsonObj();
        baseURL = assets ? sticker_catalogue::baseURL(*assets) : std::nullopt;
        arrayStickerInfos = assets ? sticker_catalogue::topCategories(*assets) : std::vector<base::Json> {};
    }
    resetPages();
}

void LMStickerSubMenuVC::configureCell(ui::CollectionViewCell& cell, size_t index)
{
    auto* title = dynamic_cast<ui::Label*>(cell.viewWithTag(kTitleTag));
    if (mIsRootMenu && index == 0) {
        // The empty load comes first so that the bundled picture is the last one set on a reused
        // cell.
        loadThumbnail(cell, std::nullopt);
        if (auto* image = dynamic_cast<ui::ImageView*>(cell.viewWithTag(kImageTag)))
            image->setImage(controls::bundledImage("sticker_search", 48));
        if (title)
            title->setText("Search");
        cell.setAccessibilityIdentifier("stickerSearch");
        return;
    }
    // At the root the search entry shifts the categories by one: cell 3 shows arrayStickerInfos[2]
    // there, but arrayStickerInfos[3] in a nested panel.
    const auto& category = arrayStickerInfos[mIsRootMenu ? index - 1 : index];
    loadThumbnail(cell, sticker_catalogue::categoryThumbnailURL(baseURL, category));
    auto name = base::stringOr(category, "Name");
    if (title)
        title->setText(name);
    cell.setAccessibilityIdentifier("stickerCategory_" + name);
}

void LMStickerSubMenuVC::selectStickerCategory(size_t index)
{
    if (mIsRootMenu && index == 0) {
        openStickerSearch();
        return;
    }
    // Index 0 of the root has returned above, so the subtraction cannot wrap around below zero.
    size_t at = mIsRootMenu ? index - 1 : index;
    auto* navigation = navigationController();
    if (at >= arrayStickerInfos.size() || !navigation)
        return;
    const auto& category = arrayStickerInfos[at];
    if (auto nested = sticker_catalogue::subCategories(category); !nested.empty()) {
        auto pager = instantiate<LMStickerSubMenuVC>(kClassName);
        if (!pager)
            return;
        // Filled before the push, since the new panel decides on loading whether it is the root.
        // Only the root reads baseURL from the assets, so it is handed down.
        pager->arrayStickerInfos = std::move(nested);
        pager->baseURL = baseURL;
        navigation->pushViewController(pager, true);
        return;
    }
    auto stickers = instantiate<LMStickerDetailsSubmenuVC>(kDetailsClassName);
    if (!stickers) {
        base::log("LMStickerSubMenuVC: the sticker pack panel (", kDetailsClassName,
            ") is not registered; nothing was opened");
        return;
    }
    // The pack panel needs its set before its view loads, hence before the push.
    stickers->setStickerSet(category, baseURL ? std::optional(baseURL->absoluteString()) : std::nullopt);
    navigation->pushViewController(stickers, true);
}

void LMStickerSubMenuVC::openStickerSearch()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // Only inside the editing screen: in its tool area the search goes onto the screen's own stack; in a
    // browser it presented, onto the browser.
    auto* editorParent = navigation->parent();
    if (!dynamic_cast<controls::LMToolPanelHost*>(editorParent))
        editorParent = nullptr;
    bool editorPresented = dynamic_cast<controls::LMToolPanelHost*>(navigation->presentingViewController());
    // The parent's stack wins over the presented browser; with neither, the target is null and
    // nothing opens.
    auto* target = editorParent ? editorParent->navigationController() : editorPresented ? navigation : nullptr;
    if (!target)
        return;
    auto storyboard = ui::Storyboard::named(LMPhotoEditBaseVC::kStoryboardName);
    auto search = storyboard ? storyboard->instantiateViewController(kSearchClassName) : nullptr;
    if (!search) {
        base::log("LMStickerSubMenuVC: the sticker search (LMStickerSearchVC) is not registered");
        return;
    }
    target->pushViewController(search, true);
}

void LMStickerSubMenuVC::clickOnBackButton()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // The top level of a presented browser has nothing to go back to: back closes the browser.
    if (navigation->viewControllers().size() < 2 && navigation->presentingViewController())
        navigation->dismiss(true);
    else
        navigation->popViewController(true);
}
