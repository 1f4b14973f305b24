/*
 * Builds the three-button panel for a locked object and carries out its actions. viewDidLoad looks
 * up the editing screen and keeps it weakly, and viewWillAppear makes editObject the active edit
 * there, so the object must be set before the panel appears.
 */
#include "editor/screens/LMObjectUnlockVC.h"

#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/screens/EditMainHost.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/PanelButtons.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AnalyticsEvents.h"
#include "shell/NamedColors.h"

void LMObjectUnlockVC::loadView()
{
    auto root = ui::View::create({ 0, 0, 390, kPanelHeight });
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    struct Item {
        const char* identifier;
        const char* title;
        void (LMObjectUnlockVC::*action)();
        double x;
    };
    // With a width of 90 at x 30, 150 and 270 the buttons stand 30 points apart, and the last ends
    // at 360, 30 short of the root's 390.
    for (auto item : { Item { "btnUnlock", "Unlock", &LMObjectUnlockVC::onUnlock, 30 },
             Item { "btnDelete", "Delete", &LMObjectUnlockVC::onDelete, 150 },
             Item { "btnApply", "Done", &LMObjectUnlockVC::onApply, 270 } }) {
        // Copied out so that the closure holds the handler itself and not the loop's item.
        auto action = item.action;
        root->addSubview(makeObjectPanelButton(
            item.identifier, item.title, { item.x, 60, 90, 44 }, [this, action] { (this->*action)(); }));
    }
    setView(root);
}

void LMObjectUnlockVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    mEditMainVC = editMainHosting(*this);
    shell::logScreenView("LMObjectUnlockVC");
}

void LMObjectUnlockVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    if (auto main = mEditMainVC.lock()) {
        main->setActiveEdit(LM_ImageEdit_Mode::_NONE, editObject);
        main->updateObjectEditButtons();
    }
    // Shown without selecting: the canvas is not told, as the object already is the one being edited.
    if (editObject)
        editObject->showEditingHandles(false);
}

// The flag changes before the object is told, so that whatever didChangeLockStatus does finds the
// new state. The panel does not close itself here.
void LMObjectUnlockVC::onUnlock()
{
    if (!editObject)
        return;
    editObject->setLocked(false);
    editObject->didChangeLockStatus();
}

void LMObjectUnlockVC::onApply()
{
    tool_panels::applyObjectPanel(*this, editObject);
}

void LMObjectUnlockVC::onDelete()
{
    tool_panels::deleteObjectFromPanel(*this, editObject, mEditMainVC);
}
