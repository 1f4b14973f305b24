#include "projects/store/LMAccountProvider.h"

#include <mutex>

namespace {

std::mutex s_mutex;
std::shared_ptr<LMAccountProvider> s_provider;

} // namespace

void LMAccountProvider::install(std::shared_ptr<LMAccountProvider> provider)
{
    std::lock_guard lock(s_mutex);
    s_provider = std::move(provider);
}

std::optional<std::string> LMAccountProvider::currentAccountID()
{
    std::shared_ptr<LMAccountProvider> provider;
    {
        std::lock_guard lock(s_mutex);
        provider = s_provider;
    }
    return provider ? provider->accountID() : std::nullopt;
}
