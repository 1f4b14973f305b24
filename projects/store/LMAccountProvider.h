#pragma once

#include <memory>
#include <optional>
#include <string>

// Who is signed in, as far as the project stores need to know (AppData.me's accountID). The app shell
// installs its provider at launch; until then nobody is signed in. Any thread.
class LMAccountProvider {
public:
    virtual ~LMAccountProvider() = default;
    // The signed-in user's account id at the web service; nullopt without a user record or without an id.
    virtual std::optional<std::string> accountID() const = 0;

    // Null uninstalls.
    static void install(std::shared_ptr<LMAccountProvider>);
    static std::optional<std::string> currentAccountID();
};
