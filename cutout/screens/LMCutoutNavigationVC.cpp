#include "cutout/screens/LMCutoutNavigationVC.h"

#include "cutout/screens/LMCutoutBaseVC.h"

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
    updateEdgeSwipe(topViewController());
}

void LMCutoutNavigationVC::navigationControllerDidShow(ui::NavigationController&, ui::ViewController& shown, bool)
{
    updateEdgeSwipe(&shown);
}

void LMCutoutNavigationVC::updateEdgeSwipe(const ui::ViewController* top)
{
    auto* cutoutScreen = dynamic_cast<const LMCutoutBaseVC*>(top);
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2 && (!cutoutScreen || cutoutScreen->allowsEdgeSwipeBack()));
}
