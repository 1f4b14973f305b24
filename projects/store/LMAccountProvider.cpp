/*
 * Keeps the installed account provider behind a mutex and asks it for the signed-in user's account
 * id, with no provider and no id both giving nullopt.
 */
#include "projects/store/LMAccountProvider.h"

namespace {

// Never destroyed: the program's registration may outlive static destruction.
base::Installed<std::shared_ptr<LMAccountProvider>, std::mutex>& providers()
{
    static auto* installed = new base::Installed<std::shared_ptr<LMAccountProvider>, std::mutex>;
    return *installed;
}

} // namespace

LMAccountProvider::Registration LMAccountProvider::install(std::shared_ptr<LMAccountProvider> provider)
{
    return providers().install(std::move(provider));
}

std::optional<std::string> LMAccountProvider::currentAccountID()
{
    // This local shared_ptr keeps the provider alive through the call.
    auto provider = providers().value();
    return provider ? provider->accountID() : std::nullopt;
}
