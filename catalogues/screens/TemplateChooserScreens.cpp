#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerTemplateChooserScreens()
{
    return {};
}
