#include "text/LMMemeTextPresenters.h"

#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "text/FullScreenDialog.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEnterMemeTextVC.h"

Ref<LMEditMemeTextVC> makeMemeTextPanel(LMEditorView& canvas)
{
    LMEditMemeTextVC::registerScene();
    auto panel = controls::LMToolBaseVC::instantiate<LMEditMemeTextVC>(LMEditMemeTextVC::kClassName);
    if (!panel)
        return nullptr;
    auto [top, bottom] = canvas.meme().currentMemeTextSizes();
    panel->setInputs({ .topTextSize = top,
        .bottomTextSize = bottom,
        .defaultTopTextSize = canvas.meme().defaultMemeTopTextSize(),
        .defaultBottomTextSize = canvas.meme().defaultMemeBottomTextSize(),
        .textFont = canvas.meme().currentMemeTextFonts().first,
        .textColor = canvas.meme().currentMemeTextColors().first,
        .isDropShadow = canvas.meme().isKeepCalmDropShadow() });
    return panel;
}

base::HookRegistrations installMemeTextPresenters(
    WeakRef<ui::ViewController> presenter, std::function<void(Ref<ui::ViewController> panel)> showPanel)
{
    // The panel works on whichever canvas is current when it acts.
    LMMemeCanvasActions actions;
    actions.memeStyle = []() -> std::optional<shell::MEME_STYLE> {
        const auto& canvas = LMEditorView::current();
        if (!canvas)
            return std::nullopt;
        return LMEditorView::current()->meme().memeStyle();
    };
    actions.setMemeTextSizes = [](double top, double bottom) {
        if (LMEditorView::current())
            LMEditorView::current()->meme().setMemeTextSizes(top, bottom);
    };
    actions.setMemeTextColor = [](gfx::Color top, gfx::Color bottom) {
        if (LMEditorView::current())
            LMEditorView::current()->meme().setMemeTextColor(top, bottom);
    };
    actions.setMemeTextFont = [](std::optional<text::Font> top, std::optional<text::Font> bottom) {
        if (LMEditorView::current())
            LMEditorView::current()->meme().setMemeTextFont(top, bottom);
    };
    actions.memeTextClicked = [] {
        if (LMEditorView::current())
            LMEditorView::current()->meme().memeTextClicked();
    };
    actions.setKeepCalmDropShadow = [](bool on) {
        if (LMEditorView::current())
            LMEditorView::current()->meme().setKeepCalmDropShadow(on);
    };
    base::HookRegistrations registrations;
    registrations.add(memeCanvasActions().install(std::move(actions)));
    if (showPanel) {
        registrations.add(LMMemeCaptions::memeTextPanelPresenter().install([showPanel](LMEditorView& canvas) {
            if (auto panel = makeMemeTextPanel(canvas))
                showPanel(panel);
        }));
    }

    registrations.add(LMMemeCaptions::memeTextDialogPresenter().install([presenter](LMEditorView& canvas) {
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeFullScreenDialog<LMEnterMemeTextVC>();
        dialog->memeStyle = canvas.meme().memeStyle();
        dialog->strTop = canvas.meme().topMemeText();
        dialog->strBottom = canvas.meme().bottomMemeText();
        auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        dialog->onSubmit = [self](const std::optional<std::string>& top, const std::optional<std::string>& bottom) {
            self->meme().applyEnteredMemeTexts(top, bottom);
        };
        screen->present(dialog, true);
    }));
    registrations.add(LMMemeCaptions::keepCalmTextDialogPresenter().install([presenter](LMEditorView& canvas) {
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeFullScreenDialog<LMEnterMemeTextVC>();
        dialog->memeStyle = shell::MEME_STYLE::_KEEP_CALM;
        if (canvas.meme().lblKeepCalm())
            dialog->strTop = canvas.meme().keepCalmText();
        auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
        dialog->onSubmit = [self](const std::optional<std::string>& top, const std::optional<std::string>& bottom) {
            self->meme().applyEnteredKeepCalmText(top, bottom);
        };
        screen->present(dialog, true);
    }));
    return registrations;
}
