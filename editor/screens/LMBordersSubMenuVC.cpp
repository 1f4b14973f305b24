/*
 * Builds the list of border packs from the asset catalogue and leads to the screen for the chosen
 * entry. viewDidLoad fixes the entries once, with the custom entry in front when the canvas allows
 * one. A tap stores the row in selectedIndexPath and calls performSegue, which reads it back to
 * pick the pack. The Remove button follows the canvas's state each time the screen appears.
 */
#include "editor/screens/LMBordersSubMenuVC.h"

#include "controls/BundleImages.h"
#include "editor/LMBorderCatalogue.h"
#include "editor/LMCanvasBorder.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMEditorView.h"
#include "editor/screens/LMBorderDetailsSubmenuVC.h"
#include "editor/screens/LMEditCustomBorderVC.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

void LMBordersSubMenuVC::loadView()
{
    LMBorderGridPanel::loadView();
    double width = view().bounds().width();
    auto back = makeBarButton("btnBack", "‹", { 6, 2, 44, 36 });
    back->addAction([this](ui::Control&) { clickOnBackButton(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(back);
    barView->addSubview(tool_panels::makeLabel("Borders", { 56, 2, 120, 36 }));
    btnDelete = makeBarButton("btnDelete", "Remove", { width - 96, 2, 90, 36 });
    btnDelete->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    btnDelete->addAction([this](ui::Control&) { onRemoveBorder(); }, ui::ControlEvent::TouchUpInside);
}

void LMBordersSubMenuVC::viewDidLoad()
{
    LMBorderGridPanel::viewDidLoad();
    auto canvas = LMEditorView::current();
    maHasCustomBorderMode = canvas && canvas->frameLayers().availableForCustomBorder();
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    // Without the asset catalogue the pack list is empty, though the custom entry can still be
    // added below.
    baseURL = assets ? border_catalogue::baseURL(*assets) : std::nullopt;
    arrayBorderInfos = assets ? border_catalogue::packs(*assets) : std::vector<base::Json> {};
    // didSelectEntry relies on the custom entry being at index 0. With five packs the list then
    // has six entries, and the first pack sits at index 1.
    if (maHasCustomBorderMode)
        arrayBorderInfos.insert(arrayBorderInfos.begin(), border_catalogue::customEntry());
    resetPages();
}

void LMBordersSubMenuVC::viewWillAppear(bool animated)
{
    LMBorderGridPanel::viewWillAppear(animated);
    auto canvas = LMEditorView::current();
    // Checked on each appearance, not just at load, because a border may have been set on a pushed
    // screen in the meantime.
    btnDelete->setHidden(!(canvas && canvas_border::hasBorder(*canvas)));
    shell::logScreenView("LMBorderSubMenuVC");
}

void LMBordersSubMenuVC::configureCell(ui::CollectionViewCell& cell, size_t index)
{
    const auto& entry = arrayBorderInfos[index];
    if (maHasCustomBorderMode && border_catalogue::isCustomEntry(entry)) {
        // The custom entry has no thumbnail URL. Its bundled picture is set after this call so
        // that it is the last one assigned.
        loadThumbnail(cell, std::nullopt);
        if (auto* image = dynamic_cast<ui::ImageView*>(cell.viewWithTag(100)))
            image->setImage(controls::bundledImage("custom_border", 48));
    } else {
        loadThumbnail(cell, border_catalogue::packThumbnailURL(baseURL, entry));
    }
    if (auto* title = dynamic_cast<ui::Label*>(cell.viewWithTag(101)))
        title->setText(entry.value("Name", ""));
    // An entry without a name is identified by its index instead.
    cell.setAccessibilityIdentifier("borderPack_" + entry.value("Name", std::to_string(index)));
}

void LMBordersSubMenuVC::didSelectEntry(size_t index)
{
    selectedIndexPath = ui::IndexPath { 0, index };
    // Index 0 is an ordinary pack when the custom entry was not added, so both conditions are
    // needed.
    bool custom = maHasCustomBorderMode && index == 0;
    performSegue(custom ? "GoToCutomBorder" : "GoToBorderDetail");
}

void LMBordersSubMenuVC::performSegue(const std::string& identifier)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // This spelling has to match the one in didSelectEntry, since any other identifier falls
    // through to the pack screen.
    if (identifier == "GoToCutomBorder") {
        if (auto panel = instantiate<LMEditCustomBorderVC>(LMEditCustomBorderVC::kClassName))
            navigation->pushViewController(panel, true);
        return;
    }
    auto detail = instantiate<LMBorderDetailsSubmenuVC>(LMBorderDetailsSubmenuVC::kClassName);
    // With no selection the first row is used, and the range check below also covers an empty
    // list.
    size_t row = selectedIndexPath ? selectedIndexPath->item : 0;
    if (!detail || row >= arrayBorderInfos.size())
        return;
    // The record and base path must be set before the push, because the detail screen reads them
    // in its viewDidLoad.
    detail->dicBorderInfo = arrayBorderInfos[row];
    detail->strBasePath = baseURL ? std::optional(baseURL->absoluteString()) : std::nullopt;
    navigation->pushViewController(detail, true);
}

void LMBordersSubMenuVC::onRemoveBorder()
{
    if (auto canvas = LMEditorView::current()) {
        canvas_border::removeBorder(*canvas);
        markCanvasEdited();
    }
    // Hidden straight away, as viewWillAppear will not run again while this screen stays in front.
    btnDelete->setHidden(true);
}

void LMBordersSubMenuVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}
