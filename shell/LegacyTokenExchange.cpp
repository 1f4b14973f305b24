#include "shell/LegacyTokenExchange.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Session.h"
#include "shell/AccessTokenKeys.h"

namespace shell {

void LegacyTokenExchange::exchangeLegacyToken(const std::string& legacyToken, std::function<void(bool)> completion)
{
    exchangeLegacyToken(legacyToken, std::move(completion), Configuration {});
}

void LegacyTokenExchange::exchangeLegacyToken(
    const std::string& legacyToken, std::function<void(bool)> completion, Configuration configuration)
{
    auto finish = [completion](bool success) {
        if (completion)
            completion(success);
    };
    if (legacyToken.empty()) {
        finish(false);
        return;
    }
    auto& remoteConfig = configuration.remoteConfig ? *configuration.remoteConfig : cloud::RemoteConfig::shared();
    auto baseUrl = remoteConfig.stringValue(kApiBaseUrlKey);
    if (baseUrl.empty()) {
        finish(false);
        return;
    }
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();

    auto request = net::Request::post(
        baseUrl + kPath, base::dumpCompact(base::Json { { "legacyToken", legacyToken } }), "application/json");
    request.timeoutSeconds = kTimeoutSeconds;
    auto* credentials = configuration.credentials ? configuration.credentials : &cloud::Credentials::shared();
    auto& session = configuration.session ? *configuration.session : net::Session::shared();
    session.send(std::move(request), [credentials, finish](base::Expected<net::Response> answer) {
        if (!answer.hasValue()) {
            base::log("LMAPI Request Failed: ", answer.error().toString());
            finish(false);
            return;
        }
        if (!answer.value().isSuccess()) {
            finish(false);
            return;
        }
        auto json = base::parseJson(answer.value().body);
        auto* token = json ? base::member(*json, "access_token") : nullptr;
        if (!token || !token->is_string()) {
            finish(false);
            return;
        }
        auto stored = credentials->setToken(kAccessTokenKey, token->get_ref<const std::string&>());
        if (!stored.hasValue()) {
            base::log("Could not store the access token: ", stored.error().toString());
            finish(false);
            return;
        }
        finish(true);
    });
}

} // namespace shell
