/*
 * Previews the open design at a new canvas size without touching the real canvas. Loading builds a
 * temporary project from the current editor, opens it in a second canvas and resizes that one.
 * Done repeats the resize on the real canvas, while back and cancel skip it. The screen that
 * pushes this one must set canvasSize and designItem beforehand, because viewDidLoad reads them
 * once to resize the preview.
 */
#include "catalogues/screens/LMDesignPerviewVC.h"

#include "controls/LMToolPanelHost.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "online/OnlineScreenViews.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "projects/store/LMProjectManager.h"

namespace {

Ref<ui::Button> makeHeaderButton(const char* identifier, const char* title, gfx::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleLabelFont(text::Font::systemFont(17));
    return button;
}

} // namespace

void LMDesignPerviewVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    auto bounds = root->bounds();
    onlinemedia::addBackButton(*root, false, [this] { onBack(); });
    root->addSubview(onlinemedia::makeTitleLabel("Preview", false, bounds.width()));
    // Cancel ends 78 points from the right edge and Done begins at 72, which leaves a gap of 6.
    // The flexible left margins keep both buttons at that edge when the width changes.
    auto cancel = makeHeaderButton("btnCancel", "Cancel", { bounds.width() - 150, 8, 72, 36 });
    cancel->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    cancel->addAction([this](ui::Control&) { onCancel(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(cancel);
    auto done = makeHeaderButton("btnDone", "Done", { bounds.width() - 72, 8, 64, 36 });
    done->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    done->addAction([this](ui::Control&) { onDone(); }, ui::ControlEvent::TouchUpInside);
    // Return takes the size shown, as the size dialog before it takes the size typed.
    done->setKeyEquivalents({ ui::Key::Return });
    root->addSubview(done);
    contentView = ui::View::create(
        { 0, onlinemedia::kHeaderHeight, bounds.width(), bounds.height() - onlinemedia::kHeaderHeight });
    contentView->setAccessibilityIdentifier("contentView");
    contentView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(contentView);
    setView(root);
}

void LMDesignPerviewVC::viewDidLoad()
{
    // Stays empty when no editor is open, and the preview canvas is then set up without a project
    // id.
    std::optional<std::string> projectId;
    if (auto current = LMEditorView::current())
        projectId = current->document().buildDesignPreviewProject();
    auto canvas = LMEditorView::loadFromNib(contentView->bounds());
    canvas->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    canvas->setFrame(contentView->bounds());
    // Index 0 puts the canvas behind any other subview of the content view.
    contentView->insertSubview(canvas, 0);
    LMCanvasInputs inputs;
    inputs.maxEditorSize = contentView->bounds().size;
    inputs.localProjectId = projectId;
    // The inputs, with the project id and the available size, go in before setupEditor, and the
    // resize follows once the canvas is set up.
    canvas->setInputs(std::move(inputs));
    canvas->setupEditor();
    // This is the owning reference; mEditorView is weak and would not keep the canvas alive.
    m_previewCanvas = canvas;
    mEditorView = canvas;
    if (canvasSize && designItem)
        canvas->designBackground().changeDesignCanvas(designItem, *canvasSize);
}

void LMDesignPerviewVC::onBack()
{
    // Back pops a single screen and so returns to the one that pushed the preview, unlike cancel
    // and done, which go further down the stack.
    deletePreviewProject();
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMDesignPerviewVC::onCancel()
{
    leavePreview();
}

void LMDesignPerviewVC::onDone()
{
    // A new size is an edit like any other: a canvas closed with only that change keeps it.
    if (auto current = LMEditorView::current();
        current && canvasSize && designItem && current->designBackground().changeDesignCanvas(designItem, *canvasSize))
        markCanvasEdited(*current);
    leavePreview();
}

void LMDesignPerviewVC::leavePreview()
{
    deletePreviewProject();
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // Looks for the screen that hosts the tool panels and pops straight to it, so the chooser
    // between it and the preview goes as well.
    for (const auto& screen : navigation->viewControllers()) {
        if (dynamic_cast<controls::LMToolPanelHost*>(screen.get())) {
            navigation->popToViewController(*screen, true);
            // The stack has just changed, so the walk must not go on.
            return;
        }
    }
}

void LMDesignPerviewVC::deletePreviewProject()
{
    // The id is fixed, so this needs no state from the screen and can be static.
    LMProjectManager::shared().deleteProject(std::string(LMProjectManager::kDesignPreviewProjectId));
}
