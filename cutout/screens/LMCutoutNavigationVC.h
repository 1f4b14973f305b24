#pragma once

#include "platform/ui/screens/NavigationController.h"

// The navigation of the cut-out flow: the edge swipe pops only when there is a screen to go back to and the top
// screen allows it. Main thread only.
class LMCutoutNavigationVC final : public ui::NavigationController, private ui::NavigationControllerDelegate {
public:
    explicit LMCutoutNavigationVC(Ref<ui::ViewController> root);

    void viewDidLoad() override;

private:
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController&, bool animated) override;
    // On when there is a screen to go back to and the top screen allows it.
    void updateEdgeSwipe(const ui::ViewController* top);
};
