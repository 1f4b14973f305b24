#include "catalogues/screens/LMCatalogueNavigationVC.h"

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

void LMCatalogueNavigationVC::updateBackGesture()
{
    if (auto* gesture = interactivePopGestureRecognizer())
        gesture->setEnabled(viewControllers().size() >= 2);
}

bool LMCatalogueNavigationVC::isBackGestureEnabled()
{
    auto* gesture = interactivePopGestureRecognizer();
    return gesture && gesture->isEnabled();
}

bool LMCatalogueNavigationVC::handleKeyCommand(const ui::KeyEvent& event)
{
    if (event.key != ui::Key::Escape || event.modifiers != ui::KeyModifiers {} || !isBackGestureEnabled()
        || viewControllers().size() < 2)
        return false;
    popViewController(true);
    return true;
}
