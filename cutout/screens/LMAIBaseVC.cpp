/*
 * Leaves an AI screen through its navigation stack, doing nothing without one.
 */
#include "cutout/screens/LMAIBaseVC.h"

#include "platform/ui/screens/NavigationController.h"

void LMAIBaseVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}
