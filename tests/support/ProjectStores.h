#pragma once

// Header only: the support library does not link the project stores, the tests that include this do.

#include "platform/base/Hook.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"

namespace testing_support {

// The project folder database, the recents and the project folders of the current home, each made afresh at
// first use, in place of those made before, while the registrations live.
[[nodiscard]] inline base::HookRegistrations installFreshProjectStores()
{
    base::HookRegistrations stores;
    stores.add(LMProjectFolderManager::installFresh());
    stores.add(LMRecentManager::installFresh());
    stores.add(LMProjectManager::installFresh());
    return stores;
}

} // namespace testing_support
