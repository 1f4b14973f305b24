#pragma once

// Header only: the support library does not link the project stores, the tests that include this do.

#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"

namespace testing_support {

// The signed-in account the project stores are told of: an id, or none.
class FixedAccount final : public LMAccountProvider {
public:
    explicit FixedAccount(std::optional<std::string> id)
        : m_id(std::move(id))
    {
    }
    std::optional<std::string> accountID() const override { return m_id; }

private:
    std::optional<std::string> m_id;
};

// The project folder database, the recents and the project folders of the current home, each made afresh at
// first use, in place of those made before, while the registrations live.
[[nodiscard]] inline base::HookRegistrations installFreshProjectStores()
{
    base::HookRegistrations stores;
    stores.add(LMProjectFolderManager::installFreshForTesting());
    stores.add(LMRecentManager::installFreshForTesting());
    stores.add(LMProjectManager::installFreshForTesting());
    return stores;
}

// The project store of the current home, made afresh and set up in the tests' app group, while the
// registration lives.
[[nodiscard]] inline auto installProjectsInTestGroup()
{
    auto store = LMProjectManager::installFreshForTesting();
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    return store;
}

// Every project store afresh, the projects set up in the tests' app group.
[[nodiscard]] inline base::HookRegistrations installFreshProjectStoresInTestGroup()
{
    auto stores = installFreshProjectStores();
    LMProjectManager::shared().appGroupID = "group.com.vantor.tests";
    LMProjectManager::shared().setup();
    return stores;
}

} // namespace testing_support
