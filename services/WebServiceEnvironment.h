#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Hook.h"
#include "platform/cloud/Forward.h"
#include "platform/net/Forward.h"
#include "shell/AlertRequest.h"

namespace shell {
class AppData;
}

namespace services {

// Remote-configuration keys of the web services: hosts, keys and bucket names. None is compiled in; an
// empty value switches that feature off.
namespace config {
    inline constexpr std::string_view kApiBaseUrl = "api_base_url";
    inline constexpr std::string_view kGiphyApiKey = "giphy_api_key";
    inline constexpr std::string_view kGiphyApiHost = "giphy_api_host";
    // The GIF service's upload host (scheme and host, no path).
    inline constexpr std::string_view kGiphyUploadUrl = "giphy_upload_url";
    inline constexpr std::string_view kTenorApiKey = "tenor_api_key";
    inline constexpr std::string_view kTenorApiHost = "tenor_api_host";
    inline constexpr std::string_view kBingSearchApiKey = "bing_search_api_key";
    inline constexpr std::string_view kBingSearchEndpoint = "bing_search_endpoint";
    inline constexpr std::string_view kUnsplashClientId = "unsplash_client_id";
    inline constexpr std::string_view kUnsplashApiHost = "unsplash_api_host";
    inline constexpr std::string_view kStorageEndpoint = "storage_endpoint";
    inline constexpr std::string_view kImagesBucket = "images_bucket";
    inline constexpr std::string_view kThumbnailsBucket = "thumbnails_bucket";
}

// What the web service clients read and call outside themselves: configuration, tokens, the HTTP session,
// reachability, the alert presenter and the app state that holds the fetched lists. Null members mean the
// process's shared instances; tests install their own. Installed on the main thread; the uploads read it on
// theirs.
struct WebServiceEnvironment {
    cloud::RemoteConfig* remoteConfig { nullptr };
    cloud::Credentials* credentials { nullptr };
    net::Session* session { nullptr };
    net::Reachability* reachability { nullptr };
    shell::AppData* appData { nullptr };
    // Null: the toolkit's alert on the top screen of the key window (none without one).
    shell::AlertPresenter presentAlert;
    // Empty: the documents folder of $VANTOR_HOME.
    std::filesystem::path documentsFolder;
    // What answers for a service whose address is not configured: the content service inside the app (the
    // catalogue, search, GIF and stock services; see BundledContentService), or nothing.
    enum class BundledContent {
        WhenUnconfigured,
        Never,
    };
    BundledContent bundledContent { BundledContent::WhenUnconfigured };
    // Request and resource time-outs of every request.
    double timeoutSeconds { 30 };
    // The largest answer of a JSON or text endpoint, counted as it arrives and after decompression: a larger
    // one fails (ErrorCode::TooLarge) before any of it is parsed. Pictures have limits of their own.
    std::size_t maximumAnswerBytes { 4 * 1024 * 1024 };

    using Registration = base::Installed<std::shared_ptr<const WebServiceEnvironment>, std::mutex>::Registration;

    // The newest installed environment; without one, the process's shared instances.
    static const WebServiceEnvironment& current();
    // The environment in force while the registration lives; for tests.
    [[nodiscard]] static Registration install(WebServiceEnvironment);

    cloud::RemoteConfig& config() const;
    cloud::Credentials& tokens() const;
    net::Session& httpSession() const;
    shell::AppData& app() const;
    std::filesystem::path documents() const;

    // The configuration's text for the key, "" when missing. The key of a service that the content service
    // inside the app stands in for reads as a placeholder, which that service ignores.
    std::string configString(std::string_view key) const;
    // A configured host or endpoint without trailing slashes: https, or http on a loopback address only;
    // nullopt when not acceptable. An empty one is the content service inside the app for the services it
    // stands in for (unless bundledContent is Never), nullopt for the others.
    std::optional<std::string> configuredHost(std::string_view key) const;
    // True when the host key's service is the content service inside the app.
    bool usesBundledService(std::string_view hostKey) const;
    // True when the host key's service can answer now: it is inside the app, or the network is up.
    bool reachesService(std::string_view hostKey) const;
    // "userNewAccessToken" and "userAccessToken"; nullopt when missing or empty.
    std::optional<std::string> accessToken() const;
    std::optional<std::string> legacyAccessToken() const;
    bool isConnectedToNetwork() const;
    void presentOfflineAlert() const;
};

// The offline alert: "Error" / "Oops you appear ..." / "OK".
shell::AlertRequest offlineAlert();

// Web addresses the clients may send to: https with a host, or http to a loopback address.
bool isAcceptableServiceUrl(std::string_view url);

// Percent-encodes one variable part of an address (a path segment or a query value): everything but the
// unreserved characters and "*" is escaped, so user text can add no segment or parameter.
std::string encodeUrlPart(std::string_view text);
// Escapes only what may not stand anywhere in an address (blanks, controls, non-ASCII, quotes, braces...),
// leaving "%", "/", "?", "&" and "#" as they are: addresses whose variable parts are already encoded pass
// unchanged.
std::string escapeIllegalUrlCharacters(std::string_view text);

} // namespace services
