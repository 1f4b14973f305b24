#include "catalogues/screens/LMCollageNavigationVC.h"

#include "platform/ui/screens/Storyboard.h"

Ref<LMCollageNavigationVC> LMCollageNavigationVC::make()
{
    Ref<ui::ViewController> root;
    if (auto storyboard = ui::Storyboard::named(kStoryboardName))
        root = storyboard->instantiateViewController(kRootClassName);
    auto navigation = base::makeRef<LMCollageNavigationVC>(std::move(root));
    // Its screens draw their own header bars with back buttons.
    navigation->setNavigationBarHidden(true);
    return navigation;
}
