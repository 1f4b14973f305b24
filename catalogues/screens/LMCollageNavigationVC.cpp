#include "catalogues/screens/LMCollageNavigationVC.h"

#include "platform/ui/screens/Storyboard.h"

Ref<LMCollageNavigationVC> LMCollageNavigationVC::make(const char* rootClassName)
{
    Ref<ui::ViewController> root;
    if (auto storyboard = ui::Storyboard::named(kStoryboardName))
        root = storyboard->instantiateViewController(rootClassName);
    auto navigation = base::makeRef<LMCollageNavigationVC>(std::move(root));
    // Its screens draw their own header bars with back buttons.
    navigation->setNavigationBarHidden(true);
    return navigation;
}
