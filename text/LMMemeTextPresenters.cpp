#include "text/LMMemeTextPresenters.h"

#include "editor/LMEditorView.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/controls/Label.h"
#include "text/LMEnterMemeTextVC.h"

namespace {

Ref<LMEnterMemeTextVC> makeDialog()
{
    LMEnterMemeTextVC::registerScene();
    auto dialog = LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>();
    dialog->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    dialog->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    return dialog;
}

} // namespace

void installMemeTextPresenters(WeakRef<ui::ViewController> presenter)
{
    LMEditorView::memeTextDialogPresenter = [presenter](LMEditorView& canvas) {
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeDialog();
        dialog->memeStyle = canvas.mMemeStyle;
        dialog->strTop = canvas.mTopMemeText;
        dialog->strBottom = canvas.mBottomMemeText;
        auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        dialog->onSubmit = [self](const std::optional<std::string>& top, const std::optional<std::string>& bottom) {
            self->applyEnteredMemeTexts(top, bottom);
        };
        screen->present(dialog, true);
    };
    LMEditorView::keepCalmTextDialogPresenter = [presenter](LMEditorView& canvas) {
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeDialog();
        dialog->memeStyle = shell::MEME_STYLE::_KEEP_CALM;
        if (canvas.lblKeepCalm)
            dialog->strTop = canvas.lblKeepCalm->text();
        auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        dialog->onSubmit = [self](const std::optional<std::string>& top, const std::optional<std::string>& bottom) {
            self->applyEnteredKeepCalmText(top, bottom);
        };
        screen->present(dialog, true);
    };
}
