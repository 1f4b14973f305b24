#pragma once

#include <filesystem>
#include <functional>
#include <string>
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
    // The keys of the outside content services. The two GIF clients read theirs through serviceKey(); for
    // the others an empty value means the service is off and its client sends nothing.
    static constexpr std::string_view kGiphyApiKey = "giphy_api_key";
    static constexpr std::string_view kTenorApiKey = "tenor_api_key";
    static constexpr std::string_view kBingSearchApiKey = "bing_search_api_key";
    static constexpr std::string_view kUnsplashClientId = "unsplash_client_id";
    static constexpr std::string_view kCutoutProApiKey = "cutoutpro_api_key";
    static constexpr std::string_view kFetchedRemoteConfigKey = "AppIsFetchedRemoteConfig";

    static LMAppConfig& shared();
    // Null defaults mean the standard user defaults; an empty path the bundle's remote-config-defaults.json.
    explicit LMAppConfig(
        cloud::RemoteConfig&, Ref<base::UserDefaults> = nullptr, std::filesystem::path bundleDefaultsFile = {});

    cloud::RemoteConfig& remoteConfig() const { return m_remoteConfig; }
    // The key's value now; when that is empty, the app's own key for the service (the bundle's default
    // value), which keeps working when the service sends an empty key. Empty when neither has one.
    std::string serviceKey(std::string_view key) const;
    // Called once, by the launch routine. `didHandleFetch`, when given, runs after the fetch's answer has
    // been handled.
    void fetchRemoteConfig(std::function<void()> didHandleFetch = nullptr);

private:
    cloud::RemoteConfig& m_remoteConfig;
    Ref<base::UserDefaults> m_userDefaults;
    std::filesystem::path m_bundleDefaultsFile;
};

} // namespace shell
