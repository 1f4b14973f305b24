#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerCollageScreens()
{
    return {};
}
