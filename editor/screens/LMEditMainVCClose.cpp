// The editing screen's close as the app ends (its canvas stored, or kept aside and the end refused when it cannot be)
// and as the opening of a design is cancelled.

#include "editor/screens/LMEditMainVC.h"

#include <cstdlib>

#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMFolderCopy.h"
#include "editor/LMProgressHUD.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"

namespace {

// The person's own home folder (not the app's data home), where a typed folder starts.
std::string userHome()
{
    // An unset HOME gives a null pointer and an empty one would make a relative path, so both fall
    // back to "/" and the result is never an empty string.
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

// The copy's progress in the HUD with its Cancel, gone once the copy ends; then the outcome is told.
class CopyProgress final : public LMFolderCopy::Observer {
public:
    using Told = std::function<void(base::Expected<std::filesystem::path>)>;
    // The Cancel offer is a holder shared with saveCopyInto, which fills it only after the copy
    // has started; this observer has to exist before that.
    CopyProgress(std::string status, std::shared_ptr<kit::ProgressHud::CancelOffer> cancelOffer, Told told)
        : m_status(std::move(status))
        , m_cancelOffer(std::move(cancelOffer))
        , m_told(std::move(told))
    {
    }
    void folderCopyDidProgress(double done) override { kit::ProgressHud::showProgress(done, m_status); }
    void folderCopyDidFinish(base::Expected<std::filesystem::path> saved) override
    {
        // The offer is given up first and the HUD dismissed next, because m_told puts up an alert
        // that should not meet a HUD still on screen.
        m_cancelOffer->reset();
        kit::ProgressHud::dismiss();
        m_told(std::move(saved));
    }

private:
    std::string m_status;
    std::shared_ptr<kit::ProgressHud::CancelOffer> m_cancelOffer;
    Told m_told;
};

} // namespace

// The document is told to give up its opening before the screen goes back; the screen goes back
// even when the canvas is already gone.
void LMEditMainVC::cancelOpening()
{
    if (auto canvas = m_editorView.lock())
        canvas->document().cancelOpening();
    goBack(false);
}

// The answer goes through closed: a success lets the app end, an error refuses it. It comes at
// once when there is nothing to store, and otherwise from the save's completion.
void LMEditMainVC::closeAsTheAppEnds(std::function<void(base::Expected<void>)> closed)
{
    // This has to come before hasEdits and saveProject: strokes of a drawing under way reach the
    // canvas only when they are committed here.
    keepDrawingUnderWay();
    auto canvas = m_editorView.lock();
    // An edition that keeps no projects has nothing to store.
    if (!canvas || !canvas->document().hasEdits() || !shell::AppData::shared().enableExportProject) {
        closeEditor(true);
        closed({});
        return;
    }
    // The save may finish after the screen or the canvas has gone, so the completion holds both
    // weakly and checks each before use.
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    auto weakCanvas = m_editorView;
    canvas->document().saveProject([weakSelf, weakCanvas, closed = std::move(closed)](
                                       bool saved, bool, const std::optional<std::string>& message) {
        LMProgressHUD::dismiss();
        auto self = weakSelf.lock();
        // A stored project counts as success even if the screen has gone meanwhile; only the
        // closing of the editor is then left out.
        if (saved) {
            if (self)
                self->closeEditor(true);
            closed({});
            return;
        }
        auto canvas = weakCanvas.lock();
        std::string why = message.value_or(LMCanvasDocument::kSaveFailedMessage);
        // Without the screen there is nowhere to show an alert, and without the canvas nothing to
        // copy, so the bare reason goes back as the error.
        if (!self || !canvas) {
            closed(base::makeError(base::ErrorCode::Io, why));
            return;
        }
        // The result is an error even when a copy could be kept, so the app stays open and the
        // alert's buttons decide what comes next.
        closed(self->keepUnsavedCanvas(*canvas, why));
    });
}

// Builds one text for both the alert and the returned error: the save's message, the underlying
// failure in brackets, then what became of the copy.
base::Error LMEditMainVC::keepUnsavedCanvas(LMEditorView& canvas, const std::string& message)
{
    std::string text = message;
    // The closing full stop is taken off so that the failure can stand inside the sentence: "Not
    // stored." with the failure "disk full" becomes "Not stored (disk full)."
    if (text.ends_with('.'))
        text.pop_back();
    if (const auto& failure = canvas.document().lastSaveFailure())
        text += " (" + failure->toString() + ")";
    text += ".";
    // The copy is tried before the alert is built, since its outcome decides both the wording and
    // whether saving elsewhere is offered.
    auto kept = canvas.document().keepCopy();
    if (kept.hasValue()) {
        text += " A copy of the canvas is kept in " + kept.value().string()
            + " and will be offered when the app starts again.";
    } else {
        text += " No copy of the canvas could be kept either (" + kept.error().toString() + ").";
    }

    auto alert = ui::AlertController::create(std::string(kNotSavedTitle), text, ui::AlertControllerStyle::Alert);
    if (kept.hasValue()) {
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
        // Saving elsewhere works from the kept copy and not from the live canvas, so without a
        // copy this button is left out.
        auto save = ui::AlertAction::create(
            kSaveElsewhereTitle, ui::AlertActionStyle::Default, [weakSelf, copy = kept.value()](ui::AlertAction&) {
                if (auto self = weakSelf.lock())
                    self->askWhereToSaveCopy(copy);
            });
        alert->addAction(save);
        alert->setPreferredAction(save);
    }
    // Cancel needs no handler: the editor has not been closed, so the person simply goes on with
    // the canvas.
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create(kQuitAnywayTitle, ui::AlertActionStyle::Destructive,
        [](ui::AlertAction&) { ui::Application::shared().quit(); }));
    present(alert, true);
    return base::makeError(base::ErrorCode::Io, text);
}

// The typed text is what an earlier try held and comes back as it was entered; without one the
// field starts at the home folder.
void LMEditMainVC::askWhereToSaveCopy(const std::filesystem::path& copy, const std::optional<std::string>& typed)
{
    auto ask = ui::AlertController::create(std::string(kSaveElsewhereTitle),
        std::string("Type the folder to save the canvas in, as a project that opens again."),
        ui::AlertControllerStyle::Alert);
    ask->addTextField([text = typed.value_or(userHome())](ui::TextField& field) {
        field.setAccessibilityIdentifier("txfSaveFolder");
        field.setPlaceholder("Folder");
        field.setText(text);
    });
    // The alert holds its actions, so a strong reference to it in the Save handler would be a
    // cycle that keeps it alive.
    WeakRef<ui::AlertController> weakAsk = ask;
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    ask->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    auto save
        = ui::AlertAction::create("Save", ui::AlertActionStyle::Default, [weakAsk, weakSelf, copy](ui::AlertAction&) {
              auto self = weakSelf.lock();
              auto shown = weakAsk.lock();
              // Taking front() of an empty list is undefined, so the field is checked for along
              // with the alert and the screen.
              if (!self || !shown || shown->textFields().empty())
                  return;
              self->saveCopyInto(copy, shown->textFields().front()->text());
          });
    ask->addAction(save);
    ask->setPreferredAction(save);
    present(ask, true);
}

void LMEditMainVC::saveCopyInto(const std::filesystem::path& copy, const std::string& typed)
{
    // Expansion works on its own string, so Try Again can show the text as typed. With the home
    // folder "/home/me", "~/Pictures" becomes "/home/me/Pictures", while "~other/x" is left alone
    // and refused below as not absolute.
    std::string folderText = typed;
    // A folder typed from the home folder, as a terminal would take it.
    if (folderText.starts_with("~/") || folderText == "~")
        folderText = userHome() + folderText.substr(1);
    std::filesystem::path folder(folderText);
    // With an error_code, is_directory reports a failed lookup through it instead of throwing, and
    // the reason can go into the message.
    std::error_code error;
    // A relative path would be resolved against the process's working folder, which the person
    // cannot see, so it is refused.
    if (folderText.empty() || !folder.is_absolute()) {
        tellCopyOutcome(copy, typed, "\"" + folderText + "\" is not a full folder path.", false);
        return;
    }
    if (!std::filesystem::is_directory(folder, error)) {
        tellCopyOutcome(copy, typed,
            folder.string() + " is not a folder" + (error ? " (" + error.message() + ")" : std::string()) + ".", false);
        return;
    }
    // A canvas holding a long clip takes seconds to copy: the copy runs off the main thread with its progress shown
    // and a Cancel, and lands under its name only once whole (an earlier copy of that name is never written over).
    const std::string status = "Saving the canvas…";
    kit::ProgressHud::showProgress(0, status);
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    auto cancelOffer = std::make_shared<kit::ProgressHud::CancelOffer>();
    // The copy's path, the typed text and the folder are captured by value, because the outcome
    // arrives after this method has returned.
    auto progress = std::make_unique<CopyProgress>(
        status, cancelOffer, [weakSelf, copy, typed, folder](base::Expected<std::filesystem::path> saved) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (saved.hasValue()) {
                // The document hears of this only on success; after a failure or a cancel the kept
                // copy is still the one that Try Again works from.
                if (auto canvas = self->m_editorView.lock())
                    canvas->document().keptCopySavedElsewhere(copy);
                self->tellCopyOutcome(copy, typed, "The canvas is saved in " + saved.value().string() + ".", true);
            } else if (saved.error().code == base::ErrorCode::Cancelled)
                self->tellCopyOutcome(copy, typed,
                    "The copy into " + folder.string() + " was cancelled; nothing of it was left there.", false);
            else
                self->tellCopyOutcome(copy, typed,
                    "The canvas could not be saved in " + folder.string() + " (" + saved.error().message + ").", false);
        });
    // The Cancel handler holds the running copy weakly, so the offer does not prolong it and a
    // press after it has gone does nothing.
    auto running = LMFolderCopy::start(copy, folder, "Vantor canvas " + copy.filename().string(), std::move(progress));
    *cancelOffer = kit::ProgressHud::offerCancel([weakCopy = std::weak_ptr(running)] {
        if (auto running = weakCopy.lock())
            running->cancel();
    });
}

// Closes the round begun by askWhereToSaveCopy: a saved canvas leaves staying or quitting, a
// failed one leads back to the folder question with the same copy and text.
void LMEditMainVC::tellCopyOutcome(
    const std::filesystem::path& copy, const std::string& typed, const std::string& text, bool saved)
{
    auto told = ui::AlertController::create(
        std::string(saved ? "Saved" : kNotSavedTitle), text, ui::AlertControllerStyle::Alert);
    if (saved) {
        told->addAction(ui::AlertAction::create("Stay", ui::AlertActionStyle::Cancel));
        told->addAction(ui::AlertAction::create(
            "Quit", ui::AlertActionStyle::Default, [](ui::AlertAction&) { ui::Application::shared().quit(); }));
    } else {
        told->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
        // The folder typed is offered again: a copy cancelled or refused is most often tried there once more, or
        // after a small mend of what was typed.
        told->addAction(ui::AlertAction::create(
            kTryAgainTitle, ui::AlertActionStyle::Default, [weakSelf, copy, typed](ui::AlertAction&) {
                if (auto self = weakSelf.lock())
                    self->askWhereToSaveCopy(copy, typed);
            }));
    }
    present(told, true);
}
