#include "cutout/screens/LMAIBaseVC.h"

#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"

void LMAIBaseVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

void LMAIBaseVC::viewWillAppear(bool)
{
    if (!m_screenName.empty())
        shell::logScreenView(m_screenName);
}
