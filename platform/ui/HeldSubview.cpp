/*
 * Swaps the subview held in a caller's field, detaching the old view before attaching the new one;
 * a null view just empties the field.
 */
#include "platform/ui/HeldSubview.h"

#include "platform/ui/View.h"

namespace ui {

namespace {

    void release(Ref<View>& held, Ref<View> view)
    {
        if (held)
            held->removeFromSuperview();
        held = std::move(view);
    }

} // namespace

void replaceHeldSubview(View& parent, Ref<View>& held, Ref<View> view)
{
    release(held, std::move(view));
    if (held)
        parent.addSubview(held);
}

void replaceHeldBackdrop(View& parent, Ref<View>& held, Ref<View> view, size_t index)
{
    release(held, std::move(view));
    if (held) {
        held->setFrame(parent.bounds());
        // The index applies to the subviews left after the old backdrop was removed.
        parent.insertSubview(held, index);
    }
}

} // namespace ui
