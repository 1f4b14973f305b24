/*
 * Runs the life of the picture editing panel: loading picks the tools and the undo manager for the
 * edit mode, appearing hands that manager and the target to the editing screen, and Apply, Delete
 * and Replace act on the target the mode names. editMode and editObject must be set before the
 * view loads, since the tools, the visible buttons and the undo manager are settled there. The
 * picker works by position in m_tools, so a new list is followed by a reload and a fresh
 * selection. The canvas and the editing screen are held weakly and locked at each use; a step
 * whose owner has gone is skipped.
 */
#include "editor/screens/imageedit/LMImageEditVC.h"

#include <algorithm>

#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/MaskView.h"
#include "editor/hotspot/LMHotspotView.h"
#include "editor/screens/EditMainHost.h"
#include "editor/screens/LMEditMainVC.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/base/NameTable.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/CutoutInputs.h"
#include "shell/NotificationNames.h"
#include "text/TextPanelLayout.h"
#include "text/TextPanelSupport.h"

namespace {

using Tool = LM_ImageEdit_Tool_Type;

// Both lookups below read this one table, and the picker shows these strings as titles, so
// changing a string changes the title and the accepted raw value together. Two of them differ from
// their enumerators: _TRANSFORM is "FLIP" and _ADVANCED is "ADJUST".
constexpr std::pair<Tool, std::string_view> kToolNames[] = {
    { Tool::_NONE, "none" },
    { Tool::_TRANSFORM, "FLIP" },
    { Tool::_ADVANCED, "ADJUST" },
    { Tool::_FILTERS, "FILTERS" },
    { Tool::_TOUCHUP, "TOUCHUP" },
    { Tool::_TEXTURES, "TEXTURES" },
    { Tool::_LIGHT_FX, "LIGHT FX" },
    { Tool::_FILL, "FILL" },
    { Tool::_STYLE, "STYLE" },
    { Tool::_LAYER, "LAYER" },
    { Tool::_BACKGROUND_ERASER, "BACKGROUND ERASER" },
    { Tool::_NUDGE, "NUDGE" },
    { Tool::_DUPLICATE, "DUPLICATE" },
    { Tool::_CROP, "CROP" },
};

// An absent tool gives nullopt rather than a position, so each caller chooses its own fallback.
std::optional<size_t> indexOf(const std::vector<Tool>& tools, Tool tool)
{
    auto found = std::find(tools.begin(), tools.end(), tool);
    if (found == tools.end())
        return std::nullopt;
    return static_cast<size_t>(found - tools.begin());
}

} // namespace

std::string_view rawValue(LM_ImageEdit_Tool_Type type)
{
    return base::nameIn<LM_ImageEdit_Tool_Type>(kToolNames, type, "none");
}

std::optional<LM_ImageEdit_Tool_Type> imageEditToolFromRawValue(std::string_view raw)
{
    return base::valueNamed<LM_ImageEdit_Tool_Type>(kToolNames, raw);
}

std::vector<Tool> LMImageEditVC::defaultTools()
{
    // This is the order of the strip. toolsFor inserts at fixed positions counted against it, so
    // moving an entry here also shifts where the sticker tools land.
    return { Tool::_TRANSFORM, Tool::_ADVANCED, Tool::_FILTERS, Tool::_BACKGROUND_ERASER, Tool::_CROP, Tool::_TOUCHUP,
        Tool::_TEXTURES, Tool::_LIGHT_FX };
}

std::vector<Tool> LMImageEditVC::toolsFor(LM_ImageEdit_Mode mode, bool isBasicShape, bool isGifSlot)
{
    auto tools = defaultTools();
    if (mode == LM_ImageEdit_Mode::_STICKER) {
        // A basic shape gets a list of its own, with FILL and without the adjust, effect and
        // touch-up tools; setupEditTools skips those panels to match.
        if (isBasicShape)
            return { Tool::_NUDGE, Tool::_DUPLICATE, Tool::_TRANSFORM, Tool::_FILL, Tool::_STYLE, Tool::_LAYER };
        // Each position counts the entries already inserted. The result starts NUDGE, DUPLICATE,
        // TRANSFORM, ADVANCED, STYLE, LAYER, FILTERS and goes on with the rest of the default
        // list, twelve tools in all.
        tools.insert(tools.begin(), Tool::_NUDGE);
        tools.insert(tools.begin() + 1, Tool::_DUPLICATE);
        tools.insert(tools.begin() + 4, Tool::_STYLE);
        tools.insert(tools.begin() + 5, Tool::_LAYER);
    }
    // The single entry matters beyond the picker: updateToolsForHotspotImage tells the GIF list
    // from the full one by its size.
    if (mode == LM_ImageEdit_Mode::_HOTSPOT && isGifSlot)
        return { Tool::_TRANSFORM };
    return tools;
}

// A basic shape opens on FILL at 3, another sticker on STYLE at 4, and the default list on FILTERS
// at 2. The GIF slot's list has none of these, so it falls back to 0.
size_t LMImageEditVC::firstToolIndex(const std::vector<Tool>& tools, bool isBasicShape)
{
    if (isBasicShape) {
        if (auto fill = indexOf(tools, Tool::_FILL))
            return *fill;
    }
    if (auto style = indexOf(tools, Tool::_STYLE))
        return *style;
    return indexOf(tools, Tool::_FILTERS).value_or(0);
}

LMImageEditVC::LMImageEditVC()
    : m_tools(defaultTools())
{
}

LMImageEditVC::~LMImageEditVC()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
    // The manager belongs to the edited target and may live on after the panel, so it must stop
    // reporting here.
    if (m_backupManager)
        m_backupManager->notifyDelegate.reset();
    // The lists were given `this` as data source and delegate, and the outlet accessors let others
    // keep a list longer than the panel, so both links are cut. The picker is a different type and
    // can't join this loop.
    for (auto* list : { m_adjustCollectionView.get(), m_filterCollectionView.get(), m_touchupCollectionView.get() }) {
        if (list) {
            list->setDataSource(nullptr);
            list->setDelegate(nullptr);
        }
    }
    if (m_toolPickerView) {
        m_toolPickerView->setDataSource(nullptr);
        m_toolPickerView->setDelegate(nullptr);
    }
}

// In these modes the picture belongs to an effect view, reached through m_editingEffectView.
// _PHOTO and _DESIGN_BG work through the canvas instead, and most methods of the panel branch on
// this.
bool LMImageEditVC::isObjectMode() const
{
    return editMode == LM_ImageEdit_Mode::_STICKER || editMode == LM_ImageEdit_Mode::_HOTSPOT
        || editMode == LM_ImageEdit_Mode::_COLLAGE_MASK;
}

void LMImageEditVC::markEdited() const
{
    if (auto canvas = m_editorView.lock())
        markCanvasEdited(*canvas);
}

void LMImageEditVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    m_editMainVC = editMainHosting(*this);
    // Must come before setupEditTools, which reads the design undo manager, the adjust list and
    // the applied effect through m_editorView.
    m_editorView = LMEditorView::current();
    setupEditTools();
    auto& center = base::NotificationCenter::defaultCenter();
    // The notification center keeps the closures, so they hold the panel weakly; a strong
    // reference would keep it alive for as long as it is observed.
    WeakRef<LMImageEditVC> weak = std::static_pointer_cast<LMImageEditVC>(shared_from_this());
    m_observers.push_back(
        center.addObserver(shell::applyTouchupToolResultImageNotification, [weak](const base::Notification& note) {
            auto self = weak.lock();
            // The pointer form of any_cast gives null when the notification carries something
            // else, and such a notification is ignored.
            const auto* picture = std::any_cast<Ref<gfx::Image>>(&note.object);
            if (self && picture)
                self->applyTouchupToolResultImage(*picture);
        }));
    m_observers.push_back(
        center.addObserver(shell::didReplaceImageForHotspotNotification, [weak](const base::Notification&) {
            if (auto self = weak.lock())
                self->updateToolsForHotspotImage();
        }));
}

void LMImageEditVC::setupEditTools()
{
    text_panels::setUpToolPicker(*m_toolPickerView, this, this);
    // The strip sits between the replace and done buttons: opened on a later tool it still shows its first.
    m_toolPickerView->setKeepsLeadingItemsInView(true);

    m_isBasicShapeObject = false;
    // A cast that fails leaves null. The mode alone doesn't prove the object's type, so the code
    // below tests these pointers as well.
    auto* effectView = dynamic_cast<LMEffectView*>(editObject.get());
    auto* sticker = dynamic_cast<LMImageObjectView*>(editObject.get());
    auto* slot = dynamic_cast<LMHotspotView*>(editObject.get());
    if (editMode == LM_ImageEdit_Mode::_STICKER && sticker) {
        m_stickerObjectView = std::static_pointer_cast<LMImageObjectView>(sticker->shared_from_this());
        m_isBasicShapeObject = sticker->isBasicShape();
    }
    m_tools = toolsFor(editMode, m_isBasicShapeObject, slot && slot->isGIFMode());
    // In _PHOTO mode neither branch runs and m_backupManager stays null, which is what
    // viewWillAppear then passes to the editing screen.
    if (isObjectMode() && effectView) {
        m_editingEffectView = std::static_pointer_cast<LMEffectView>(effectView->shared_from_this());
        m_backupManager = effectView->backupManager();
    } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG) {
        if (auto canvas = m_editorView.lock())
            m_backupManager = canvas->designBackground().designBackupManager();
    }
    // After an undo or redo the manager calls didApplyBackupItem, which brings the controls up to
    // date. shared_from_this gives a base type, so it is cast down to this class first and only
    // then to the delegate interface.
    if (m_backupManager)
        m_backupManager->notifyDelegate = std::static_pointer_cast<LMBackupManagerNotifyDelegate>(
            std::static_pointer_cast<LMImageEditVC>(shared_from_this()));

    m_btnDelete->setHidden(editMode != LM_ImageEdit_Mode::_STICKER);
    m_btnReplace->setHidden(editMode != LM_ImageEdit_Mode::_DESIGN_BG && editMode != LM_ImageEdit_Mode::_HOTSPOT
        && editMode != LM_ImageEdit_Mode::_COLLAGE_MASK);
    m_viewRotation->setHidden(editMode == LM_ImageEdit_Mode::_PHOTO);
    setupStylePanel();

    if (!m_isBasicShapeObject) {
        setupAdjustPanel();
        setupEffectPanel();
        setupTouchupPanel();
    }
    // Comes last because showing FILTERS leads to selectEffectCategory, which needs the catalogue
    // that setupEffectPanel has loaded.
    text_panels::showFirstTool(*m_toolPickerView, firstToolIndex(m_tools, m_isBasicShapeObject));
}

void LMImageEditVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    if (auto main = m_editMainVC.lock()) {
        main->viewTopBar()->setHidden(true);
        // The manager is set before the undo and redo menu is refreshed, so the menu reflects this
        // panel's records and not those of the previous screen.
        main->setActiveBackupManager(m_backupManager);
        main->refreshUndoRedoMenu();
        main->setActiveEdit(editMode, editObject);
        main->updateObjectEditButtons();
    }
    refreshEffectTitle();
    if (auto canvas = m_editorView.lock()) {
        if (canvas->touchupContainerView())
            canvas->touchupContainerView()->setHidden(true);
        if (canvas->btnCompare())
            canvas->btnCompare()->setHidden(true);
        // A sticker whose handles already show is left as it is; otherwise it becomes the canvas's
        // active object before its handles appear.
        if (auto sticker = m_stickerObjectView.lock(); sticker && !sticker->isShowingEditingHandles()) {
            canvas->objects().setActiveObjectView(sticker);
            sticker->showEditingHandles(false);
        }
    }
    // The logged name differs from kClassName, so replacing it with the class name would count the
    // panel as another screen.
    shell::logScreenView("LMImageFilterVC");
}

Tool LMImageEditVC::selectedTool() const
{
    size_t index = m_toolPickerView ? m_toolPickerView->selectedItem() : 0;
    // The picker's index can lie past the end of m_tools, and then no tool counts as selected.
    return index < m_tools.size() ? m_tools[index] : Tool::_NONE;
}

void LMImageEditVC::showTool(Tool tool)
{
    // Everything is hidden first so that at most one tool view shows. A new tool's view must join
    // this list, or it would stay visible under the next tool picked.
    for (auto* view : { m_viewTransform.get(), m_viewAdvanced.get(), m_viewFilter.get(), m_viewFillTool.get(),
             m_viewStyle.get(), m_viewLayerControls.get(), m_viewBackgroundEraser.get(), m_viewNudgeContainer.get(),
             m_viewDuplicateContainer.get(), m_viewCrop.get(), m_viewTouchupTool.get() })
        view->setHidden(true);
    switch (tool) {
    case Tool::_NONE:
        return;
    case Tool::_TRANSFORM:
        m_viewTransform->setHidden(false);
        return;
    case Tool::_ADVANCED:
        m_viewAdvanced->setHidden(false);
        return;
    case Tool::_FILTERS:
        // FILTERS, TEXTURES and LIGHT FX share m_viewFilter, which selectEffectCategory unhides.
        // The number is the category's place in the catalogue's "items", so these three cases
        // depend on the catalogue's order.
        selectEffectCategory(0);
        return;
    case Tool::_TEXTURES:
        selectEffectCategory(1);
        return;
    case Tool::_LIGHT_FX:
        selectEffectCategory(2);
        return;
    case Tool::_TOUCHUP:
        m_viewTouchupTool->setHidden(false);
        return;
    case Tool::_FILL:
        m_viewFillTool->setHidden(false);
        return;
    case Tool::_STYLE:
        m_viewStyle->setHidden(false);
        return;
    case Tool::_LAYER:
        m_viewLayerControls->setHidden(false);
        return;
    case Tool::_BACKGROUND_ERASER:
        m_viewBackgroundEraser->setHidden(false);
        // Cut out opens the method chooser, whose Auto waits for the subject model.
        shell::prepareCutoutLifting();
        return;
    case Tool::_NUDGE:
        m_viewNudgeContainer->setHidden(false);
        return;
    case Tool::_DUPLICATE:
        m_viewDuplicateContainer->setHidden(false);
        return;
    case Tool::_CROP:
        m_viewCrop->setHidden(false);
        return;
    }
}

void LMImageEditVC::updateToolsForHotspotImage()
{
    auto* slot = dynamic_cast<LMHotspotView*>(editObject.get());
    if (!slot)
        return;
    // The list's size tells which kind is up: 1 for a GIF, 8 for a still picture. Replacing a GIF
    // with a still picture therefore restores the 8 tools and selects FILTERS at 2, while
    // replacing like with like keeps the list and the selected tool.
    if (slot->isGIFMode() && m_tools.size() >= 3) {
        m_tools = { Tool::_TRANSFORM };
        m_toolPickerView->reloadData();
        m_toolPickerView->selectItem(0, false, true, false);
    } else if (!slot->isGIFMode() && m_tools.size() <= 1) {
        m_tools = defaultTools();
        m_toolPickerView->reloadData();
        m_toolPickerView->selectItem(indexOf(m_tools, Tool::_FILTERS).value_or(0), false, true, false);
    }
}

Ref<gfx::Image> LMImageEditVC::currentImage() const
{
    if (isObjectMode()) {
        auto view = m_editingEffectView.lock();
        return view ? view->image() : nullptr;
    }
    if (editMode == LM_ImageEdit_Mode::_NONE)
        return nullptr;
    auto canvas = m_editorView.lock();
    return canvas ? canvas->inputs().image : nullptr;
}

void LMImageEditVC::onApply()
{
    // Taken first: hiding the handles may close this panel through the canvas's deselection.
    auto* navigation = navigationController();
    auto canvas = m_editorView.lock();
    switch (editMode) {
    case LM_ImageEdit_Mode::_PHOTO:
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (canvas)
            canvas->setMainEditingActive(false, false);
        break;
    case LM_ImageEdit_Mode::_STICKER:
    case LM_ImageEdit_Mode::_HOTSPOT:
        if (editObject)
            editObject->hideEditingHandles(true);
        break;
    case LM_ImageEdit_Mode::_COLLAGE_MASK:
        if (canvas) {
            // The mask is forgotten last: setActive is reached through it, and it is still the
            // collage's selected mask when the notification is posted.
            if (auto* collage = dynamic_cast<CollageView*>(canvas->collage().collageView().get());
                collage && collage->selectedMaskView()) {
                collage->selectedMaskView()->setActive(false);
                base::NotificationCenter::defaultCenter().post(shell::changeSelectedMaskInCollageNotification);
                collage->forgetSelectedMaskView();
            }
        }
        break;
    case LM_ImageEdit_Mode::_NONE:
        break;
    }
    if (!navigation)
        return;
    // Hiding the handles may already have closed the panel. Without this test the pop would then
    // take away the screen beneath it.
    if (navigation->topViewController() == this)
        navigation->popViewController(false);
}

void LMImageEditVC::onDelete()
{
    switch (editMode) {
    case LM_ImageEdit_Mode::_STICKER:
        // The local copy keeps the object alive through the call, even if editObject is cleared
        // meanwhile.
        if (auto object = editObject) {
            object->deleteFromCanvas();
        }
        break;
    case LM_ImageEdit_Mode::_HOTSPOT:
    case LM_ImageEdit_Mode::_COLLAGE_MASK:
        if (auto view = m_editingEffectView.lock())
            view->deleteImage();
        break;
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (auto canvas = m_editorView.lock()) {
            canvas->designBackground().removeBackgroundImage(true);
            canvas->designBackground().openCanvasTool();
        }
        break;
    default:
        break;
    }
    markEdited();
}

// Nothing is replaced here: the slot's or cell's delegate, or the design background, is asked to
// start picking a picture. For a slot, the tools follow later through
// didReplaceImageForHotspotNotification.
void LMImageEditVC::onReplace()
{
    switch (editMode) {
    case LM_ImageEdit_Mode::_COLLAGE_MASK:
        if (auto* cell = dynamic_cast<MaskView*>(editObject.get())) {
            if (auto delegate = cell->maskViewDelegate.lock())
                delegate->maskViewDidSelectAddPhoto(*cell);
        }
        return;
    case LM_ImageEdit_Mode::_HOTSPOT:
        if (auto* slot = dynamic_cast<LMHotspotView*>(editObject.get())) {
            if (auto delegate = slot->hotspotDelegate().lock())
                delegate->hotspotViewDidSelectAddPhoto(*slot);
        }
        return;
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (auto canvas = m_editorView.lock())
            canvas->designBackground().pickBackgroundImage();
        return;
    default:
        return;
    }
}

void LMImageEditVC::didApplyBackupItem(LMBackupManager&, LMBackupItem& item)
{
    refreshAfterUndoRedo(item);
}
