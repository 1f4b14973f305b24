#pragma once

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"
#include "platform/ui/window/DynamicColor.h"

class LMEditorView;
class LMObjectView;
namespace ui {
class View;
}

// The popover that shows the object menu (LMPopover of the reusable controls, or the menu's own).
class LMObjectMenuPopover {
public:
    virtual ~LMObjectMenuPopover() = default;
    virtual void dismiss() = 0;
};

// The options the canvas gives the object menu popover, in the order it sets them.
struct LMPopoverOptions {
    int type { 4 };
    ui::DynamicColor color;
    double sideOffset { 20 };
    bool showBlackOverlay { false };
};

// The canvas's object menu: a strip of five rows (delete, duplicate, move front, send back, lock) shown in a
// popover beside the selected object when it asks for its menu. Its content is one of the canvas's nib views.
// Owned by the canvas; main thread.
class LMObjectMenu {
public:
    using Presenter
        = Ref<LMObjectMenuPopover>(ui::View& content, ui::View& fromView, ui::View& inView, const LMPopoverOptions&);
    // Installed by the editing screens (LMPopover); without one the menu shows a plain popover of its own in
    // the canvas's container.
    static base::Hook<Presenter>& presenter();

    // Makes the content; the canvas adds it among its outlets.
    explicit LMObjectMenu(LMEditorView&);
    ~LMObjectMenu();
    LMObjectMenu(const LMObjectMenu&) = delete;
    LMObjectMenu& operator=(const LMObjectMenu&) = delete;

    const Ref<ui::View>& viewObjectEditMenu() const { return m_viewObjectEditMenu; }
    const Ref<ui::View>& viewObjectMoveFront() const { return m_viewObjectMoveFront; }
    const Ref<ui::View>& viewObjectSendBack() const { return m_viewObjectSendBack; }
    // The popover showing the menu now (none when the menu is closed).
    const Ref<LMObjectMenuPopover>& objectPopoverForTesting() const { return m_objectPopover; }

    // Shows the menu for the object in place of any menu open; false without the content.
    bool showObjectMenu(LMObjectView&);
    // Move front for an object under others, send back for the topmost; the shown rows close up.
    void updateObjectMenuRows(LMObjectView*);
    void dismiss();

    // The rows' actions on the canvas's active object.
    void onObjectDelete();
    void onObjectDuplicate();
    void onObjectMoveFront();
    void onObjectSendBack();
    void onObjectLock();

private:
    // The canvas owns the menu and outlives it.
    LMEditorView& m_canvas;
    Ref<ui::View> m_viewObjectEditMenu;
    Ref<ui::View> m_viewObjectMoveFront;
    Ref<ui::View> m_viewObjectSendBack;
    Ref<LMObjectMenuPopover> m_objectPopover;
};
