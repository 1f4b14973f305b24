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

bool LMCatalogueNavigationVC::handleKeyCommand(const ui::KeyEvent& event)
{
    // The screen shown takes its keys first (the editing screen's undo).
    if (ui::NavigationController::handleKeyCommand(event))
        return true;
    if (event.key != ui::Key::Escape || event.modifiers != ui::KeyModifiers {} || !isBackGestureEnabled()
        || viewControllers().size() < 2)
        return false;
    popViewController(true);
    return true;
}

bool LMCatalogueNavigationVC::accessibilityPerformEscape()
{
    if (showsEditingScreen())
        return false;
    return ui::NavigationController::accessibilityPerformEscape();
}
