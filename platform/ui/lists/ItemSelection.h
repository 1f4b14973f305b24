#pragma once

#include <optional>
#include <set>

#include "platform/gfx/Point.h"
#include "platform/ui/Responder.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

class View;

// What a list view tells its selection: where its items are, how their visible cells show a state, and what
// its delegate says about a tap.
class ItemSelectionOwner {
public:
    // The item under a point in content coordinates.
    virtual std::optional<IndexPath> selectableItemAt(gfx::Point) const = 0;
    // The item's cell, when it is visible, shows the state.
    virtual void showItemSelected(IndexPath, bool) = 0;
    virtual void showItemHighlighted(IndexPath, bool) = 0;
    virtual bool shouldSelectItem(IndexPath) = 0;
    virtual void didSelectItem(IndexPath) = 0;
    virtual void didDeselectItem(IndexPath) = 0;

protected:
    ~ItemSelectionOwner() = default;
};

// The selected items of a table or collection view and the tap that changes them: one touch is tracked, the
// cell it went down on is highlighted, and lifting it over the same item taps that item. A tap selects the
// item (deselecting the others unless multiple selection is on, or deselecting the item itself when it is
// on and the item was selected), asking and telling the owner's delegate; selecting from code does neither.
class ItemSelection {
public:
    ItemSelection(View&, ItemSelectionOwner&);

    const std::set<IndexPath>& selected() const { return m_selected; }
    bool contains(IndexPath indexPath) const { return m_selected.contains(indexPath); }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    // Forgets the selection without touching the cells (they are being recycled).
    void forget() { m_selected.clear(); }
    void setSelected(IndexPath, bool);
    // From code: the item joins the selection, or replaces it unless multiple selection is on; none clears it.
    void select(std::optional<IndexPath>);

    void touchesBegan(const TouchSet&);
    void touchesEnded(const TouchSet&);
    void touchesCancelled(const TouchSet&);
    // The tracked touch when it is among these, else null.
    Touch* trackedTouchIn(const TouchSet&) const;
    // The item the tracked touch went down on.
    std::optional<IndexPath> touchedItem() const { return m_touchedItem; }

private:
    void tap(IndexPath);
    void clearHighlight();

    View& m_view;
    ItemSelectionOwner& m_owner;
    std::set<IndexPath> m_selected;
    Ref<Touch> m_trackedTouch;
    std::optional<IndexPath> m_touchedItem;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
};

} // namespace ui
