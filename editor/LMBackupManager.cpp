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
    if (pathArray.empty())
        return;
    // Hold the record: a delegate may replace this manager's stacks while it applies it.
    Ref<LMBackupItem> item = pathArray.back();
    item->isUndo = true;
    bufferArray.push_back(item);
    pathArray.pop_back();
    auto self = shared_from_this();
    if (auto applier = delegate.lock())
        applier->applyBackupItem(*this, *item);
    if (auto notified = notifyDelegate.lock())
        notified->didApplyBackupItem(*this, *item);
    post();
}

void LMBackupManager::redo()
{
    if (bufferArray.empty())
        return;
    Ref<LMBackupItem> item = bufferArray.back();
    item->isUndo = false;
    pathArray.push_back(item);
    bufferArray.pop_back();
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
