#include "shell/screens/MNHomeVC.h"

#include "shell/AnalyticsEvents.h"

namespace shell::screens {

void MNHomeVC::viewWillAppear(bool animated)
{
    LMHomeBaseVC::viewWillAppear(animated);
    logScreenView("MNHomeVC");
}

} // namespace shell::screens
