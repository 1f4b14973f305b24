#pragma once

#include <functional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/cloud/Forward.h"
#include "platform/net/Forward.h"

namespace shell {

// Trades the token of an older sign-in for a bearer token of the web API. The request itself belongs to
// the web API client, which installs itself here at launch (the shell cannot reach it: the client is built
// on the shell), so one piece of code speaks to that endpoint. While no sender is installed the exchange is
// off and completes with false at once. Completions run on the main queue. Main thread.
class LegacyTokenExchange {
public:
    struct Configuration {
        // Null members mean the shared instances.
        cloud::RemoteConfig* remoteConfig { nullptr };
        cloud::Credentials* credentials { nullptr };
        net::Session* session { nullptr };
    };

    using Sender
        = base::Hook<void(const std::string& legacyToken, std::function<void(bool)> completion, const Configuration&)>;

    // The exchange sends through the sender while the registration lives.
    static Sender::Registration installSender(Sender::Function);
    static bool hasSenderForTesting();

    static void exchangeLegacyToken(const std::string& legacyToken, std::function<void(bool)> completion);
    static void exchangeLegacyToken(
        const std::string& legacyToken, std::function<void(bool)> completion, Configuration);
};

} // namespace shell
