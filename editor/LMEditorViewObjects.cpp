#include "editor/LMEditorView.h"

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/collage/LMCanvasCollage.h"

namespace {

constexpr const char* kDidReplaceImageForHotspot = "LM_DidReplaceImageForHotspot";

bool isObjectView(const Ref<ui::View>& view)
{
    return dynamic_cast<const LMObjectView*>(view.get()) != nullptr;
}

} // namespace

void LMEditorView::duplicateObject()
{
    auto size = imgView->bounds().size;
    auto object = activeObjectView;
    if (!object)
        return;
    const auto* kind = LMDocumentRegistry::shared().kindOf(*object);
    if (!kind || !kind->makeCopy)
        return;
    auto copy = kind->makeCopy(*object);
    if (!copy)
        return;
    imgView->addSubview(copy);
    arrayObjects.push_back(copy);
    copy->setCenter({ size.width * 0.5, size.height * 0.5 });
    if (copy->objectViewType == LMObjectViewType::text)
        mLastAddedTextObject = copy;
    copy->showEditingHandles(true);
}

void LMEditorView::sendObjectToBack()
{
    auto object = activeObjectView;
    if (!object)
        return;
    for (const auto& view : std::vector<Ref<ui::View>>(imgView->subviews())) {
        if (!isObjectView(view))
            continue;
        if (view == object)
            return;
        object->removeFromSuperview();
        imgView->insertSubviewBelow(object, *view);
        return;
    }
}

// One place down among the objects. The photo view, the paint board and the frame layers stay below:
// an object sent under them would vanish behind the photo.
void LMEditorView::sendObjectBackwardOne()
{
    auto object = activeObjectView;
    if (!object)
        return;
    const auto subviews = imgView->subviews();
    auto found = std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(object));
    if (found == subviews.end())
        return;
    for (auto below = std::make_reverse_iterator(found); below != subviews.rend(); ++below) {
        if (!isObjectView(*below))
            continue;
        object->removeFromSuperview();
        imgView->insertSubviewBelow(object, **below);
        return;
    }
}

LMObjectView* LMEditorView::topmostObjectView() const
{
    const auto& subviews = imgView->subviews();
    for (auto view = subviews.rbegin(); view != subviews.rend(); ++view) {
        if (auto* object = dynamic_cast<LMObjectView*>(view->get()))
            return object;
    }
    return nullptr;
}

void LMEditorView::openImageEditTool(LM_ImageEdit_Mode mode, LMObjectView* object)
{
    resetObjectEditState();
    if (auto* screen = host())
        screen->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, mode, object });
}

void LMEditorView::objectViewDidDelete(LMObjectView& object)
{
    Ref<LMObjectView> deleted = std::static_pointer_cast<LMObjectView>(object.shared_from_this());
    std::erase_if(arrayObjects, [&](const Ref<ui::View>& view) { return view.get() == &object; });
    mMainBackupManager->addBackup(LMBackupItem::create(LMBackupType::delete_object, deleted, deleted));
    resetObjectEditState();
    m_document->setHasEdits(true);
}

void LMEditorView::objectViewDidShowEditingHandles(LMObjectView& object)
{
    deselectAll(&object);
    activeObjectView = std::static_pointer_cast<LMObjectView>(object.shared_from_this());
    if (m_collage->collageView())
        m_collage->collageView()->setUserInteractionEnabled(false);
    auto* screen = host();
    if (object.isLocked) {
        if (screen)
            screen->pushToolPanel({ LMToolPanelRequest::Kind::ObjectUnlock, LM_ImageEdit_Mode::_NONE, &object });
        return;
    }
    switch (object.objectViewType) {
    case LMObjectViewType::text:
        if (screen)
            screen->pushToolPanel({ LMToolPanelRequest::Kind::TextEdit, LM_ImageEdit_Mode::_NONE, &object });
        imgView->bringSubviewToFront(object);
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
    activeObjectView = nullptr;
    if (m_collage->collageView())
        m_collage->collageView()->setUserInteractionEnabled(true);
    m_objectMenu->dismiss();
    resetObjectEditState();
}

void LMEditorView::objectViewDidBeginEditing(LMObjectView&)
{
    m_objectMenu->dismiss();
    m_document->setHasEdits(true);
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
    if (mProgressCounter == 0)
        LMProgressHUD::show();
    mProgressCounter += 1;
}

void LMEditorView::objectViewShouldHideLoadingIndicator(LMObjectView&)
{
    mProgressCounter = std::max<std::int64_t>(0, mProgressCounter - 1);
    if (mProgressCounter == 0)
        LMProgressHUD::dismiss();
}

void LMEditorView::dismissProgressHUD()
{
    LMProgressHUD::dismiss();
}

void LMEditorView::hotspotViewDidChangeActiveState(LMObjectView& slot, bool isActive)
{
    if (!isActive) {
        activeObjectView = nullptr;
        resetObjectEditState();
        return;
    }
    deselectAll(&slot);
    activeObjectView = std::static_pointer_cast<LMObjectView>(slot.shared_from_this());
    openImageEditTool(LM_ImageEdit_Mode::_HOTSPOT, &slot);
}

void LMEditorView::hotspotViewDidReplaceImage(LMObjectView&)
{
    m_document->setHasEdits(true);
    base::NotificationCenter::defaultCenter().post(kDidReplaceImageForHotspot);
}
