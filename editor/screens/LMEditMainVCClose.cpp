// The editing screen's close as the app ends: its canvas stored, or kept aside and the end refused when it cannot be.

#include "editor/screens/LMEditMainVC.h"

#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "shell/AppData.h"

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

    auto alert = ui::AlertController::create(std::string(), text, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::create(kQuitAnywayTitle, ui::AlertActionStyle::Destructive,
        [](ui::AlertAction&) { ui::Application::shared().quit(); }));
    present(alert, true);
    return base::makeError(base::ErrorCode::Io, text);
}
