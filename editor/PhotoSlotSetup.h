#pragma once

#include "editor/AddPhotoButton.h"
#include "platform/base/Ref.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"

// What the photo slots (collage cells, template hot spots) share when they are set up. Main thread.

// A recogniser action that calls `handler` on the slot while it lives; a slot gone meanwhile is left alone.
template<typename Slot>
std::function<void(ui::GestureRecognizer&)> slotAction(Slot& slot, void (Slot::*handler)(ui::GestureRecognizer&))
{
    auto weak = base::weakSelf(&slot);
    return [weak, handler](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            ((*self).*handler)(recognizer);
    };
}

// The slot's add-photo button in its content view (returned, calling clickAddPhotoButton), its photo view, and
// the gestures that move the photo: a one-finger pan, a pinch and a rotation with the slot as their delegate, and
// a long press.
template<typename Slot> Ref<ui::Button> setUpPhotoSlot(Slot& slot)
{
    auto weak = base::weakSelf(&slot);
    auto button = makeAddPhotoButton(slot.contentView().get(), [weak] {
        if (auto self = weak.lock())
            self->clickAddPhotoButton();
    });
    slot.setupImageView(slot.contentView().get());

    auto pan = ui::PanGestureRecognizer::create(slotAction(slot, &Slot::panDetected));
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    slot.addGestureRecognizer(pan);
    auto pinch = ui::PinchGestureRecognizer::create(slotAction(slot, &Slot::pinchDetected));
    pinch->setDelegate(&slot);
    slot.addGestureRecognizer(pinch);
    auto rotation = ui::RotationGestureRecognizer::create(slotAction(slot, &Slot::rotationDetected));
    rotation->setDelegate(&slot);
    slot.addGestureRecognizer(rotation);
    slot.addGestureRecognizer(ui::LongPressGestureRecognizer::create(slotAction(slot, &Slot::longPressDetected)));
    return button;
}
