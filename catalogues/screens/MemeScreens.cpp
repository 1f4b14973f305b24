#include "catalogues/screens/CatalogueScreenGroups.h"

#include "catalogues/screens/LMMemeStyleListVC.h"

base::HookRegistrations registerMemeScreens()
{
    LMMemeStyleListVC::registerScene();
    return {};
}
