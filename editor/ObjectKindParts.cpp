/*
 * Keeps an object's mirror flags and its view's transform in step when it flips, and carries both
 * over, with the other shared state, when it is duplicated.
 */
#include "editor/ObjectKindParts.h"

#include <numbers>

#include "editor/LMObjectView.h"
#include "editor/LMObjectViewDelegate.h"

void mirrorObjectView(LMObjectView& object, ui::View* mirrored, bool horizontal)
{
    if (!mirrored)
        return;
    // Scaling by -1 on one axis undoes itself, so a second flip the same way restores the
    // transform just as it toggles the flag back.
    mirrored->setTransform(mirrored->transform().scaled(horizontal ? -1 : 1, horizontal ? 1 : -1));
    if (horizontal)
        object.setFlipHorizontal(!object.isFlipHorizontal());
    else
        object.setFlipVertical(!object.isFlipVertical());
    if (auto target = object.delegate().lock())
        target->objectViewDidFlip(object);
}

void turnQuarter(ui::View* turned, int direction)
{
    if (turned)
        turned->setTransform(turned->transform().rotated(direction * std::numbers::pi / 2));
}

void copyObjectState(const LMObjectView& source, LMObjectView& copy)
{
    copy.setDelegate(source.delegate());
    copy.setFlipHorizontal(source.isFlipHorizontal());
    copy.setFlipVertical(source.isFlipVertical());
    copy.setLocked(source.isLocked());
    copy.setPermLocked(source.isPermLocked());
    // Derived from the permanent lock, not read from the source's own interaction setting; an
    // ordinary lock leaves touches on.
    copy.setUserInteractionEnabled(!source.isPermLocked());
    copy.setEnableMoveRestriction(source.enableMoveRestriction());
}

void copyContentLook(const LMObjectView& source, LMObjectView& copy)
{
    if (!copy.contentView())
        return;
    // A source without a content view gives the copy full opacity and leaves its transform alone.
    copy.contentView()->setAlpha(source.contentView() ? source.contentView()->alpha() : 1.0);
    if (source.contentView())
        copy.contentView()->setTransform(source.contentView()->transform());
}
