#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Hook.h"

// Who is signed in, as far as the project stores need to know (AppData.me's accountID). The app shell
// installs its provider at launch; until then nobody is signed in. Any thread reads it; installs are made on
// the main thread.
class LMAccountProvider {
public:
    using Registration = base::Installed<std::shared_ptr<LMAccountProvider>, std::mutex>::Registration;

    virtual ~LMAccountProvider() = default;
    // The signed-in user's account id at the web service; nullopt without a user record or without an id.
    virtual std::optional<std::string> accountID() const = 0;

    // The provider asked while the registration lives; null: nobody is signed in meanwhile.
    [[nodiscard]] static Registration install(std::shared_ptr<LMAccountProvider>);
    static std::optional<std::string> currentAccountID();
};
