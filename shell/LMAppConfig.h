#pragma once

#include <functional>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/cloud/Forward.h"

namespace base {
class UserDefaults;
}

namespace shell {

// The app's front for the remote-configuration service: fetches and activates the values once per launch,
// marks the first successful fetch on this device ("AppIsFetchedRemoteConfig", announced once with
// didFetchInitialRemoteConfigNotification) and activates live updates while the app runs. Readers take
// remoteConfig() and read their key at each use, so an activated change applies to the next request.
// shared() lives for the run. Main thread.
class LMAppConfig {
public:
    // The keys of the outside content services. An empty value switches the service's client to its
    // fallback: the GIF clients use the bundle's default key, the others send nothing.
    static constexpr std::string_view kGiphyApiKey = "giphy_api_key";
    static constexpr std::string_view kTenorApiKey = "tenor_api_key";
    static constexpr std::string_view kBingSearchApiKey = "bing_search_api_key";
    static constexpr std::string_view kUnsplashClientId = "unsplash_client_id";
    static constexpr std::string_view kCutoutProApiKey = "cutoutpro_api_key";
    static constexpr std::string_view kFetchedRemoteConfigKey = "AppIsFetchedRemoteConfig";

    static LMAppConfig& shared();
    // Null defaults mean the standard user defaults.
    explicit LMAppConfig(cloud::RemoteConfig&, Ref<base::UserDefaults> = nullptr);

    cloud::RemoteConfig& remoteConfig() const { return m_remoteConfig; }
    // Called once, by the launch routine. `didHandleFetch`, when given, runs after the fetch's answer has
    // been handled.
    void fetchRemoteConfig(std::function<void()> didHandleFetch = nullptr);

private:
    cloud::RemoteConfig& m_remoteConfig;
    Ref<base::UserDefaults> m_userDefaults;
};

} // namespace shell
