#include "editor/LMEditorView.h"

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "shell/NotificationNames.h"

void LMEditorView::openImageEditTool(LM_ImageEdit_Mode mode, LMObjectView* object)
{
    resetObjectEditState();
    if (auto* screen = host())
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, mode, object });
}

void LMEditorView::objectViewDidDelete(LMObjectView& object)
{
    Ref<LMObjectView> deleted = std::static_pointer_cast<LMObjectView>(object.shared_from_this());
    m_objects->removeFromArrayObjects(object);
    mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::delete_object, deleted, deleted));
    resetObjectEditState();
    markCanvasEdited(*this);
}

void LMEditorView::objectViewDidShowEditingHandles(LMObjectView& object)
{
    deselectAll(&object);
    m_objects->setActiveObjectView(std::static_pointer_cast<LMObjectView>(object.shared_from_this()));
    if (m_collage->collageView())
        m_collage->collageView()->setUserInteractionEnabled(false);
    auto* screen = host();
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
    deselectAll(&slot);
    m_objects->setActiveObjectView(std::static_pointer_cast<LMObjectView>(slot.shared_from_this()));
    openImageEditTool(LM_ImageEdit_Mode::_HOTSPOT, &slot);
}

void LMEditorView::hotspotViewDidReplaceImage(LMObjectView&)
{
    markCanvasEdited(*this);
    base::NotificationCenter::defaultCenter().post(shell::didReplaceImageForHotspotNotification);
}
