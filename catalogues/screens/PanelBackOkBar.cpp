/*
 * Builds two text buttons that own the given actions and run them on a touch released inside. OK
 * is placed from the root's width at the time of the call, so the root needs its size beforehand.
 */
#include "catalogues/screens/PanelBackOkBar.h"

#include "controls/ToolPanelParts.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"

namespace catalogue_panels {

void addBackAndOKButtons(ui::View& root, std::function<void()> back, std::function<void()> ok)
{
    double width = root.bounds().width();
    auto backButton = tool_panels::makeTextButton("btnBack", "Back", { 8, 4, 70, 36 });
    backButton->addAction([back = std::move(back)](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
    // Escape leaves the panel as Back does, before the editor's header would take it.
    root.setEscapeButton(backButton);
    root.addSubview(backButton);
    // At a width of 320, OK spans 242 to 312, leaving the same margin of 8 as Back has at the
    // left.
    auto okButton = tool_panels::makeTextButton("btnOK", "OK", { width - 78, 4, 70, 36 });
    okButton->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    okButton->addAction([ok = std::move(ok)](ui::Control&) { ok(); }, ui::ControlEvent::TouchUpInside);
    root.addSubview(okButton);
}

} // namespace catalogue_panels
