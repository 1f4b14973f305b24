/*
 * Shows one border pack as a grid and applies the tapped border to the current canvas at once. The
 * screen that pushes it fills in the pack record and base path first, and viewDidLoad turns them
 * into the URL and count that the cells use. The bar has two states: Back alone, or Cancel with
 * Apply after a tap. Since the tap has already changed the canvas, Apply only has to leave.
 */
#include "editor/screens/LMBorderDetailsSubmenuVC.h"

#include "editor/LMBorderCatalogue.h"
#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"

void LMBorderDetailsSubmenuVC::loadView()
{
    LMBorderGridPanel::loadView();
    double width = view().bounds().width();
    btnBack = makeBarButton("btnBack", "‹", { 6, 2, 44, 36 });
    btnBack->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    // Cancel takes the same corner as Back, so the two must not be visible together.
    btnCancel = makeBarButton("btnCancel", "Cancel", { 6, 2, 80, 36 });
    btnCancel->addAction([this](ui::Control&) { clickOnCancelButton(); }, ui::ControlEvent::TouchUpInside);
    btnApply = makeBarButton("btnApply", "Apply", { width - 86, 2, 80, 36 });
    // Keeps Apply 6 points from the right edge when the bar's width changes.
    btnApply->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    btnApply->addAction([this](ui::Control&) { clickOnOKButton(); }, ui::ControlEvent::TouchUpInside);
}

bool LMBorderDetailsSubmenuVC::accessibilityPerformEscape()
{
    // The first step that handles the key ends the chain.
    return escapeInView() || pressForEscape(btnBack) || pressForEscape(btnCancel);
}

void LMBorderDetailsSubmenuVC::viewDidLoad()
{
    LMBorderGridPanel::viewDidLoad();
    baseURL = strBasePath ? base::Url::parse(*strBasePath) : std::nullopt;
    btnBack->setHidden(false);
    btnCancel->setHidden(true);
    btnApply->setHidden(true);
    // Set before resetPages because entryCount() reports this value.
    count = border_catalogue::itemCount(dicBorderInfo);
    auto name = dicBorderInfo.value("Name", "");
    barView->addSubview(tool_panels::makeLabel(name.c_str(), { 90, 2, 180, 36 }));
    resetPages();
}

void LMBorderDetailsSubmenuVC::viewWillAppear(bool animated)
{
    LMBorderGridPanel::viewWillAppear(animated);
    shell::logScreenView("LMBorderDetailsSubmenuVC");
}

void LMBorderDetailsSubmenuVC::configureCell(ui::CollectionViewCell& cell, size_t index)
{
    // Cells count from 0 but the catalogue's borders from 1, so cell 0 shows border 1.
    // didSelectEntry adds the same 1, which keeps the applied image matched to its thumbnail.
    loadThumbnail(cell, border_catalogue::borderThumbnailURL(baseURL, dicBorderInfo, int(index) + 1));
    cell.setAccessibilityIdentifier("border_" + std::to_string(index + 1));
}

void LMBorderDetailsSubmenuVC::didSelectEntry(size_t index)
{
    auto url = border_catalogue::borderImageURL(baseURL, dicBorderInfo, int(index) + 1);
    if (auto canvas = LMEditorView::current()) {
        canvas_border::setBorderImageUrl(*canvas, url);
        markCanvasEdited();
    }
    btnBack->setHidden(true);
    btnCancel->setHidden(false);
    btnApply->setHidden(false);
}

void LMBorderDetailsSubmenuVC::clickOnCancelButton()
{
    // The screen stays open and its bar returns to the first state, so another border can be
    // tried.
    if (auto canvas = LMEditorView::current())
        canvas_border::removeBorder(*canvas);
    btnBack->setHidden(false);
    btnCancel->setHidden(true);
    btnApply->setHidden(true);
}

void LMBorderDetailsSubmenuVC::clickOnOKButton()
{
    // Skips the pack list as well, whereas Back pops this one screen.
    if (auto* navigation = navigationController())
        navigation->popToRootViewController(false);
}

void LMBorderDetailsSubmenuVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}
