#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Json.h"
#include "platform/base/Timer.h"
#include "platform/cloud/RemoteConfigValue.h"
#include "platform/net/Forward.h"

namespace cloud {

// The status of fetch-and-activate, numbered as the app compares it.
enum class RemoteConfigFetchStatus {
    SuccessFetchedFromRemote = 0,
    SuccessUsingPreFetchedData = 1,
    Error = 2,
};

struct RemoteConfigUpdate {
    std::set<std::string> updatedKeys;
};

// Stands in for the remote-configuration client. Every service key and base URL of the app is read from
// here, none is compiled in. Values come from two JSON objects: the bundle's defaults
// (remote-config-defaults.json, with empty service keys) and this device's activated values
// ($VANTOR_HOME/remote-config.json), which win. When "remote_config_url" names a web address, a fetch
// downloads a JSON object of values from it, and activation merges them into remote-config.json; without
// one, a fetch re-reads remote-config.json. While update listeners exist, the file is looked at every few
// seconds (on the main loop's clock), and a change is announced to them as an update with the changed
// keys; activate() then applies it. Main thread; completions run on the main queue.
class RemoteConfig {
public:
    using FetchCompletion = std::function<void(RemoteConfigFetchStatus, std::optional<base::Error>)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<base::Error>)>;
    using UpdateListener = std::function<void(std::optional<RemoteConfigUpdate>, std::optional<base::Error>)>;
    using ListenerId = std::uint64_t;

    struct Configuration {
        std::filesystem::path defaultsFile;
        std::filesystem::path valuesFile;
        // Null: net::Session::shared().
        net::Session* session { nullptr };
        double updateCheckIntervalSeconds { 5 };
        // The longest a fetch may take, from the request to the last byte of the answer.
        double fetchTimeoutSeconds { 30 };
    };

    explicit RemoteConfig(Configuration);
    // Bundle defaults and $VANTOR_HOME/remote-config.json as they are at first use.
    static RemoteConfig& shared();

    RemoteConfigValue configValue(std::string_view key) const;
    // What a missing key reads as: "".
    std::string stringValue(std::string_view key) const { return configValue(key).stringValue(); }

    void fetch(FetchCompletion);
    void activate(ActivateCompletion = nullptr);
    void fetchAndActivate(FetchCompletion);

    ListenerId addOnConfigUpdateListener(UpdateListener);
    void removeListener(ListenerId);
    // Looks at remote-config.json now instead of at the next interval.
    void checkForUpdates();

    static constexpr std::string_view kFetchUrlKey = "remote_config_url";

private:
    void finishFetch(base::Expected<base::Json> fetched, bool fromRemote, FetchCompletion);
    void notifyListeners(std::optional<RemoteConfigUpdate>, std::optional<base::Error>);

    Configuration m_configuration;
    base::Json m_defaults;
    base::Json m_active;
    std::optional<base::Json> m_pending;
    bool m_pendingFromRemote { false };
    // The values file as last read by checkForUpdates, so one change is announced once.
    std::optional<std::string> m_lastSeenFile;

    std::vector<std::pair<ListenerId, UpdateListener>> m_listeners;
    ListenerId m_nextListenerId { 1 };
    base::Timer m_updateTimer;
    // Completions that arrive after the object is gone find this expired and do nothing.
    std::shared_ptr<int> m_aliveToken { std::make_shared<int>(0) };
};

} // namespace cloud
