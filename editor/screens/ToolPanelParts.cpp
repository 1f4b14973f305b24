/*
 * Holds what object panels share: a header with two buttons, and the closing steps for applying or
 * deleting the edited object. Both closing steps act on the canvas first, which may close the
 * panel itself, so they hold the panel until they are done.
 */
#include "editor/screens/ToolPanelParts.h"

#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"

namespace tool_panels {

void addHeaderButtons(ui::View& root, double y, HeaderButton leading, HeaderButton trailing)
{
    auto add = [&](HeaderButton& spec, double x) {
        auto button = makeTextButton(spec.identifier, spec.title, { x, y, spec.width, 36 });
        // The spec is moved into the handler, so its identifier and title have to be used before
        // this.
        button->addAction([tapped = std::move(spec)](ui::Control&) { tapped.tap(); }, ui::ControlEvent::TouchUpInside);
        root.addSubview(button);
        return button;
    };
    // The leading button (Back, Cancel) answers Escape, before the editor's header would take it.
    root.setEscapeButton(add(leading, 6));
    double width = root.bounds().width();
    // With a root 390 wide and a button of 70, x is 314, leaving 6 at the right edge; the flexible
    // left margin keeps that gap as the root widens.
    add(trailing, width - 6 - trailing.width)->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
}

void applyObjectPanel(ui::ViewController& panel, Ref<LMObjectView> object)
{
    auto keepAlive = panel.shared_from_this();
    // Taken first: hiding the handles may close the panel through the canvas's deselection.
    auto* navigation = panel.navigationController();
    if (object)
        object->hideEditingHandles(true);
    if (!navigation)
        return;
    // Pops only while the panel is still on the stack; otherwise the pop would remove the panel
    // beneath it.
    if (panel.parent() == navigation)
        navigation->popViewController(false);
}

void deleteObjectFromPanel(ui::ViewController& panel, Ref<LMObjectView> object, const WeakRef<LMEditMainVC>& main)
{
    auto keepAlive = panel.shared_from_this();
    if (object)
        object->deleteFromCanvas();
    if (auto screen = main.lock()) {
        // The canvas is marked as edited even when no object was given.
        if (auto canvas = screen->editorView())
            markCanvasEdited(*canvas);
    }
}

} // namespace tool_panels
