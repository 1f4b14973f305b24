/*
 * Obtains access tokens from the sign-in service and puts them in the credential store. A legacy
 * token is exchanged and its replacement stored in one step, whereas the Apple sign-in hands the
 * raw answer to its handler and storeAuthResponse does the storing as a separate call. Both ways
 * end at the same key, kAccessTokenKey, so the latest successful store wins. The shell layer
 * reaches the exchange through an installed sender, which can swap parts of the environment for
 * that one call.
 */
#include "services/LMAPIHelper.h"

#include "platform/base/Log.h"
#include "platform/cloud/Credentials.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AccessTokenKeys.h"
#include "shell/LegacyTokenExchange.h"

namespace services {

void LMAPIHelper::exchangeLegacyToken(
    const std::optional<std::string>& legacyToken, std::function<void(bool)> completion)
{
    exchangeLegacyToken(WebServiceEnvironment::current(), legacyToken, std::move(completion));
}

void LMAPIHelper::exchangeLegacyToken(const WebServiceEnvironment& environment,
    const std::optional<std::string>& legacyToken, std::function<void(bool)> completion)
{
    // Copies the completion, because this wrapper is also captured by the answer callback and may
    // run after the function has returned.
    auto finish = [completion](bool success) {
        if (completion)
            completion(success);
    };
    // A missing or empty token ends with false and no request.
    if (!legacyToken || legacyToken->empty()) {
        finish(false);
        return;
    }
    // The callback keeps the address of the token store, not the environment: the installed sender
    // passes a local environment that may be gone when the answer arrives. The store itself must
    // outlive the request.
    auto* credentials = &environment.tokens();
    requestJSON(environment, apiURL(environment, "/apiv2/auth/legacytoken"), "POST",
        base::Json { { "legacyToken", *legacyToken } }, false, LMParameterEncoding::JSON,
        [credentials, finish](bool, const base::Json& value) {
            // The request's own success flag is ignored; only a text "access_token" in an object
            // answer counts.
            auto* token = value.is_object() ? base::member(value, "access_token") : nullptr;
            if (!token || !token->is_string()) {
                finish(false);
                return;
            }
            auto stored = credentials->setToken(shell::kAccessTokenKey, token->get_ref<const std::string&>());
            if (!stored.hasValue()) {
                base::log("Could not store the access token: ", stored.error().message);
                finish(false);
                return;
            }
            finish(true);
        });
}

shell::LegacyTokenExchange::Sender::Registration LMAPIHelper::installLegacyTokenSender()
{
    return shell::LegacyTokenExchange::installSender(
        [](const std::string& legacyToken, std::function<void(bool)> completion,
            const shell::LegacyTokenExchange::Configuration& configuration) {
            // A copy, so the overrides below affect this exchange and leave the current
            // environment as it is. A null override keeps the current value.
            auto environment = WebServiceEnvironment::current();
            if (configuration.remoteConfig)
                environment.remoteConfig = configuration.remoteConfig;
            if (configuration.credentials)
                environment.credentials = configuration.credentials;
            if (configuration.session)
                environment.session = configuration.session;
            exchangeLegacyToken(environment, legacyToken, std::move(completion));
        });
}

void LMAPIHelper::signInWithApple(const std::optional<std::string>& appleToken, const std::optional<std::string>& name,
    const std::optional<std::string>& email, LMAuthResponseHandler handler)
{
    // Copies the handler for the later answer and lets callers pass a null one.
    auto handle
        = [handler](const base::Json& answer, std::optional<std::string> title, std::optional<std::string> message) {
              if (handler)
                  handler(answer, std::move(title), std::move(message));
          };
    auto& environment = WebServiceEnvironment::current();
    if (!environment.isConnectedToNetwork()) {
        // The offline alert says it all; the screen only ends its wait.
        environment.presentOfflineAlert();
        handle(base::Json("Error"), std::nullopt, std::nullopt);
        return;
    }
    if (!appleToken) {
        // The answer here is a plain text, which storeAuthResponse rejects because it accepts only
        // a non-empty array.
        handle(base::Json("Error"), "Failure", "Try again later!");
        return;
    }
    // Absent name and email go out as empty texts. The title and message accompany the answer even
    // after a success, so the handler must judge by the answer itself.
    requestJSON(apiURL("/apiv2/auth/apple"), "POST",
        base::Json { { "appleToken", *appleToken }, { "name", name.value_or("") }, { "email", email.value_or("") } },
        false, LMParameterEncoding::JSON,
        [handle](bool, const base::Json& value) { handle(value, "Failure", "Try again later!"); });
}

// Expects the token in the first element, as in [{"access_token": "abc"}]. An object at the top
// level, an empty array or an empty token gives false and leaves the store untouched; true means
// the write succeeded.
bool LMAPIHelper::storeAuthResponse(const base::Json& answer)
{
    if (!answer.is_array() || answer.empty() || !answer[0].is_object())
        return false;
    auto* token = base::member(answer[0], "access_token");
    if (!token || !token->is_string() || token->get_ref<const std::string&>().empty())
        return false;
    return WebServiceEnvironment::current()
        .tokens()
        .setToken(shell::kAccessTokenKey, token->get_ref<const std::string&>())
        .hasValue();
}

} // namespace services
