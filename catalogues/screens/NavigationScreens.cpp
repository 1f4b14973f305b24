#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerNavigationScreens()
{
    return {};
}
