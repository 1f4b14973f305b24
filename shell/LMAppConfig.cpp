/*
 * Looks up service keys with a bundled fallback, and keeps the remote configuration fetched and
 * activated. fetchRemoteConfig starts one fetch and then registers a listener for later updates;
 * the callbacks of both capture what they need instead of this object. serviceKey stores nothing,
 * so each call sees whatever values are active at that moment.
 */
#include "shell/LMAppConfig.h"

#include <sstream>

#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/RemoteConfig.h"
#include "shell/NotificationNames.h"

namespace shell {

LMAppConfig& LMAppConfig::shared()
{
    static LMAppConfig instance(cloud::RemoteConfig::shared());
    return instance;
}

LMAppConfig::LMAppConfig(
    cloud::RemoteConfig& remoteConfig, Ref<base::UserDefaults> userDefaults, std::filesystem::path bundleDefaultsFile)
    : m_remoteConfig(remoteConfig)
    , m_userDefaults(userDefaults ? std::move(userDefaults) : base::UserDefaults::standard())
    , m_bundleDefaultsFile(bundleDefaultsFile.empty()
              ? base::Bundle::main().resourcePath() / "remote-config-defaults.json"
              : std::move(bundleDefaultsFile))
{
}

std::string LMAppConfig::serviceKey(std::string_view key) const
{
    auto value = m_remoteConfig.stringValue(key);
    if (!value.empty())
        return value;
    // Read again on each call that gets this far. A file that is missing or does not parse gives
    // an empty key, not an error.
    auto defaults = base::readJsonFile(m_bundleDefaultsFile);
    if (!defaults.hasValue())
        return {};
    return base::stringOr(defaults.value(), key);
}

void LMAppConfig::fetchRemoteConfig(std::function<void()> didHandleFetch)
{
    // The callback holds its own reference, so the defaults stay alive until the answer arrives.
    auto userDefaults = m_userDefaults;
    m_remoteConfig.fetchAndActivate([userDefaults, didHandleFetch = std::move(didHandleFetch)](
                                        cloud::RemoteConfigFetchStatus status, std::optional<base::Error>) {
        // Any other status leaves the flag unset, so a later fetch can still count as the first.
        bool isFirstRemoteFetch = !userDefaults->boolValue(kFetchedRemoteConfigKey)
            && status == cloud::RemoteConfigFetchStatus::SuccessFetchedFromRemote;
        if (isFirstRemoteFetch) {
            // Stored before the post, so an observer that reads the flag already finds it set.
            userDefaults->set(kFetchedRemoteConfigKey, true);
            (void)userDefaults->synchronize();
            base::NotificationCenter::defaultCenter().post(didFetchInitialRemoteConfigNotification);
        }
        // Runs whatever the status, so a caller waiting on it continues after a failed fetch too.
        if (didHandleFetch)
            didHandleFetch();
    });

    // A plain pointer: the configuration object must outlive the listener. Each call of this
    // method adds another listener.
    auto* remoteConfig = &m_remoteConfig;
    m_remoteConfig.addOnConfigUpdateListener(
        [remoteConfig](std::optional<cloud::RemoteConfigUpdate> update, std::optional<base::Error> error) {
            if (update && !error) {
                std::ostringstream keys;
                keys << "[";
                bool first = true;
                for (auto& key : update->updatedKeys) {
                    keys << (first ? "" : ", ") << '"' << key << '"';
                    first = false;
                }
                keys << "]";
                base::log("Updated keys: ", keys.str());
                // Until this runs, readers keep getting the previously active values. An update
                // that comes with an error is only logged.
                remoteConfig->activate();
                return;
            }
            base::log("Error listening for config updates: ", error ? error->toString() : std::string());
        });
}

} // namespace shell
