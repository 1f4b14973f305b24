/*
 * Notes a subview's index just before it leaves, so that removedIndexOf can give its place later.
 * Views are kept as bare addresses that are compared but never dereferenced.
 */
#include "editor/LMCanvasContentView.h"

void LMCanvasContentView::willRemoveSubview(ui::View& view)
{
    const auto& list = subviews();
    for (size_t index = 0; index < list.size(); ++index) {
        if (list[index].get() != &view)
            continue;
        // Keeps one entry a view: removed at 2 and later at 5, it answers 5.
        std::erase_if(m_removedIndices, [&](const auto& entry) { return entry.first == &view; });
        m_removedIndices.emplace_back(&view, index);
        // Moves remove and insert too; only recent removals can still be undone in practice.
        if (m_removedIndices.size() > 1024)
            m_removedIndices.erase(m_removedIndices.begin());
        break;
    }
    ui::View::willRemoveSubview(view);
}

std::optional<size_t> LMCanvasContentView::removedIndexOf(const ui::View& view) const
{
    for (const auto& [removed, index] : m_removedIndices) {
        if (removed == &view)
            return index;
    }
    return std::nullopt;
}
