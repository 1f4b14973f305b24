#pragma once

#include "projects/store/LMAccountProvider.h"

namespace shell {

class AppData;

// Tells the project stores who is signed in: the account id of AppData's stored user record. Main thread.
class AppDataAccountProvider final : public LMAccountProvider {
public:
    // `appData` must outlive the provider's installation (AppData::shared() lives for the run).
    explicit AppDataAccountProvider(const AppData& appData)
        : m_appData(appData)
    {
    }
    std::optional<std::string> accountID() const override;

private:
    const AppData& m_appData;
};

} // namespace shell
