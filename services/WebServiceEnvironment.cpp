/*
 * Resolves what the web service clients depend on: a member set in the current environment wins,
 * and a null one falls back to the process's shared instance. For hosts, usesBundledService makes
 * the central decision, whether the content service inside the app answers for a blank entry.
 * configuredHost, configString and reachesService all follow it, so address, key and reachability
 * agree with each other. The free functions at the end check addresses and escape text for use in
 * them.
 */
#include "services/WebServiceEnvironment.h"

#include <algorithm>
#include <cctype>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/net/Reachability.h"
#include "platform/net/Session.h"
#include "platform/net/WebUrl.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "services/BundledContentService.h"
#include "shell/AccessTokenKeys.h"
#include "shell/AppData.h"

namespace services {

namespace {

    // Never destroyed: a registration may outlive static destruction.
    base::Installed<std::shared_ptr<const WebServiceEnvironment>, std::mutex>& installed()
    {
        static auto* environments = new base::Installed<std::shared_ptr<const WebServiceEnvironment>, std::mutex>;
        return *environments;
    }

    bool isLoopbackHost(const std::string& host)
    {
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
    }

    constexpr char kHexDigits[] = "0123456789ABCDEF";

    // ASCII only, whatever the process's locale says about other bytes.
    bool isAsciiAlphanumeric(unsigned char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }

    // Writes two upper-case hex digits, high half first: a space (0x20) becomes %20 and the byte
    // 0xC3 becomes %C3.
    void appendEscaped(std::string& out, unsigned char byte)
    {
        out += '%';
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 15];
    }

    // The services the content service inside the app stands in for, and the key each sends.
    constexpr std::string_view kBundledHostKeys[] = { config::kApiBaseUrl, config::kGiphyApiHost, config::kTenorApiHost,
        config::kBingSearchEndpoint, config::kUnsplashApiHost };
    // A pair added here needs its host key in kBundledHostKeys too; otherwise usesBundledService
    // answers false for it and configString never returns the placeholder. kApiBaseUrl has no
    // credential, so it has no pair.
    constexpr std::pair<std::string_view, std::string_view> kBundledCredentials[] = {
        { config::kGiphyApiHost, config::kGiphyApiKey },
        { config::kTenorApiHost, config::kTenorApiKey },
        { config::kBingSearchEndpoint, config::kBingSearchApiKey },
        { config::kUnsplashApiHost, config::kUnsplashClientId },
    };
    constexpr std::string_view kBundledCredential = "bundled";

} // namespace

const WebServiceEnvironment& WebServiceEnvironment::current()
{
    // Built on first use with all its pointers null, so each accessor called on it reaches the
    // shared instance.
    static const WebServiceEnvironment processEnvironment;
    // The registration keeps the environment alive; the copy only bridges the lookup.
    auto environment = installed().value();
    // The caller gets a reference to the installed object itself and must not keep it beyond the
    // life of the registration.
    return environment ? *environment : processEnvironment;
}

WebServiceEnvironment::Registration WebServiceEnvironment::install(WebServiceEnvironment environment)
{
    return installed().install(std::make_shared<const WebServiceEnvironment>(std::move(environment)));
}

cloud::RemoteConfig& WebServiceEnvironment::config() const
{
    // The pointer is not owned, and neither are those in the accessors below: whoever installs an
    // environment must keep these objects alive for as long as it can be read.
    return remoteConfig ? *remoteConfig : cloud::RemoteConfig::shared();
}

cloud::Credentials& WebServiceEnvironment::tokens() const
{
    return credentials ? *credentials : cloud::Credentials::shared();
}

net::Session& WebServiceEnvironment::httpSession() const
{
    return session ? *session : net::Session::shared();
}

shell::AppData& WebServiceEnvironment::app() const
{
    return appData ? *appData : shell::AppData::shared();
}

std::filesystem::path WebServiceEnvironment::documents() const
{
    return documentsFolder.empty() ? base::Paths::documents() : documentsFolder;
}

std::string WebServiceEnvironment::configString(std::string_view key) const
{
    auto value = config().stringValue(key);
    // A configured value wins over the placeholder. With giphy_api_key and giphy_api_host both
    // empty, the first pair matches and "bundled" is returned; with the host configured, the empty
    // key is returned as it is.
    if (value.empty()) {
        for (const auto& [hostKey, credentialKey] : kBundledCredentials) {
            if (key == credentialKey && usesBundledService(hostKey))
                return std::string(kBundledCredential);
        }
    }
    return value;
}

std::optional<std::string> WebServiceEnvironment::configuredHost(std::string_view key) const
{
    // Decided before the configured text is examined, so a blank host leads to the content service
    // instead of failing the address check. That service is installed before its address is handed
    // out.
    if (usesBundledService(key)) {
        BundledContentService::installShared();
        return std::string(kBundledServiceUrl);
    }
    auto host = config().stringValue(key);
    // A host ending in "//" loses both slashes. One made of slashes alone ends up empty and gives
    // nullopt, which happens for keys outside kBundledHostKeys or with BundledContent::Never.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    if (host.empty() || !isAcceptableServiceUrl(host))
        return std::nullopt;
    return host;
}

bool WebServiceEnvironment::usesBundledService(std::string_view hostKey) const
{
    // A key outside the list, such as storage_endpoint, is not bundled even when its entry is
    // empty.
    if (bundledContent == BundledContent::Never
        || std::find(std::begin(kBundledHostKeys), std::end(kBundledHostKeys), hostKey) == std::end(kBundledHostKeys))
        return false;
    auto host = config().stringValue(hostKey);
    // all_of is true for an empty range, so a missing entry counts as unconfigured, just as "/" or
    // " / " does. The cast matters because std::isspace is undefined for negative char values.
    return std::all_of(
        host.begin(), host.end(), [](char c) { return c == '/' || std::isspace(static_cast<unsigned char>(c)); });
}

bool WebServiceEnvironment::reachesService(std::string_view hostKey) const
{
    // The bundled check comes first, so such a service counts as reachable without the network
    // state being read.
    return usesBundledService(hostKey) || isConnectedToNetwork();
}

std::optional<std::string> WebServiceEnvironment::accessToken() const
{
    auto token = tokens().token(shell::kAccessTokenKey);
    if (!token || token->empty())
        return std::nullopt;
    return token;
}

std::optional<std::string> WebServiceEnvironment::legacyAccessToken() const
{
    auto token = tokens().token(shell::kLegacyAccessTokenKey);
    if (!token || token->empty())
        return std::nullopt;
    return token;
}

bool WebServiceEnvironment::isConnectedToNetwork() const
{
    return (reachability ? *reachability : net::Reachability::shared()).isConnectedToNetwork();
}

void WebServiceEnvironment::presentOfflineAlert() const
{
    // An installed presenter is called at once, on the caller's thread and with a null first
    // argument; the checks for an alert already showing apply only to the path below.
    if (presentAlert) {
        presentAlert(nullptr, offlineAlert());
        return;
    }
    // The clients are asked from anywhere, often while a screen is being presented (its first load): the alert
    // goes on whatever the user sees once that presentation has begun.
    base::DispatchQueue::main().async([] {
        // The block captures nothing, so it may run after this environment has gone.
        auto* window = ui::Application::shared().keyWindow();
        auto* top = window ? window->topViewController() : nullptr;
        // Several requests of one screen fail together offline: an alert already up or waiting has told the user.
        if (!top || window->isShowingAlert() || window->pendingAlertCount() > 0
            || dynamic_cast<ui::AlertController*>(top))
            return;
        shell::presentAlertController(top, offlineAlert());
    });
}

shell::AlertRequest offlineAlert()
{
    shell::AlertRequest alert;
    alert.title = "Error";
    alert.message = "Oops you appear to be offline, this feature requires an internet connection";
    alert.actions.push_back({ "OK", shell::AlertRequest::Action::Style::Cancel, nullptr });
    return alert;
}

bool isAcceptableServiceUrl(std::string_view url)
{
    std::string text(url);
    if (!net::validateWebUrl(text).hasValue())
        return false;
    auto parsed = base::Url::parse(text);
    // Scheme and host must both be present before either is dereferenced below.
    if (!parsed || !parsed->scheme() || !parsed->host())
        return false;
    if (*parsed->scheme() == "https")
        return true;
    return *parsed->scheme() == "http" && isLoopbackHost(*parsed->host());
}

std::string encodeUrlPart(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, and the unsigned type keeps bytes above 127 positive for the shift in
    // appendEscaped. "a/b c" becomes "a%2Fb%20c". A percent sign is escaped as well, so "%20"
    // turns into "%2520": call this once, on raw text.
    for (unsigned char c : text) {
        if (isAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '*')
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

std::string escapeIllegalUrlCharacters(std::string_view text)
{
    // Because "%" is allowed, a second pass changes nothing: "a b" becomes "a%20b" and stays so.
    // Separators in user text keep their meaning here, so variable parts must go through
    // encodeUrlPart first.
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isAsciiAlphanumeric(c) || kAllowed.find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
            appendEscaped(out, c);
    }
    return out;
}

} // namespace services
