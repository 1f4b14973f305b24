#include "editor/screens/LMEditMainVC.h"

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasHistory.h"
#include "editor/LMEditorView.h"
#include "platform/ui/controls/Button.h"

// The header's undo / redo menu: the installed source, else the canvas's history while the grid serves the
// canvas's own stack, else the active manager.

namespace {

void setButtonEnabled(ui::Button& button, bool enabled)
{
    button.setEnabled(enabled);
    button.setAlpha(enabled ? 1.0 : 0.5);
}

} // namespace

void LMEditMainVC::refreshUndoRedoMenu()
{
    if (auto source = mUndoRedoDelegate.lock()) {
        viewMenuUndoRedo->setHidden(false);
        setButtonEnabled(*btnUndo, source->canUndo());
        setButtonEnabled(*btnRedo, source->canRedo());
    } else if (auto history = canvasHistory()) {
        viewMenuUndoRedo->setHidden(false);
        setButtonEnabled(*btnUndo, history->canUndo());
        setButtonEnabled(*btnRedo, history->canRedo());
    } else if (mActiveBackupManager) {
        viewMenuUndoRedo->setHidden(false);
        setButtonEnabled(*btnUndo, !mActiveBackupManager->pathArray.empty());
        setButtonEnabled(*btnRedo, !mActiveBackupManager->bufferArray.empty());
    } else {
        viewMenuUndoRedo->setHidden(true);
    }
}

void LMEditMainVC::updateUndoRedoMenu(const base::Notification& notification)
{
    auto* manager = std::any_cast<Ref<LMBackupManager>>(&notification.object);
    if (!manager || !*manager)
        return;
    auto history = canvasHistory();
    if (*manager == mActiveBackupManager || (history && history->includes(**manager)))
        refreshUndoRedoMenu();
}

std::optional<LMCanvasHistory> LMEditMainVC::canvasHistory() const
{
    auto canvas = mEditorView.lock();
    if (!canvas || !mActiveBackupManager || mActiveBackupManager != canvas->mainBackupManager())
        return std::nullopt;
    return LMCanvasHistory(*canvas);
}

void LMEditMainVC::undo()
{
    if (auto source = mUndoRedoDelegate.lock()) {
        source->undo();
        refreshUndoRedoMenu();
    } else if (auto history = canvasHistory()) {
        history->undo();
    } else if (mActiveBackupManager) {
        mActiveBackupManager->undo();
    }
}

void LMEditMainVC::redo()
{
    if (auto source = mUndoRedoDelegate.lock()) {
        source->redo();
        refreshUndoRedoMenu();
    } else if (auto history = canvasHistory()) {
        history->redo();
    } else if (mActiveBackupManager) {
        mActiveBackupManager->redo();
    }
}
