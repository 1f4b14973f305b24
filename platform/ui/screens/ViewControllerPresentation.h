#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

class View;
class Window;

// How a presented screen is shown, kept on the presented screen while the presentation lasts.
struct ViewController::Presentation {
    ModalPresentationStyle style { ModalPresentationStyle::FullScreen };
    ModalTransitionStyle transition { ModalTransitionStyle::CoverVertical };
    // Full screen and current context take the presenter's view off screen; it goes back here.
    bool removesPresenterView { false };
    WeakRef<View> presenterSuperview;
    size_t presenterIndex { 0 };
    // Catches taps outside a popover.
    Ref<View> dimmingView;
    // A popover's edge, arrow and shadow, under its content.
    Ref<View> chromeView;
    WeakRef<Window> window;
};

} // namespace ui
