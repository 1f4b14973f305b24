#pragma once

#include "platform/ui/screens/NavigationController.h"

// What the catalogue navigation controllers share: the back gesture (a drag from the left edge, or Escape)
// is on exactly while there is a screen to go back to, also where the screens draw their own back buttons.
// Main thread.
class LMCatalogueNavigationVC : public ui::NavigationController, public ui::NavigationControllerDelegate {
public:
    LMCatalogueNavigationVC() = default;
    explicit LMCatalogueNavigationVC(Ref<ui::ViewController> root);

    void viewDidLoad() override;
    // Escape pops like the edge drag, and only when the drag is on, once the screen shown has not used it; an
    // editing screen is left only through its own Back, so Escape never dismisses the stack from under it.
    bool accessibilityPerformEscape() override;
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool animated) override;

    bool isBackGestureEnabled();

private:
    // An editing screen is left only through its own Back (or the window's close), which stores its canvas:
    // neither the edge drag nor Escape pops it or dismisses the stack from under it.
    bool showsEditingScreen() const;
    void updateBackGesture();
};
