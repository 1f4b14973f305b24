/*
 * Runs the editing panel of one canvas object, gifObject: a wheel chooses a tool area, whose
 * buttons nudge, duplicate, flip, rotate or restack the object. loadView builds the areas on top
 * of one another and binds each button to a method, and showToolView reveals one area at a time.
 * gifObject has to be set before the view loads, because setupToolPicker takes its undo manager
 * then and viewWillAppear hands that manager to the header. Flips and turns record a backup,
 * change the object and mark the canvas edited, while duplicating and restacking go through the
 * canvas's objects().
 */
#include "editor/screens/LMGIFObjectEditVC.h"

#include <algorithm>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMGIFObjectView.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/screens/EditMainHost.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/PanelButtons.h"
#include "editor/screens/ToolPanelParts.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AnalyticsEvents.h"
#include "shell/LMTapticEngine.h"
#include "shell/NamedColors.h"
#include "shell/UIKitExtensions.h"
#include "text/PanelToolPicker.h"

namespace {

// Also the top of the tool areas: 44 for the wheel, 80 for an area and 56 for the bottom row need
// a kPanelHeight of at least 180 to avoid overlapping.
constexpr double kToolPickerHeight = 44;
// One nudge moves the object by a point.
constexpr double kNudgeStep = 1.0;

} // namespace

// setupToolPicker searches for the word "FLIP", so changing that title also changes which tool
// opens first.
std::string_view LMGIFObjectEditVC::title(Tool tool)
{
    switch (tool) {
    case Tool::_NUDGE:
        return "NUDGE";
    case Tool::_DUPLICATE:
        return "DUPLICATE";
    case Tool::_TRANSFORM:
        return "FLIP";
    case Tool::_LAYER:
        return "LAYER";
    }
    return "";
}

// When this runs the last strong reference is already gone, so a link to this panel reads as
// expired. A link that a newer panel has set is still alive and is left alone.
LMGIFObjectEditVC::~LMGIFObjectEditVC()
{
    // The manager's link to this panel is gone with it; the object may stay and gain another panel.
    if (backupManager && backupManager->notifyDelegate.expired())
        backupManager->notifyDelegate.reset();
}

void LMGIFObjectEditVC::loadView()
{
    double width = 390;
    auto root = ui::View::create({ 0, 0, width, kPanelHeight });
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    toolPickerView = controls::WheelPickerView::create({ 0, 0, width, kToolPickerHeight });
    toolPickerView->setAccessibilityIdentifier("toolPickerView");
    toolPickerView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(toolPickerView);

    // One rectangle for all the tool areas: they cover each other, so only one may be visible at a
    // time.
    gfx::Rect toolArea { 0, kToolPickerHeight, width, 80 };
    auto makeContainer = [&](const char* identifier) {
        auto view = ui::View::create(toolArea);
        view->setAccessibilityIdentifier(identifier);
        view->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
        root->addSubview(view);
        return view;
    };
    struct Item {
        const char* identifier;
        const char* title;
        void (LMGIFObjectEditVC::*action)();
    };
    // Buttons spread evenly over their container.
    auto addButtons = [this](ui::View& container, std::initializer_list<Item> items) {
        // Each button is centred in an equal slot. Four in 390 points get slots of 97.5 and start
        // at 8.75, 106.25 and so on; a single one starts at (390 - 80) / 2 = 155.
        double step = container.bounds().width() / double(items.size());
        double x = 0;
        for (const auto& item : items) {
            // Copied out because item refers to the initializer list, which is gone by the time
            // the button is tapped.
            auto action = item.action;
            container.addSubview(makeObjectPanelButton(item.identifier, item.title, { x + (step - 80) / 2, 18, 80, 44 },
                [this, action] { (this->*action)(); }));
            x += step;
        }
    };

    viewNudgeContainer = makeContainer("viewNudgeContainer");
    addButtons(*viewNudgeContainer,
        { { "btnMoveLeft", "Left", &LMGIFObjectEditVC::onMoveLeft },
            { "btnMoveRight", "Right", &LMGIFObjectEditVC::onMoveRight },
            { "btnMoveUp", "Up", &LMGIFObjectEditVC::onMoveUp },
            { "btnMoveDown", "Down", &LMGIFObjectEditVC::onMoveDown } });
    viewDuplicateContainer = makeContainer("viewDuplicateContainer");
    addButtons(*viewDuplicateContainer, { { "btnDuplicate", "Duplicate", &LMGIFObjectEditVC::onDuplicate } });
    viewTransform = makeContainer("viewTransform");
    // The halves are placed relative to viewTransform and are shown and hidden with it. Two
    // buttons in 195 points again get slots of 97.5, so they line up with those of the four-button
    // areas.
    viewFlip = ui::View::create({ 0, 0, width / 2, toolArea.height() });
    viewFlip->setAccessibilityIdentifier("viewFlip");
    viewRotation = ui::View::create({ width / 2, 0, width / 2, toolArea.height() });
    viewRotation->setAccessibilityIdentifier("viewRotation");
    viewTransform->addSubview(viewFlip);
    viewTransform->addSubview(viewRotation);
    addButtons(*viewFlip,
        { { "btnFlipHorizontal", "Flip H", &LMGIFObjectEditVC::onFlipHorizontal },
            { "btnFlipVertical", "Flip V", &LMGIFObjectEditVC::onFlipVertical } });
    addButtons(*viewRotation,
        { { "btnRotationLeft", "Left", &LMGIFObjectEditVC::onRotationLeft },
            { "btnRotationRight", "Right", &LMGIFObjectEditVC::onRotationRight } });
    viewLayerControls = makeContainer("viewLayerControls");
    addButtons(*viewLayerControls,
        { { "btnBringFront", "Front", &LMGIFObjectEditVC::onBringFront },
            { "btnBringForwardOne", "Forward", &LMGIFObjectEditVC::onBringForwardOne },
            { "btnSendBackwardOne", "Backward", &LMGIFObjectEditVC::onSendBackwardOne },
            { "btnSendBack", "Back", &LMGIFObjectEditVC::onSendBack } });

    auto bottom = ui::View::create({ 0, kPanelHeight - 56, width, 56 });
    // The flexible top margin keeps this row at the bottom edge when the panel's height changes.
    bottom->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    root->addSubview(bottom);
    addButtons(*bottom,
        { { "btnDelete", "Delete", &LMGIFObjectEditVC::onDelete },
            { "btnApply", "Done", &LMGIFObjectEditVC::onApply } });
    setView(root);
}

void LMGIFObjectEditVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    mEditMainVC = editMainHosting(*this);
    mEditorView = LMEditorView::current();
    setupToolPicker();
    shell::logScreenView("LMGIFObjectEditVC");
}

void LMGIFObjectEditVC::setupToolPicker()
{
    // The wheel is connected to this panel before showFirstTool below picks a tool on it.
    text_panels::setUpToolPicker(*toolPickerView, this, this);
    backupManager = gifObject ? gifObject->backupManager() : nullptr;
    if (backupManager) {
        // shared_from_this yields a base type, hence the cast down to this class and then to the
        // interface. It also requires the panel to be owned by a Ref already, so this cannot run
        // from a constructor.
        auto self = std::static_pointer_cast<LMGIFObjectEditVC>(shared_from_this());
        backupManager->notifyDelegate = std::static_pointer_cast<LMBackupManagerNotifyDelegate>(self);
    }
    // Looked up by title, so the order of mTools may change: with "FLIP" in third place the index
    // is 2, and if it is absent the first tool opens.
    auto flip = std::find_if(mTools.begin(), mTools.end(), [](Tool tool) { return title(tool) == "FLIP"; });
    text_panels::showFirstTool(*toolPickerView, flip == mTools.end() ? 0 : size_t(flip - mTools.begin()));
}

void LMGIFObjectEditVC::hideToolViews()
{
    // The flip and rotation halves are not listed because they sit inside viewTransform. The null
    // check lets this run before loadView has made the areas.
    for (auto* view :
        { viewTransform.get(), viewLayerControls.get(), viewNudgeContainer.get(), viewDuplicateContainer.get() }) {
        if (view)
            view->setHidden(true);
    }
}

void LMGIFObjectEditVC::showToolView(Tool tool)
{
    // Hiding everything first means the area shown before need not be remembered. A value with no
    // case leaves them all hidden.
    hideToolViews();
    ui::View* shown = nullptr;
    switch (tool) {
    case Tool::_TRANSFORM:
        shown = viewTransform.get();
        break;
    case Tool::_LAYER:
        shown = viewLayerControls.get();
        break;
    case Tool::_NUDGE:
        shown = viewNudgeContainer.get();
        break;
    case Tool::_DUPLICATE:
        shown = viewDuplicateContainer.get();
        break;
    }
    if (shown)
        shown->setHidden(false);
}

void LMGIFObjectEditVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    if (auto main = mEditMainVC.lock()) {
        // Set before the refresh, so the header's undo and redo reflect this object's stack.
        // Without an object the manager is null.
        main->setActiveBackupManager(backupManager);
        main->refreshUndoRedoMenu();
        main->setActiveEdit(LM_ImageEdit_Mode::_NONE, gifObject);
        main->updateObjectEditButtons();
    }
    // Shown without selecting: the canvas is not told, as the object already is the one being edited.
    if (gifObject)
        gifObject->showEditingHandles(false);
}

Ref<LMEditorView> LMGIFObjectEditVC::canvas() const
{
    // Null once the canvas is gone, so callers test the result; while they hold it, the canvas
    // stays alive.
    return mEditorView.lock();
}

void LMGIFObjectEditVC::markEdited()
{
    // The canvas is reached through the editing screen here, not through mEditorView, so without
    // that screen nothing is marked.
    if (auto main = mEditMainVC.lock()) {
        if (auto editor = main->editorView())
            markCanvasEdited(*editor);
    }
}

void LMGIFObjectEditVC::onApply()
{
    tool_panels::applyObjectPanel(*this, gifObject);
}

void LMGIFObjectEditVC::onDelete()
{
    tool_panels::deleteObjectFromPanel(*this, gifObject, mEditMainVC);
}

// The direction is cast straight to LMNudgeDirection, so the 0 to 3 passed by the left, right, up
// and down buttons must match the order of that enum.
void LMGIFObjectEditVC::nudgeObject(int direction)
{
    // Comes before the object check, so a tap is felt even when there is nothing to move.
    shell::LMTapticEngine::selection().feedback();
    if (!gifObject)
        return;
    shell::nudge(*gifObject, static_cast<shell::LMNudgeDirection>(direction), kNudgeStep);
    // The handles are positioned separately from the object and would stay behind without this.
    gifObject->updateOuterHandlePositions();
    // A nudge moves the object as a drag does.
    markEdited();
}

void LMGIFObjectEditVC::onMoveLeft()
{
    nudgeObject(0);
}

void LMGIFObjectEditVC::onMoveRight()
{
    nudgeObject(1);
}

void LMGIFObjectEditVC::onMoveUp()
{
    nudgeObject(2);
}

void LMGIFObjectEditVC::onMoveDown()
{
    nudgeObject(3);
}

void LMGIFObjectEditVC::onDuplicate()
{
    shell::LMTapticEngine::selection().feedback();
    // The object is not passed along: the canvas decides what to duplicate, and a tap after the
    // canvas is gone does nothing more.
    if (auto editor = canvas())
        editor->objects().duplicateObject();
}

void LMGIFObjectEditVC::onFlipHorizontal()
{
    if (!gifObject)
        return;
    // The backup has to come before the flip, or it would record the state already flipped.
    gifObject->backupFlipHorizontal();
    gifObject->flipHorizontal();
    markEdited();
}

void LMGIFObjectEditVC::onFlipVertical()
{
    if (!gifObject)
        return;
    gifObject->backupFlipVertical();
    gifObject->flipVertical();
    markEdited();
}

void LMGIFObjectEditVC::onRotationLeft()
{
    if (!gifObject)
        return;
    // Each turn has a backup call of its own direction, made before the object changes; keep the
    // two paired.
    gifObject->backupRotateLeft();
    gifObject->rotateLeft();
    markEdited();
}

void LMGIFObjectEditVC::onRotationRight()
{
    if (!gifObject)
        return;
    gifObject->backupRotateRight();
    gifObject->rotateRight();
    markEdited();
}

void LMGIFObjectEditVC::onBringFront()
{
    // Acts on the canvas's active object, so this button relies on gifObject being that one.
    if (auto editor = canvas())
        editor->objects().placeActiveObjectOnTop();
}

void LMGIFObjectEditVC::onSendBack()
{
    if (auto editor = canvas())
        editor->objects().sendObjectToBack();
}

void LMGIFObjectEditVC::onBringForwardOne()
{
    // Moves by one place, where onBringFront goes to the top in a single call.
    if (auto editor = canvas())
        editor->objects().bringObjectForwardOne();
}

void LMGIFObjectEditVC::onSendBackwardOne()
{
    if (auto editor = canvas())
        editor->objects().sendObjectBackwardOne();
}
