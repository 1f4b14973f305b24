/*
 * Links the canvas's meme captions to their dialogs and tool panel by installing handlers into
 * hooks. When a hook fires with a canvas, its handler fills a dialog or panel from that canvas's
 * present state and shows it. Dialog answers go back to the canvas that asked, whereas panel
 * changes go to whichever canvas is current at that moment. The handlers last only as long as the
 * registrations returned to the caller.
 */
#include "text/LMMemeTextPresenters.h"

#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "text/FullScreenDialog.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEnterMemeTextVC.h"

namespace {

// The panel works on whichever canvas is current when it acts.
class CurrentCanvasMemeActions final : public LMMemeCanvasActions {
public:
    std::optional<shell::MEME_STYLE> memeStyle() const override
    {
        // Looked up afresh on each call and not stored, so the panel follows a change of canvas.
        // With no current canvas this reports no style, and the setters below do nothing.
        if (auto canvas = LMEditorView::current())
            return canvas->meme().memeStyle();
        return std::nullopt;
    }
    void setMemeTextSizes(double top, double bottom) override
    {
        if (auto canvas = LMEditorView::current())
            canvas->meme().setMemeTextSizes(top, bottom);
    }
    void setMemeTextColor(gfx::Color top, gfx::Color bottom) override
    {
        if (auto canvas = LMEditorView::current())
            canvas->meme().setMemeTextColor(top, bottom);
    }
    void setMemeTextFont(std::optional<text::Font> top, std::optional<text::Font> bottom) override
    {
        if (auto canvas = LMEditorView::current())
            canvas->meme().setMemeTextFont(top, bottom);
    }
    void memeTextClicked() override
    {
        if (auto canvas = LMEditorView::current())
            canvas->meme().memeTextClicked();
    }
    void setKeepCalmDropShadow(bool on) override
    {
        if (auto canvas = LMEditorView::current())
            canvas->meme().setKeepCalmDropShadow(on);
    }
};

// Hands a meme text dialog's texts to the canvas it was opened for, which it holds.
class EnteredMemeTexts final : public LMEnterMemeTextVCDelegate {
public:
    enum class Into {
        Captions,
        KeepCalm,
    };
    EnteredMemeTexts(Ref<LMEditorView> canvas, Into into)
        : m_canvas(std::move(canvas))
        , m_into(into)
    {
    }
    void onSubmit(
        LMEnterMemeTextVC&, const std::optional<std::string>& top, const std::optional<std::string>& bottom) override
    {
        // The same dialog class serves both kinds of text, so the kind fixed at construction
        // decides which canvas method receives the answer.
        if (m_into == Into::Captions)
            m_canvas->meme().applyEnteredMemeTexts(top, bottom);
        else
            m_canvas->meme().applyEnteredKeepCalmText(top, bottom);
    }

private:
    // A strong reference: the canvas stays alive for as long as this delegate does, so a late
    // submit still has a target.
    Ref<LMEditorView> m_canvas;
    Into m_into;
};

} // namespace

Ref<LMEditMemeTextVC> makeMemeTextPanel(LMEditorView& canvas)
{
    LMEditMemeTextVC::registerScene();
    auto panel = controls::LMToolBaseVC::instantiate<LMEditMemeTextVC>(LMEditMemeTextVC::kClassName);
    if (!panel)
        return nullptr;
    auto [top, bottom] = canvas.meme().currentMemeTextSizes();
    // The panel has a single font and a single colour, and both are taken from the first of the
    // canvas's pair. Sizes and their defaults are passed for top and bottom separately.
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
    base::HookRegistrations registrations;
    registrations.add(memeCanvasActions().install(std::make_shared<CurrentCanvasMemeActions>()));
    // Without a showPanel function no panel handler is installed; the two dialogs work regardless.
    if (showPanel) {
        registrations.add(LMMemeCaptions::memeTextPanelPresenter().install([showPanel](LMEditorView& canvas) {
            if (auto panel = makeMemeTextPanel(canvas))
                showPanel(panel);
        }));
    }

    registrations.add(LMMemeCaptions::memeTextDialogPresenter().install([presenter](LMEditorView& canvas) {
        // The handler holds the screen weakly, so an installed hook does not keep it alive. Once
        // the screen is gone the request is dropped.
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeFullScreenDialog<LMEnterMemeTextVC>();
        dialog->memeStyle = canvas.meme().memeStyle();
        dialog->strTop = canvas.meme().topMemeText();
        dialog->strBottom = canvas.meme().bottomMemeText();
        dialog->setDelegate(base::makeRef<EnteredMemeTexts>(
            std::static_pointer_cast<LMEditorView>(canvas.shared_from_this()), EnteredMemeTexts::Into::Captions));
        screen->present(dialog, true);
    }));
    registrations.add(LMMemeCaptions::keepCalmTextDialogPresenter().install([presenter](LMEditorView& canvas) {
        auto screen = presenter.lock();
        if (!screen)
            return;
        auto dialog = makeFullScreenDialog<LMEnterMemeTextVC>();
        dialog->memeStyle = shell::MEME_STYLE::_KEEP_CALM;
        // The text is filled in only if the canvas already has a keep-calm block; otherwise the
        // dialog keeps its own initial value.
        if (canvas.meme().lblKeepCalm())
            dialog->strTop = canvas.meme().keepCalmText();
        dialog->setDelegate(base::makeRef<EnteredMemeTexts>(
            std::static_pointer_cast<LMEditorView>(canvas.shared_from_this()), EnteredMemeTexts::Into::KeepCalm));
        screen->present(dialog, true);
    }));
    return registrations;
}
