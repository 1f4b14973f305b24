/*
 * Keeps two stacks of records and passes the newest from one to the other; undo and redo are the
 * same step with the stacks swapped. Order numbers come from one counter shared by every manager,
 * so records of different managers can be compared by age.
 */
#include "editor/LMBackupManager.h"

#include "editor/LMBackupItem.h"
#include "platform/base/NotificationCenter.h"

namespace {

// Main thread only, as every manager.
uint64_t g_lastOrder = 0;
uint64_t g_latestAdded = 0;

} // namespace

Ref<LMBackupManager> LMBackupManager::create()
{
    return std::make_shared<LMBackupManager>();
}

void LMBackupManager::addBackup(Ref<LMBackupItem> item)
{
    if (!item)
        return;
    item->order = g_latestAdded = ++g_lastOrder;
    pathArray.push_back(std::move(item));
    bufferArray.clear();
    post();
}

uint64_t LMBackupManager::latestAddedOrder()
{
    return g_latestAdded;
}

void LMBackupManager::undo()
{
    step(pathArray, bufferArray, true);
}

void LMBackupManager::redo()
{
    step(bufferArray, pathArray, false);
}

void LMBackupManager::step(std::vector<Ref<LMBackupItem>>& from, std::vector<Ref<LMBackupItem>>& to, bool isUndo)
{
    if (from.empty())
        return;
    // Hold the record: a delegate may replace this manager's stacks while it applies it.
    Ref<LMBackupItem> item = from.back();
    item->isUndo = isUndo;
    // A moved record gets a fresh number while g_latestAdded stays: added as 5 and undone as 6, it
    // counts as undone after the newest add.
    item->order = ++g_lastOrder;
    to.push_back(item);
    from.pop_back();
    // Keeps the manager alive through the callbacks below, even if one drops its owner's
    // reference.
    auto self = shared_from_this();
    if (auto applier = delegate.lock())
        applier->applyBackupItem(*this, *item);
    if (auto notified = notifyDelegate.lock())
        notified->didApplyBackupItem(*this, *item);
    post();
}

void LMBackupManager::post()
{
    base::NotificationCenter::defaultCenter().post(LMDidUpdateBackupForUndoRedoNotification, shared_from_this());
}
