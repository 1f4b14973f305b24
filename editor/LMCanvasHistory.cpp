/*
 * Merges several separate undo stacks into one timeline without copying a record. The constructor
 * gathers the managers that exist; each later call compares just the last record of each stack by
 * its order number and passes the step to the manager holding the winner. No answer is stored, so
 * the results follow the stacks as they change, while the set of stacks stays the one found at
 * construction.
 */
#include "editor/LMCanvasHistory.h"

#include <algorithm>

#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"

LMCanvasHistory::LMCanvasHistory(const LMEditorView& canvas)
{
    if (canvas.mainBackupManager())
        m_managers.push_back(canvas.mainBackupManager());
    if (const auto& background = canvas.designBackground().designBackupManager())
        m_managers.push_back(background);
    for (const auto& view : canvas.objects().arrayObjects()) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        // Only existing managers are kept, because the loops below dereference each entry
        // unchecked.
        if (object && object->backupManager())
            m_managers.push_back(object->backupManager());
    }
}

bool LMCanvasHistory::includes(const LMBackupManager& manager) const
{
    return std::any_of(m_managers.begin(), m_managers.end(), [&](const auto& held) { return held.get() == &manager; });
}

bool LMCanvasHistory::canUndo() const
{
    return nextToUndo() != nullptr;
}

bool LMCanvasHistory::canRedo() const
{
    return nextToRedo() != nullptr;
}

void LMCanvasHistory::undo()
{
    if (auto* manager = nextToUndo())
        manager->undo();
}

void LMCanvasHistory::redo()
{
    if (auto* manager = nextToRedo())
        manager->redo();
}

LMBackupManager* LMCanvasHistory::nextToUndo() const
{
    LMBackupManager* newest = nullptr;
    uint64_t order = 0;
    for (const auto& manager : m_managers) {
        // Stacks ending in orders 4 and 7 give the second one. Starting at 0 with >= lets a record
        // of order 0 win too.
        if (!manager->pathArray.empty() && manager->pathArray.back()->order >= order) {
            order = manager->pathArray.back()->order;
            newest = manager.get();
        }
    }
    return newest;
}

LMBackupManager* LMCanvasHistory::nextToRedo() const
{
    // A record added anywhere since a step was undone ends that line of edits, as it does on its own stack.
    LMBackupManager* newest = nullptr;
    uint64_t order = LMBackupManager::latestAddedOrder();
    for (const auto& manager : m_managers) {
        // With 7 added last, undone records 8 and 9 give 9, and an undone 5 is not offered.
        if (!manager->bufferArray.empty() && manager->bufferArray.back()->order > order) {
            order = manager->bufferArray.back()->order;
            newest = manager.get();
        }
    }
    return newest;
}
