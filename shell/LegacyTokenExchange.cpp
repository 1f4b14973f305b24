/*
 * Hands a legacy token to the installed sender, or reports failure itself when there is none. Both
 * overloads end in the one that takes a Configuration, so the check for a sender stands in one
 * place.
 */
#include "shell/LegacyTokenExchange.h"

#include "platform/base/Log.h"

namespace shell {

namespace {

    LegacyTokenExchange::Sender& installedSender()
    {
        // Built at first use, so an install that runs during static initialisation still finds it
        // constructed.
        static LegacyTokenExchange::Sender s_sender;
        return s_sender;
    }

} // namespace

LegacyTokenExchange::Sender::Registration LegacyTokenExchange::installSender(Sender::Function sender)
{
    return installedSender().install(std::move(sender));
}

bool LegacyTokenExchange::hasSenderForTesting()
{
    return static_cast<bool>(installedSender());
}

void LegacyTokenExchange::exchangeLegacyToken(const std::string& legacyToken, std::function<void(bool)> completion)
{
    exchangeLegacyToken(legacyToken, std::move(completion), Configuration {});
}

void LegacyTokenExchange::exchangeLegacyToken(
    const std::string& legacyToken, std::function<void(bool)> completion, Configuration configuration)
{
    auto& sender = installedSender();
    if (!sender) {
        base::log("The legacy token exchange is not available");
        // Calling an empty std::function throws, so a caller that passed no completion is skipped.
        if (completion)
            completion(false);
        return;
    }
    sender(legacyToken, std::move(completion), configuration);
}

} // namespace shell
