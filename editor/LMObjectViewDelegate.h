#pragma once

#include "editor/Forward.h"

// What a canvas object tells its delegate (the canvas) about itself. Every operation is optional: the
// defaults stand for "not implemented", and a question left unanswered counts as false.
class LMObjectViewDelegate {
public:
    virtual ~LMObjectViewDelegate() = default;

    // The delete handle removed the object from its parent.
    virtual void objectViewDidDelete(LMObjectView&) { }
    virtual void objectViewDidFlip(LMObjectView&) { }
    // The handles were shown with selection, or the lock changed while they are shown.
    virtual void objectViewDidShowEditingHandles(LMObjectView&) { }
    // The handles were hidden with deselection.
    virtual void objectViewDidHideEditingHandles(LMObjectView&) { }
    // A move, pinch, rotation or handle drag began, or the lock changed.
    virtual void objectViewDidBeginEditing(LMObjectView&) { }
    virtual void objectViewDidChangeEditing(LMObjectView&) { }
    virtual void objectViewDidEndEditing(LMObjectView&) { }
    // Each step of a move; the canvas may move the object again to snap it to a guide.
    virtual void objectViewUpdateAlignmentLines(LMObjectView&, bool isRotation) { (void)isRotation; }
    // True when a menu is now shown.
    virtual bool objectViewShouldShowPopoverMenu(LMObjectView&) { return false; }
    // True to hold rotations at 45-degree steps.
    virtual bool objectViewShouldSnapRotation(LMObjectView&) { return false; }
    virtual void objectViewShouldShowLoadingIndicator(LMObjectView&) { }
    virtual void objectViewShouldHideLoadingIndicator(LMObjectView&) { }
};
