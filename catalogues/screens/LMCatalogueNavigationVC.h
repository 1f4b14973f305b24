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
    // Escape pops like the edge drag, and only when the drag is on.
    bool handleKeyCommand(const ui::KeyEvent&) override;
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool animated) override;

    bool isBackGestureEnabled();

private:
    void updateBackGesture();
};
