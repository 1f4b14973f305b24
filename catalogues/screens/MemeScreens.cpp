#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerMemeScreens()
{
    return {};
}
