#include "editor/LMBackupManager.h"

#include "editor/LMBackupItem.h"
#include "platform/base/NotificationCenter.h"

Ref<LMBackupManager> LMBackupManager::create()
{
    return std::make_shared<LMBackupManager>();
}

void LMBackupManager::addBackup(Ref<LMBackupItem> item)
{
    if (!item)
        return;
    pathArray.push_back(std::move(item));
    bufferArray.clear();
    post();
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
    to.push_back(item);
    from.pop_back();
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
