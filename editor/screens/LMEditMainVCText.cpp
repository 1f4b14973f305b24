/*
 * Connects the text menus and text panels to the editing screen. Installing puts one action object
 * behind both the add-text menu and the bubble chooser, and adds a handler for panels that appear
 * and one for meme text panels; the hooks stay in m_textToolHooks until it is cleared. The
 * callbacks hold the screen weakly and lock it again on each call. Text panels are pushed on the
 * bottom tool navigation, while the add-text menu goes on the screen's own. When a text panel
 * appears there, the screen's active object and backup manager switch to that panel's, which
 * decides what undo acts on.
 */
#include "editor/screens/LMEditMainVC.h"

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/screens/LMObjectEditorPanel.h"
#include "platform/ui/screens/NavigationController.h"
#include "text/LMCanvasText.h"
#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditTextVC.h"
#include "text/LMFontPickerVC.h"
#include "text/LMMemeTextPresenters.h"
#include "text/LMNewAddTextVC.h"
#include "text/TextPanelSupport.h"

namespace {

// The text menus' actions on this screen's canvas; each does nothing once the screen or its canvas is gone.
class ScreenTextActions final : public LMAddTextCanvasActions, public LMBubbleCanvasActions {
public:
    // Weak, so the installed hooks do not keep the screen alive.
    explicit ScreenTextActions(WeakRef<LMEditMainVC> screen)
        : m_screen(std::move(screen))
    {
    }

    void addHeading() override { addFixed(LMCanvasText::FixedKind::Heading); }
    void addSubheading() override { addFixed(LMCanvasText::FixedKind::Subheading); }
    void addSmallText() override { addFixed(LMCanvasText::FixedKind::SmallText); }
    void showBubbleChooser() override
    {
        if (auto screen = m_screen.lock())
            screen->showBubbleChooser();
    }
    void addMemeText() override
    {
        // The local reference keeps the screen alive during the call. It needs no null check of
        // its own: a canvas found afterwards means the screen was still alive at this earlier
        // lock.
        auto screen = m_screen.lock();
        if (auto canvas = this->canvas())
            LMCanvasText::startMemeText(screen.get(), *canvas);
    }
    void selectKeepCalm() override
    {
        if (auto canvas = this->canvas())
            canvas->meme().selectKeepCalm();
    }
    void addTextTemplate(const base::Json& document) override
    {
        if (auto canvas = this->canvas())
            canvas->addTextTemplate(document);
    }
    void addText(
        const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline) override
    {
        // Plain text is the same operation as bubble text with the kind set to none, so both menus
        // end in the overload below.
        addText(text, fontName, alignment, underline, LM_BUBBLE_TYPE::none);
    }
    void addText(const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline,
        LM_BUBBLE_TYPE kind) override
    {
        auto screen = m_screen.lock();
        auto canvas = screen ? screen->editorView() : nullptr;
        if (!canvas)
            return;
        // The tools return to their root before the text is added, so a panel pushed while adding
        // it is not popped again. With no canvas the function has already returned and the open
        // panel stays.
        screen->popBottomToolsToRoot();
        LMCanvasText::addText(*canvas, text, fontName, alignment, underline, kind);
    }
    bool isMemeCanvas() const override
    {
        auto canvas = this->canvas();
        return canvas && canvas->inputs().mEditMode == shell::LM_MODE::_MEME;
    }
    WeakRef<ui::ViewController> presenter() const override { return m_screen; }

private:
    Ref<LMEditorView> canvas() const
    {
        // Returning an owning reference keeps the canvas alive for the caller's whole expression,
        // even if the screen lets go of it meanwhile.
        auto screen = m_screen.lock();
        return screen ? screen->editorView() : nullptr;
    }
    void addFixed(LMCanvasText::FixedKind kind)
    {
        auto screen = m_screen.lock();
        auto canvas = screen ? screen->editorView() : nullptr;
        if (!canvas)
            return;
        // The callback takes a copy of the weak reference instead of this, so it does not depend
        // on the actions object still existing when it runs.
        auto weak = m_screen;
        LMCanvasText::addFixedTextFromEntry(screen.get(), *canvas, kind, [weak] {
            if (auto owner = weak.lock())
                owner->popBottomToolsToRoot();
        });
    }

    WeakRef<LMEditMainVC> m_screen;
};

} // namespace

// Subclasses of these three panel types count as well, since dynamic_cast accepts them.
bool LMEditMainVC::isObjectEditorPanel(ui::ViewController& panel)
{
    return dynamic_cast<LMObjectEditorPanel*>(&panel) || dynamic_cast<LMEditTextVC*>(&panel)
        || dynamic_cast<LMEditBubbleTextVC*>(&panel);
}

void LMEditMainVC::popBottomToolsToRoot()
{
    if (m_navBottomTool)
        m_navBottomTool->popToRootViewController(false);
}

void LMEditMainVC::installTextTools()
{
    auto weak = base::weakSelf(this);
    // Clearing first means that a second install replaces this screen's earlier handlers instead
    // of adding to them.
    m_textToolHooks.clear();

    auto textActions = std::make_shared<ScreenTextActions>(weak);
    m_textToolHooks.add(addTextCanvasActions().install(textActions));
    m_textToolHooks.add(LMEditTextBubblesVC::canvasHook().install(textActions));

    m_textToolHooks.add(
        text_panels::installPanelWillAppearHandler([weak](ui::ViewController& panel, LMTextObjectView* object) {
            // Panels shown in some other navigation are ignored; only those on this screen's
            // bottom tools may change its active object.
            auto screen = weak.lock();
            if (!screen || !screen->m_navBottomTool || panel.navigationController() != screen->m_navBottomTool.get())
                return;
            // The active object is set before its buttons are updated, and the backup manager
            // before the undo menu is refreshed, because refreshUndoRedoMenu reads that manager. A
            // panel without an object clears both.
            screen->m_activeImageEditMode = LM_ImageEdit_Mode::_NONE;
            screen->m_activeEditObject
                = object ? std::static_pointer_cast<LMObjectView>(object->shared_from_this()) : nullptr;
            screen->updateObjectEditButtons();
            screen->m_activeBackupManager = object ? object->backupManager() : nullptr;
            screen->refreshUndoRedoMenu();
        }));

    m_textToolHooks.add(installMemeTextPresenters(weak, [weak](Ref<ui::ViewController> panel) {
        auto screen = weak.lock();
        if (!screen || !screen->m_navBottomTool)
            return;
        // Popping first leaves the meme panel directly above the root, however many panels were
        // open before.
        screen->popBottomToolsToRoot();
        screen->m_navBottomTool->pushViewController(panel, false);
    }));
}

void LMEditMainVC::removeTextTools()
{
    // Only this screen's own handlers go; ones another screen installed since stay in force.
    m_textToolHooks.clear();
    // The font picker is the screen's: the next screen makes its own, opening on the favourites.
    LMFontPickerVC::releaseShared();
}

void LMEditMainVC::openAddTextMenu()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    LMNewAddTextVC::registerScene();
    if (auto menu = LMPhotoEditBaseVC::instantiate<LMNewAddTextVC>())
        navigation->pushViewController(menu, true);
}

void LMEditMainVC::showBubbleChooser()
{
    if (!m_navBottomTool || !m_editorView.lock())
        return;
    LMEditTextBubblesVC::registerScene();
    // The chooser is created before anything is popped, so a failure here leaves the current panel
    // in place.
    auto chooser = controls::LMToolBaseVC::instantiate<LMEditTextBubblesVC>(LMEditTextBubblesVC::kClassName);
    if (!chooser)
        return;
    popBottomToolsToRoot();
    m_navBottomTool->pushViewController(chooser, false);
}

void LMEditMainVC::pushTextPanel(LMObjectView* object)
{
    // A null object and an object that is not text both give null here, and both are ignored.
    auto* text = dynamic_cast<LMTextObjectView*>(object);
    if (!m_navBottomTool || !text)
        return;
    auto edited = std::static_pointer_cast<LMTextObjectView>(text->shared_from_this());
    // Selecting the text that is already being edited keeps its panel.
    auto* top = m_navBottomTool->topViewController();
    if (auto* plain = dynamic_cast<LMEditTextVC*>(top); plain && plain->textObj() == edited)
        return;
    if (auto* bubble = dynamic_cast<LMEditBubbleTextVC*>(top); bubble && bubble->textObj() == edited)
        return;
    // LMEditTextVC edits every object that answers true here, bubbles reported by this test
    // included; LMEditBubbleTextVC gets only the remaining text objects.
    if (text->isTextOrBubble()) {
        LMEditTextVC::registerScene();
        auto panel = controls::LMToolBaseVC::instantiate<LMEditTextVC>(LMEditTextVC::kClassName);
        if (!panel)
            return;
        // The object is handed over before the push, as the push can already load the panel and
        // announce it to the handler set in installTextTools.
        panel->setInputs({ edited, LMCanvasText::textPanelCanvasActions() });
        m_navBottomTool->pushViewController(panel, false);
    } else {
        LMEditBubbleTextVC::registerScene();
        auto panel = controls::LMToolBaseVC::instantiate<LMEditBubbleTextVC>(LMEditBubbleTextVC::kClassName);
        if (!panel)
            return;
        panel->setTextObj(edited);
        m_navBottomTool->pushViewController(panel, false);
    }
}

void LMEditMainVC::textObjectViewDidSelectEdit(LMTextObjectView& object)
{
    if (auto canvas = m_editorView.lock())
        LMCanvasText::editTextObject(this, *canvas, object);
}
