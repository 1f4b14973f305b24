#include "catalogues/screens/CatalogueScreenGroups.h"

base::HookRegistrations registerStickerScreens()
{
    return {};
}
