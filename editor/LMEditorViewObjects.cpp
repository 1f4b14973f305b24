/*
 * Puts stored objects onto the canvas and answers what the object views report about selection,
 * editing and deletion. Placing keeps two orders in step, the stacking of the subviews and the
 * list in m_objects, also when the records arrive in several shares. The callbacks keep one active
 * object, open the tool panel that suits it through the host and close the object menu when
 * editing starts or the handles go. Changes made by the user mark the canvas as edited.
 */
#include "editor/LMEditorView.h"

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "shell/NotificationNames.h"

// Places the records from begin up to, but not including, end and returns how many became objects.
// Records that are empty, have no string type or have a type the registry does not know are
// skipped, so the count can be lower than the range.
size_t LMEditorView::placeObjects(const ObjectRecords& records)
{
    using Placing = ObjectRecords::Placing;
    auto& registry = LMDocumentRegistry::shared();
    LMCanvasObjects::HeldListChanges listedTogether(*m_objects);
    // A share goes right above the share before it, on top when that share's last object is gone.
    Ref<ui::View> below = records.placing == Placing::nextShare ? m_lastSharedObject.lock() : nullptr;
    Ref<ui::View> last = below;
    std::vector<Ref<ui::View>> read;
    size_t placed = 0;
    for (size_t index = records.begin; index < records.end; ++index) {
        const auto& child = records.children[index];
        if (!child.is_object() || child.empty())
            continue;
        const auto* type = base::member(child, "type");
        if (!type || !type->is_string())
            continue;
        const auto* kind = registry.objectKind(type->get<std::string>());
        if (!kind)
            continue;
        auto object = kind->make(*this);
        if (!object)
            continue;
        kind->read(*object, *this, records.projectId, child, records.isLocal, records.scale);
        auto center = object->center();
        center.x += records.offset.x;
        center.y += records.offset.y;
        object->setCenter(center);
        // Above the object placed before; on top while that is the topmost view, the common case, without a search.
        const auto& stacked = m_imgView->subviews();
        if (!last || (!stacked.empty() && stacked.back() == last))
            m_imgView->addSubview(object);
        else
            m_imgView->insertSubviewAbove(object, *last);
        // Objects that go above an earlier share belong in the middle of the list, so they are
        // collected and inserted together after the loop. The others can be appended right away.
        if (below)
            read.push_back(object);
        else
            m_objects->addToArrayObjects(object);
        last = object;
        ++placed;
    }
    if (below)
        m_objects->insertIntoArrayObjects(read, *below);
    if (records.placing != Placing::onTop) {
        // With 10 records in shares of 4, the share that ends at 10 drops the mark, as nothing
        // follows it. A middle share that places nothing keeps the earlier mark, while an empty
        // first share clears whatever an older run left.
        if (records.end >= records.children.size())
            m_lastSharedObject.reset();
        else if (placed > 0 || records.placing == Placing::firstShare)
            m_lastSharedObject = last;
    }
    return placed;
}

void LMEditorView::openImageEditTool(LM_ImageEdit_Mode mode, LMObjectView* object)
{
    resetObjectEditState();
    if (auto* screen = host())
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, mode, object });
}

void LMEditorView::objectViewDidDelete(LMObjectView& object)
{
    // The reference is taken before the object leaves the list, so it is still alive when the
    // backup item is made from it.
    Ref<LMObjectView> deleted = std::static_pointer_cast<LMObjectView>(object.shared_from_this());
    m_objects->removeFromArrayObjects(object);
    mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::delete_object, deleted, deleted));
    resetObjectEditState();
    markCanvasEdited(*this);
}

void LMEditorView::objectViewDidShowEditingHandles(LMObjectView& object)
{
    // Deselecting comes before the new object is made active, because hiding another object's
    // handles sets the active object to null. The collage takes no touches until the handles are
    // hidden again.
    deselectAll(&object);
    m_objects->setActiveObjectView(std::static_pointer_cast<LMObjectView>(object.shared_from_this()));
    if (m_collage->collageView())
        m_collage->collageView()->setUserInteractionEnabled(false);
    auto* screen = host();
    // A locked object is offered only the unlock panel; returning here keeps its editing tools
    // closed and a text from being brought to the front.
    if (object.isLocked()) {
        if (screen)
            screen->pushToolPanel({ LMToolPanelRequest::Kind::ObjectUnlock, LM_ImageEdit_Mode::_NONE, &object });
        return;
    }
    switch (object.objectViewType()) {
    case LMObjectViewType::text:
        if (screen)
            screen->pushToolPanel({ LMToolPanelRequest::Kind::TextEdit, LM_ImageEdit_Mode::_NONE, &object });
        imgView()->bringSubviewToFront(object);
        break;
    case LMObjectViewType::image:
        openImageEditTool(LM_ImageEdit_Mode::_STICKER, &object);
        break;
    case LMObjectViewType::gif:
        if (screen)
            screen->pushToolPanel({ LMToolPanelRequest::Kind::GifObjectEdit, LM_ImageEdit_Mode::_NONE, &object });
        break;
    default:
        break;
    }
}

void LMEditorView::objectViewDidHideEditingHandles(LMObjectView&)
{
    m_objects->setActiveObjectView(nullptr);
    if (m_collage->collageView())
        m_collage->collageView()->setUserInteractionEnabled(true);
    m_objectMenu->dismiss();
    resetObjectEditState();
}

void LMEditorView::objectViewDidBeginEditing(LMObjectView&)
{
    m_objectMenu->dismiss();
    markCanvasEdited(*this);
}

void LMEditorView::objectViewDidEndEditing(LMObjectView&)
{
    // The guides go, and the manager forgets the views of this move.
    auto& guides = AlignmentIndicatorManager::shared();
    guides.removeLines();
    guides.currentView = ui::View::create();
    guides.parentView = ui::View::create();
    guides.otherViews.clear();
}

void LMEditorView::objectViewUpdateAlignmentLines(LMObjectView& object, bool isRotation)
{
    updateAlignmentLines(object, isRotation);
}

bool LMEditorView::objectViewShouldShowPopoverMenu(LMObjectView& object)
{
    return m_objectMenu->showObjectMenu(object);
}

// Without a host there is no setting to ask, and rotation does not snap.
bool LMEditorView::objectViewShouldSnapRotation(LMObjectView&)
{
    auto* screen = host();
    return screen && screen->isRotationHintsOn();
}

void LMEditorView::objectViewShouldShowLoadingIndicator(LMObjectView&)
{
    showLoadingIndicator();
}

void LMEditorView::objectViewShouldHideLoadingIndicator(LMObjectView&)
{
    hideLoadingIndicator();
}

void LMEditorView::hotspotViewDidChangeActiveState(LMObjectView& slot, bool isActive)
{
    if (!isActive) {
        m_objects->setActiveObjectView(nullptr);
        resetObjectEditState();
        return;
    }
    // The same order as for objects with handles: the others are deselected first, then the slot
    // becomes active and its tool opens.
    deselectAll(&slot);
    m_objects->setActiveObjectView(std::static_pointer_cast<LMObjectView>(slot.shared_from_this()));
    openImageEditTool(LM_ImageEdit_Mode::_HOTSPOT, &slot);
}

void LMEditorView::hotspotViewDidReplaceImage(LMObjectView&)
{
    markCanvasEdited(*this);
    base::NotificationCenter::defaultCenter().post(shell::didReplaceImageForHotspotNotification);
}
