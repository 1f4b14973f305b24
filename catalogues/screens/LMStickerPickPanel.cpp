/*
 * Shows the thumbnails of one sticker category in the paged grid of its base class and passes a
 * picked sticker on by notification, without touching the canvas itself. dicStickerInfo and
 * baseURL must be filled before the view loads, since viewDidLoad takes the title from the former
 * and resets the pages. Cells and taps both turn a zero-based index into a sticker number.
 */
#include "catalogues/screens/LMStickerPickPanel.h"

#include "catalogues/screens/LMStickerCatalogue.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/NotificationNames.h"

void LMStickerPickPanel::loadView()
{
    LMBorderGridPanel::loadView();
    auto back = makeBarButton("btnBack", "‹", { 6, 2, 44, 36 });
    back->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    m_title = tool_panels::makeLabel("", { 56, 2, 200, 36 });
    barView->addSubview(m_title);
    borderCollectionView->setAccessibilityIdentifier("stickerPickCollectionView");
}

void LMStickerPickPanel::viewDidLoad()
{
    LMBorderGridPanel::viewDidLoad();
    m_title->setText(base::stringOr(dicStickerInfo, "Name"));
    // Inside a presented browser the panel is a whole screen: the editor's tool area keeps its size.
    auto* navigation = navigationController();
    isAutoUpdateToolViewHeight = !(navigation && navigation->presentingViewController());
    resetPages();
}

size_t LMStickerPickPanel::entryCount() const
{
    return size_t(sticker_catalogue::itemCount(dicStickerInfo));
}

void LMStickerPickPanel::configureCell(ui::CollectionViewCell& cell, size_t index)
{
    // Catalogue numbers start at 1 while grid entries start at 0: entry 0 is sticker 1 and gets
    // the identifier "sticker_1". didSelectEntry adds the same 1, so the tapped picture and the
    // posted one match.
    int number = int(index) + 1;
    loadThumbnail(cell, sticker_catalogue::thumbnailURL(baseURL, dicStickerInfo, number));
    cell.setAccessibilityIdentifier("sticker_" + std::to_string(number));
}

void LMStickerPickPanel::didSelectEntry(size_t index)
{
    auto url = sticker_catalogue::stickerURL(baseURL, dicStickerInfo, int(index) + 1);
    // Without an address nothing is posted and the browser stays open.
    if (!url)
        return;
    base::Json graphic = base::Json::object();
    graphic["url"] = *url;
    graphic["isBasicShape"] = false;
    base::NotificationCenter::defaultCenter().post(shell::selectedGraphicItemNotification, graphic);
    closeBrowser(*this);
}

void LMStickerPickPanel::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMStickerPickPanel::closeBrowser(ui::ViewController& screen)
{
    auto* navigation = screen.navigationController();
    if (!navigation)
        return;
    // A pushed panel may sit several levels deep, so the stack is popped to its root and not by
    // one level as the back button does.
    if (navigation->presentingViewController())
        navigation->dismiss(true);
    else
        navigation->popToRootViewController(true);
}
