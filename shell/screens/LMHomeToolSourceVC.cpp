#include "shell/screens/LMHomeToolSourceVC.h"

#include "platform/ui/screens/Storyboard.h"

namespace shell::screens {

Ref<LMHomeToolSourceVC> LMHomeToolSourceVC::instantiate()
{
    auto storyboard = ui::Storyboard::named("EditSource");
    return storyboard ? storyboard->instantiate<LMHomeToolSourceVC>("LMHomeToolSourceVC") : nullptr;
}

void LMHomeToolSourceVC::viewDidLoad()
{
    LMHomeBaseVC::viewDidLoad();
}

} // namespace shell::screens
