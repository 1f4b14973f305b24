/*
 * Keeps the selected items of a list view and turns touches into taps on them. touchesBegan adopts
 * one touch and remembers the item under it, touchesEnded compares that with the item under the
 * lift, and on a match tap() changes the set and tells the owner. Selecting or deselecting an item
 * goes through setSelected, which updates the set and the visible cell together.
 */
#include "platform/ui/lists/ItemSelection.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

ItemSelection::ItemSelection(View& view, ItemSelectionOwner& owner)
    : m_view(view)
    , m_owner(owner)
{
}

void ItemSelection::setSelected(IndexPath indexPath, bool selected)
{
    if (selected)
        m_selected.insert(indexPath);
    else
        m_selected.erase(indexPath);
    m_owner.showItemSelected(indexPath, selected);
}

void ItemSelection::select(std::optional<IndexPath> indexPath)
{
    if (!m_allowsMultipleSelection || !indexPath) {
        // Loops over a copy, because setSelected erases from m_selected.
        for (auto selected : std::set(m_selected))
            setSelected(selected, false);
    }
    if (indexPath)
        setSelected(*indexPath, true);
}

void ItemSelection::tap(IndexPath indexPath)
{
    if (!m_allowsSelection)
        return;
    // The owner's callbacks may release the view, so it is held until the tap is done.
    Ref<View> protect = m_view.shared_from_this();
    if (m_allowsMultipleSelection && m_selected.contains(indexPath)) {
        setSelected(indexPath, false);
        m_owner.didDeselectItem(indexPath);
        return;
    }
    // Asked before anything is deselected, so a refusal leaves the selection as it was.
    if (!m_owner.shouldSelectItem(indexPath))
        return;
    if (!m_allowsMultipleSelection) {
        for (auto selected : std::set(m_selected)) {
            // Tapping the selected item again keeps it selected and still reports didSelectItem.
            if (selected == indexPath)
                continue;
            setSelected(selected, false);
            m_owner.didDeselectItem(selected);
        }
    }
    setSelected(indexPath, true);
    m_owner.didSelectItem(indexPath);
}

void ItemSelection::clearHighlight()
{
    if (m_touchedItem)
        m_owner.showItemHighlighted(*m_touchedItem, false);
    m_touchedItem.reset();
    m_trackedTouch = nullptr;
}

Touch* ItemSelection::trackedTouchIn(const TouchSet& touches) const
{
    if (!m_trackedTouch || std::find(touches.begin(), touches.end(), m_trackedTouch) == touches.end())
        return nullptr;
    return m_trackedTouch.get();
}

void ItemSelection::touchesBegan(const TouchSet& touches)
{
    // A touch whose lift this view never heard (its cell went off the list under the finger, as a reload does)
    // holds the selection no longer.
    if (m_trackedTouch
        && (m_trackedTouch->phase() == TouchPhase::Ended || m_trackedTouch->phase() == TouchPhase::Cancelled))
        clearHighlight();
    if (m_trackedTouch || touches.empty())
        return;
    m_trackedTouch = touches.front();
    // A touch on no item is tracked too, so a second finger can't start a tap meanwhile.
    m_touchedItem = m_owner.selectableItemAt(m_trackedTouch->location(&m_view));
    if (m_touchedItem && m_allowsSelection)
        m_owner.showItemHighlighted(*m_touchedItem, true);
}

void ItemSelection::touchesEnded(const TouchSet& touches)
{
    if (!trackedTouchIn(touches))
        return;
    // Both items are read before clearHighlight, which resets the touch and its item.
    auto touched = m_touchedItem;
    auto ended = m_owner.selectableItemAt(m_trackedTouch->location(&m_view));
    clearHighlight();
    if (touched && ended == touched)
        tap(*touched);
}

void ItemSelection::touchesCancelled(const TouchSet& touches)
{
    if (trackedTouchIn(touches))
        clearHighlight();
}

} // namespace ui
