#include "cutout/screens/LMCutoutNavigationVC.h"

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/ModalPresentationStyle.h"

LMCutoutNavigationVC::LMCutoutNavigationVC(Ref<ui::ViewController> root)
    : ui::NavigationController(std::move(root))
{
    setNavigationBarHidden(true);
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

void LMCutoutNavigationVC::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    setDelegate(this);
    // The swipe keeps its own delegate: here that is what holds it to the left edge, and without it any
    // sideways drag (a brush stroke) would start going back.
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2);
}

void LMCutoutNavigationVC::navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool)
{
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2);
}
