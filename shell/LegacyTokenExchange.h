#pragma once

#include <functional>
#include <string>

#include "platform/cloud/Forward.h"
#include "platform/net/Forward.h"

namespace shell {

// Trades the token of an older sign-in for a bearer token of the web API: POST
// "<api_base_url>/apiv2/auth/legacytoken" with {"legacyToken": token}. A 2xx answer whose JSON object
// carries an "access_token" text stores that text as the bearer token (in the credentials store) and
// completes with true; every other outcome completes with false. Without a configured "api_base_url" the
// exchange is off and completes with false at once, as an empty token does. Completions run on the main
// queue. Tokens never reach the console. Main thread.
class LegacyTokenExchange {
public:
    struct Configuration {
        // Null members mean the shared instances.
        cloud::RemoteConfig* remoteConfig { nullptr };
        cloud::Credentials* credentials { nullptr };
        net::Session* session { nullptr };
    };

    static constexpr const char* kPath = "/apiv2/auth/legacytoken";
    static constexpr const char* kApiBaseUrlKey = "api_base_url";
    static constexpr double kTimeoutSeconds = 30;

    static void exchangeLegacyToken(const std::string& legacyToken, std::function<void(bool)> completion);
    static void exchangeLegacyToken(
        const std::string& legacyToken, std::function<void(bool)> completion, Configuration);
};

} // namespace shell
