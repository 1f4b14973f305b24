/*
 * Runs undo and redo for the editing screen and keeps the two header buttons in step. Refreshing,
 * undoing and redoing test the same sources in the same order, so a button acts on the source that
 * enabled it; a change of order has to be made in all three. Backup managers report changes
 * through a notification, while keyboard shortcuts go through the buttons themselves.
 */
#include "editor/screens/LMEditMainVC.h"

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasHistory.h"
#include "editor/LMEditorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/TextInput.h"
#include "platform/ui/window/Window.h"

// The header's undo / redo menu: the installed source, else the canvas's history while the grid serves the
// canvas's own stack, else the active manager.

namespace {

void setButtonEnabled(ui::Button& button, bool enabled)
{
    button.setEnabled(enabled);
    button.setAlpha(enabled ? 1.0 : 0.5);
}

} // namespace

void LMEditMainVC::setActiveBackupManager(Ref<LMBackupManager> manager)
{
    // This does not touch the buttons; the caller refreshes the menu afterwards.
    m_activeBackupManager = std::move(manager);
}

void LMEditMainVC::setActiveEdit(LM_ImageEdit_Mode mode, Ref<LMObjectView> object)
{
    m_activeImageEditMode = mode;
    m_activeEditObject = std::move(object);
}

void LMEditMainVC::setUndoRedoDelegate(WeakRef<LMUndoRedoDelegate> source)
{
    // Held weakly: once the source is gone, lock fails and the menu falls back to the history or
    // the active manager.
    m_undoRedoDelegate = std::move(source);
}

void LMEditMainVC::refreshUndoRedoMenu()
{
    if (auto source = m_undoRedoDelegate.lock()) {
        m_viewMenuUndoRedo->setHidden(false);
        setButtonEnabled(*m_btnUndo, source->canUndo());
        setButtonEnabled(*m_btnRedo, source->canRedo());
    } else if (auto history = canvasHistory()) {
        m_viewMenuUndoRedo->setHidden(false);
        setButtonEnabled(*m_btnUndo, history->canUndo());
        setButtonEnabled(*m_btnRedo, history->canRedo());
    } else if (m_activeBackupManager) {
        m_viewMenuUndoRedo->setHidden(false);
        // Undo is possible while pathArray has entries, redo while bufferArray has some.
        setButtonEnabled(*m_btnUndo, !m_activeBackupManager->pathArray.empty());
        setButtonEnabled(*m_btnRedo, !m_activeBackupManager->bufferArray.empty());
    } else {
        m_viewMenuUndoRedo->setHidden(true);
    }
}

void LMEditMainVC::updateUndoRedoMenu(const base::Notification& notification)
{
    // The pointer form of any_cast yields null for a payload of another type instead of throwing.
    auto* manager = std::any_cast<Ref<LMBackupManager>>(&notification.object);
    if (!manager || !*manager)
        return;
    auto history = canvasHistory();
    // The history may include managers other than the active one, and a change in those also
    // alters what can be undone.
    if (*manager == m_activeBackupManager || (history && history->includes(**manager)))
        refreshUndoRedoMenu();
}

std::optional<LMCanvasHistory> LMEditMainVC::canvasHistory() const
{
    auto canvas = m_editorView.lock();
    // The null test comes first, so a missing active manager never matches a missing main manager.
    if (!canvas || !m_activeBackupManager || m_activeBackupManager != canvas->mainBackupManager())
        return std::nullopt;
    return LMCanvasHistory(*canvas);
}

void LMEditMainVC::undo()
{
    if (auto source = m_undoRedoDelegate.lock()) {
        source->undo();
        // updateUndoRedoMenu answers only to backup managers, so a delegate's change is shown by
        // refreshing here.
        refreshUndoRedoMenu();
    } else if (auto history = canvasHistory()) {
        history->undo();
    } else if (m_activeBackupManager) {
        m_activeBackupManager->undo();
    }
}

void LMEditMainVC::redo()
{
    if (auto source = m_undoRedoDelegate.lock()) {
        source->redo();
        refreshUndoRedoMenu();
    } else if (auto history = canvasHistory()) {
        history->redo();
    } else if (m_activeBackupManager) {
        m_activeBackupManager->redo();
    }
}

bool LMEditMainVC::handleKeyCommand(const ui::KeyEvent& event)
{
    // Both letter cases are accepted because Shift, which selects redo, can turn the character
    // into a capital.
    bool undoKey = event.key == ui::Key::Character && (event.character == 'z' || event.character == 'Z')
        && event.modifiers.control && !event.modifiers.alt;
    auto* window = this->window();
    if (!undoKey || (window && window->activeTextInput()))
        return LMPhotoEditBaseVC::handleKeyCommand(event);
    bool wantsRedo = event.modifiers.shift;
    bool drawing = !m_viewDrawMenu->isHidden();
    // With the draw menu open, Ctrl+Shift+Z picks m_btnDrawRedo; with it hidden, Ctrl+Z picks
    // m_btnUndo.
    auto& button = drawing ? (wantsRedo ? m_btnDrawRedo : m_btnDrawUndo) : (wantsRedo ? m_btnRedo : m_btnUndo);
    // As a tap would: only a button that shows and is enabled does anything.
    bool shown = true;
    for (const ui::View* part = button.get(); part && part != &view(); part = part->superview())
        shown = shown && !part->isHidden();
    if (shown && button->isEnabled())
        button->sendActions(ui::ControlEvent::TouchUpInside);
    // The key counts as handled even when the button was hidden or disabled.
    return true;
}

bool LMEditMainVC::accessibilityPerformEscape()
{
    // An open drop-down takes the escape first, and its result is final. The tools come next, and
    // the base class only if they did not use it.
    if (!m_viewDropDownMenu->isHidden())
        return pressForEscape(m_btnHideDropDown);
    if (!m_viewToolsContainer->isHidden() && ui::Window::performEscapeIn(*m_viewToolsContainer))
        return true;
    return LMPhotoEditBaseVC::accessibilityPerformEscape();
}
