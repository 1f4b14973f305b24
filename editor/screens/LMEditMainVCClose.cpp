// The editing screen's close as the app ends: its canvas stored, or kept aside and the end refused when it cannot be.

#include "editor/screens/LMEditMainVC.h"

#include <cstdlib>

#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"

namespace {

// The person's own home folder (not the app's data home), where a typed folder starts.
std::string userHome()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

} // namespace

void LMEditMainVC::closeAsTheAppEnds(std::function<void(base::Expected<void>)> closed)
{
    auto canvas = m_editorView.lock();
    // An edition that keeps no projects has nothing to store.
    if (!canvas || !canvas->document().hasEdits() || !shell::AppData::shared().enableExportProject) {
        closeEditor(true);
        closed({});
        return;
    }
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    auto weakCanvas = m_editorView;
    canvas->document().saveProject([weakSelf, weakCanvas, closed = std::move(closed)](
                                       bool saved, bool, const std::optional<std::string>& message) {
        LMProgressHUD::dismiss();
        auto self = weakSelf.lock();
        if (saved) {
            if (self)
                self->closeEditor(true);
            closed({});
            return;
        }
        auto canvas = weakCanvas.lock();
        std::string why = message.value_or(LMCanvasDocument::kSaveFailedMessage);
        if (!self || !canvas) {
            closed(base::makeError(base::ErrorCode::Io, why));
            return;
        }
        closed(self->keepUnsavedCanvas(*canvas, why));
    });
}

base::Error LMEditMainVC::keepUnsavedCanvas(LMEditorView& canvas, const std::string& message)
{
    std::string text = message;
    if (text.ends_with('.'))
        text.pop_back();
    if (const auto& failure = canvas.document().lastSaveFailure())
        text += " (" + failure->toString() + ")";
    text += ".";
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
        auto save = ui::AlertAction::create(
            kSaveElsewhereTitle, ui::AlertActionStyle::Default, [weakSelf, copy = kept.value()](ui::AlertAction&) {
                if (auto self = weakSelf.lock())
                    self->askWhereToSaveCopy(copy);
            });
        alert->addAction(save);
        alert->setPreferredAction(save);
    }
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create(kQuitAnywayTitle, ui::AlertActionStyle::Destructive,
        [](ui::AlertAction&) { ui::Application::shared().quit(); }));
    present(alert, true);
    return base::makeError(base::ErrorCode::Io, text);
}

void LMEditMainVC::askWhereToSaveCopy(const std::filesystem::path& copy)
{
    auto ask = ui::AlertController::create(std::string(kSaveElsewhereTitle),
        std::string("Type the folder to save the canvas in, as a project that opens again."),
        ui::AlertControllerStyle::Alert);
    ask->addTextField([](ui::TextField& field) {
        field.setAccessibilityIdentifier("txfSaveFolder");
        field.setPlaceholder("Folder");
        field.setText(userHome());
    });
    WeakRef<ui::AlertController> weakAsk = ask;
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
    ask->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    auto save
        = ui::AlertAction::create("Save", ui::AlertActionStyle::Default, [weakAsk, weakSelf, copy](ui::AlertAction&) {
              auto self = weakSelf.lock();
              auto shown = weakAsk.lock();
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
    std::string folderText = typed;
    // A folder typed from the home folder, as a terminal would take it.
    if (folderText.starts_with("~/") || folderText == "~")
        folderText = userHome() + folderText.substr(1);
    std::filesystem::path folder(folderText);
    std::error_code error;
    std::string title;
    std::string text;
    if (folderText.empty() || !folder.is_absolute()) {
        error = std::make_error_code(std::errc::invalid_argument);
        text = "\"" + folderText + "\" is not a full folder path.";
    } else if (!std::filesystem::is_directory(folder, error)) {
        text = folder.string() + " is not a folder" + (error ? " (" + error.message() + ")" : std::string()) + ".";
        error = error ? error : std::make_error_code(std::errc::not_a_directory);
    } else {
        // A name of its own, so an earlier copy in the same folder is never written over.
        auto target = folder / ("Vantor canvas " + copy.filename().string());
        for (int n = 2; std::filesystem::exists(target, error); ++n)
            target = folder / ("Vantor canvas " + copy.filename().string() + " (" + std::to_string(n) + ")");
        std::filesystem::copy(copy, target, std::filesystem::copy_options::recursive, error);
        if (error) {
            std::filesystem::remove_all(target);
            text = "The canvas could not be saved in " + folder.string() + " (" + error.message() + ").";
        } else {
            title = "Saved";
            text = "The canvas is saved in " + target.string() + ".";
        }
    }
    if (error && title.empty())
        title = kNotSavedTitle;
    auto told = ui::AlertController::create(title, text, ui::AlertControllerStyle::Alert);
    if (!error) {
        told->addAction(ui::AlertAction::create("Stay", ui::AlertActionStyle::Cancel));
        told->addAction(ui::AlertAction::create(
            "Quit", ui::AlertActionStyle::Default, [](ui::AlertAction&) { ui::Application::shared().quit(); }));
    } else {
        told->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
        auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMEditMainVC>(shared_from_this()));
        told->addAction(
            ui::AlertAction::create(kTryAgainTitle, ui::AlertActionStyle::Default, [weakSelf, copy](ui::AlertAction&) {
                if (auto self = weakSelf.lock())
                    self->askWhereToSaveCopy(copy);
            }));
    }
    present(told, true);
}
