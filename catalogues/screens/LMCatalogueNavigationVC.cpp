/*
 * Keeps the back gesture in step with the navigation stack by acting as its own delegate: the
 * state is worked out when the view loads and again after a screen is shown, and Escape follows
 * it.
 */
#include "catalogues/screens/LMCatalogueNavigationVC.h"

#include "editor/LMEditorHost.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/window/TextInput.h"

LMCatalogueNavigationVC::LMCatalogueNavigationVC(Ref<ui::ViewController> root)
    : ui::NavigationController(std::move(root))
{
}

void LMCatalogueNavigationVC::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // Its own delegate: it lives exactly as long as itself.
    setDelegate(this);
    updateBackGesture();
}

void LMCatalogueNavigationVC::navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool)
{
    updateBackGesture();
}

bool LMCatalogueNavigationVC::showsEditingScreen() const
{
    // Editing screens are recognised by their LMEditorHost base, so a screen without it counts as
    // an ordinary one that can be popped.
    return dynamic_cast<const LMEditorHost*>(topViewController()) != nullptr;
}

void LMCatalogueNavigationVC::updateBackGesture()
{
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2 && !showsEditingScreen());
}

bool LMCatalogueNavigationVC::isBackGestureEnabled()
{
    auto* gesture = interactivePopGestureRecognizer();
    return gesture && gesture->isEnabled();
}

bool LMCatalogueNavigationVC::accessibilityPerformEscape()
{
    // The order matters: the view gets Escape first, then comes a pop, and dismissal is the last
    // resort.
    if (escapeInView())
        return true;
    if (isBackGestureEnabled() && viewControllers().size() >= 2) {
        popViewController(true);
        return true;
    }
    return !showsEditingScreen() && dismissOnEscape();
}
