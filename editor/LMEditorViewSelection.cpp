/*
 * Clears the selection, lines up moving objects, replays undo and redo steps, and routes picked
 * photos and cutouts. The object list, document values and design background live in separate
 * parts reached through m_objects, m_document and m_designBackground, while host() gives the
 * surrounding screen, which may be absent. Backup items enter through applyBackupItem and are sent
 * on by manager and type. A picked photo becomes the background or a new object depending on
 * addBackgroundMode.
 */
#include "editor/LMEditorView.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "editor/AlignmentIndicatorManager.h"
#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMObjectView.h"
#include "shell/AppData.h"
#include "shell/CutoutInputs.h"
#include "shell/NotificationNames.h"

void LMEditorView::resetObjectEditState()
{
    if (auto* screen = host())
        screen->resetObjectEditState();
}

void LMEditorView::deselectAll(const LMObjectView* except)
{
    // The loop runs over a copy, so the list may change while handles are being hidden. The object
    // in except keeps its handles, but the edit state, collage cell and popup are reset in either
    // case.
    for (const auto& view : std::vector<Ref<ui::View>>(m_objects->arrayObjects())) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (object && object != except)
            object->hideEditingHandles(true);
    }
    resetObjectEditState();
    setMainEditingActive(false, false);
    if (LMDocumentRegistry::shared().stageRecords().collage()->deselectCell(*this))
        base::NotificationCenter::defaultCenter().post(shell::changeSelectedMaskInCollageNotification);
    if (auto* screen = host())
        screen->hideInstructionPopup();
}

void LMEditorView::updateAlignmentLines(LMObjectView& object, bool isRotation)
{
    auto* screen = host();
    // Rotation needs both hint switches on; moving needs only the first.
    if (!screen || !screen->isAlignmentHintsOn() || (isRotation && !screen->isRotationHintsOn()))
        return;
    auto* superview = object.superview();
    if (!superview || m_objects->arrayObjects().empty())
        return;
    std::vector<Ref<ui::View>> views;
    Ref<ui::View> target;
    for (const auto& view : m_objects->arrayObjects()) {
        auto* other = dynamic_cast<LMObjectView*>(view.get());
        if (!other || other->isLocked() || !other->contentView())
            continue;
        // Objects are measured by their content view alone, as a bare view with the same frame in
        // the superview's coordinates. The manager works on these copies, not on the objects.
        auto frame = other->convertRectToView(other->contentView()->frame(), superview);
        auto plain = ui::View::create(frame);
        views.push_back(plain);
        if (other == &object)
            target = plain;
    }
    // There is no target when the moved object is itself locked or has no content view, and then
    // no lines are shown.
    if (!target)
        return;
    AlignmentIndicatorManager::shared().showIndicators(
        target, std::static_pointer_cast<ui::View>(superview->shared_from_this()), views);
    // The manager was given the copy, so a shift it makes to line it up reaches the real object
    // only here.
    object.setCenter(target->frame().center());
}

void LMEditorView::applyBackupItem(LMBackupManager& manager, LMBackupItem& item)
{
    // The manager that sent the item decides who handles it; items from a manager that is neither
    // of the two are dropped.
    if (const auto& design = designBackground().designBackupManager(); design && &manager == design.get()) {
        designBackground().applyDesignBackupItem(item);
        return;
    }
    if (&manager != mainBackupManager().get())
        return;
    if (item.type == LMBackupType::delete_background_image)
        applyBackgroundImageBackup(item);
    else if (item.type == LMBackupType::delete_object || item.type == LMBackupType::add_object)
        applyObjectBackup(item);
    else if (item.type == LMBackupType::meme_text) {
        // A meme text step carries its own function to run. The pointer form of any_cast gives
        // null instead of throwing when the value is something else.
        if (const auto* texts = std::any_cast<std::function<void()>>(&item.value()); texts && *texts)
            (*texts)();
    }
}

void LMEditorView::applyObjectBackup(LMBackupItem& item)
{
    const std::any& value = item.isUndo ? item.previous : item.after;
    auto* object = std::any_cast<Ref<LMObjectView>>(&value);
    if (!object || !*object)
        return;
    Ref<ui::View> view = *object;
    // Undoing a delete and redoing an add bring the object back; the other two take it away.
    bool bringsBack = item.isUndo == (item.type == LMBackupType::delete_object);
    if (bringsBack) {
        // Back at the place it had among the canvas's layers, not on top of everything.
        size_t index = imgView()->removedIndexOf(*view).value_or(imgView()->subviews().size());
        view->removeFromSuperview();
        // Layers may have gone since the removal, so the place is limited to the present count: a
        // remembered 5 with three layers left becomes 3, on top.
        imgView()->insertSubview(view, std::min(index, imgView()->subviews().size()));
        m_objects->addToArrayObjects(view);
    } else {
        if ((*object)->isShowingEditingHandles())
            (*object)->hideEditingHandles(true);
        view->removeFromSuperview();
        m_objects->removeFromArrayObjects(*view);
    }
}

void LMEditorView::applyBackgroundImageBackup(LMBackupItem& item)
{
    // Redoing repeats the removal and needs nothing from the record; undoing puts back the address
    // and then the image.
    if (!item.isUndo) {
        m_designBackground->removeBackgroundImage(false);
        return;
    }
    auto* saved = std::any_cast<LMBackgroundImageRecord>(&item.previous);
    if (!saved || !saved->image)
        return;
    m_document->setCanvasBackgroundImageUrl(saved->imageUrl.value_or(""));
    m_designBackground->setDesignBackgroundImage(saved->image, false);
}

void LMEditorView::backupBackgroundImage()
{
    if (!m_inputs.image)
        return;
    // The record takes the present image and address, so this must be called before they are
    // removed. Both sides of the item get the same record, though applyBackgroundImageBackup reads
    // only the undo side.
    LMBackgroundImageRecord record { m_inputs.image, m_document->canvasBackgroundImageUrl() };
    mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::delete_background_image, record, record));
}

void LMEditorView::showPhotoPicker(bool isEnableCropCutout)
{
    // Clearing the mode makes applyPickedPhoto add the photo as an object rather than replace the
    // background.
    designBackground().setAddBackgroundMode(false);
    if (auto* screen = host())
        screen->presentPhotoPicker(isEnableCropCutout);
}

void LMEditorView::openCutoutTool()
{
    // The photo picked here goes through the image wizard and the method chooser: the subject model their Auto
    // waits for begins loading now.
    shell::prepareCutoutLifting();
    if (shell::AppData::shared().isDisplayedCutoutIntro()) {
        showPhotoPicker(true);
        return;
    }
    designBackground().setAddBackgroundMode(false);
    if (auto* screen = host())
        screen->presentCutoutFlow();
}

void LMEditorView::didCreateCutoutImage(const Ref<gfx::Image>& cutout)
{
    if (cutout)
        m_objects->placeCutoutImage(cutout, false, true);
}

void LMEditorView::applyPickedPhoto(const Ref<gfx::Image>& picked, const std::optional<std::string>& url)
{
    if (designBackground().addBackgroundMode()) {
        // A missing address is stored as an empty one, so that of the former background does not
        // stay with the new picture.
        m_document->setCanvasBackgroundImageUrl(url.value_or(""));
        m_designBackground->setDesignBackgroundImage(picked, true);
    } else {
        m_objects->addPhotoObject(picked, url);
    }
    markCanvasEdited(*this);
}
