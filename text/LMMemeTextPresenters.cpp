#include "text/LMMemeTextPresenters.h"

#include "editor/LMEditorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "text/LMEditMemeTextVC.h"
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

Ref<LMEditMemeTextVC> makeMemeTextPanel(LMEditorView& canvas)
{
    LMEditMemeTextVC::registerScene();
    auto panel = controls::LMToolBaseVC::instantiate<LMEditMemeTextVC>(LMEditMemeTextVC::kClassName);
    if (!panel)
        return nullptr;
    auto [top, bottom] = canvas.currentMemeTextSizes();
    panel->topTextSize = top;
    panel->bottomTextSize = bottom;
    panel->isDropShadow = canvas.mIsKeepCalmDropShadow;
    panel->defaultTopTextSize = canvas.defaultMemeTopTextSize;
    panel->defaultBottomTextSize = canvas.defaultMemeBottomTextSize;
    panel->textFont = canvas.currentMemeTextFonts().first;
    panel->textColor = canvas.currentMemeTextColors().first;
    return panel;
}

void installMemeTextPresenters(
    WeakRef<ui::ViewController> presenter, std::function<void(Ref<ui::ViewController> panel)> showPanel)
{
    // The panel works on whichever canvas is current when it acts.
    auto& actions = memeCanvasActions();
    actions.memeStyle = []() -> std::optional<shell::MEME_STYLE> {
        const auto& canvas = LMEditorView::current();
        if (!canvas)
            return std::nullopt;
        return canvas->mMemeStyle;
    };
    actions.setMemeTextSizes = [](double top, double bottom) {
        if (const auto& canvas = LMEditorView::current())
            canvas->setMemeTextSizes(top, bottom);
    };
    actions.setMemeTextColor = [](gfx::Color top, gfx::Color bottom) {
        if (const auto& canvas = LMEditorView::current())
            canvas->setMemeTextColor(top, bottom);
    };
    actions.setMemeTextFont = [](std::optional<text::Font> top, std::optional<text::Font> bottom) {
        if (const auto& canvas = LMEditorView::current())
            canvas->setMemeTextFont(top, bottom);
    };
    actions.memeTextClicked = [] {
        if (const auto& canvas = LMEditorView::current())
            canvas->memeTextClicked();
    };
    actions.setKeepCalmDropShadow = [](bool on) {
        if (const auto& canvas = LMEditorView::current())
            canvas->setKeepCalmDropShadow(on);
    };
    if (showPanel) {
        LMEditorView::memeTextPanelPresenter = [showPanel](LMEditorView& canvas) {
            if (auto panel = makeMemeTextPanel(canvas))
                showPanel(panel);
        };
    } else {
        LMEditorView::memeTextPanelPresenter = nullptr;
    }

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
