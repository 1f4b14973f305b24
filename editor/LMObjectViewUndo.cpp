/*
 * Records undoable changes of a canvas object and applies them again. A frame change needs two
 * calls: beginFrameChange stores the starting frame and backupFrameChange pairs it with the
 * current one. Flips and quarter turns store no values, as their type alone tells how to reverse
 * them.
 */
#include "editor/LMObjectView.h"

#include "editor/LMBackupItem.h"
#include "platform/ui/View.h"

void LMObjectView::beginFrameChange()
{
    m_beginFrame = frameInfo();
}

void LMObjectView::backupFrameChange()
{
    auto now = frameInfo();
    if (!now || !m_beginFrame)
        return;
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::frame, *m_beginFrame, *now));
    // Each beginning frame serves one record; a second call without a new beginning adds nothing.
    m_beginFrame.reset();
}

void LMObjectView::backupOpacity(double opacity)
{
    // Read from the content view as it is now, so this must be called before the new opacity is
    // applied.
    double previous = m_contentView ? m_contentView->alpha() : 1.0;
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::graphic_opacity, previous, opacity));
}

void LMObjectView::backupFlipHorizontal()
{
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::flip_horizontal, {}, {}));
}

void LMObjectView::backupFlipVertical()
{
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::flip_vertical, {}, {}));
}

void LMObjectView::backupRotateLeft()
{
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::rotate_left, {}, {}));
}

void LMObjectView::backupRotateRight()
{
    m_backupManager->addBackup(LMBackupItem::create(LMBackupType::rotate_right, {}, {}));
}

void LMObjectView::applyBackupItem(LMBackupManager&, LMBackupItem& item)
{
    switch (item.type) {
    case LMBackupType::frame:
        setFrameInfo(item.value());
        break;
    case LMBackupType::flip_horizontal:
        // A flip undoes itself, so undo and redo make the same call.
        flipHorizontal();
        break;
    case LMBackupType::flip_vertical:
        flipVertical();
        break;
    case LMBackupType::rotate_left:
        // Undoing a turn means making the opposite one.
        if (item.isUndo)
            rotateRight();
        else
            rotateLeft();
        break;
    case LMBackupType::rotate_right:
        if (item.isUndo)
            rotateLeft();
        else
            rotateRight();
        break;
    default:
        applyKindBackupItem(item);
        break;
    }
    // The outer handles live outside the object: they go where the restored object is.
    updateOuterHandlePositions();
}

void LMObjectView::applyKindBackupItem(LMBackupItem&)
{
}
