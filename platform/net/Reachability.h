#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Timer.h"

namespace net {

// Whether a network route exists, standing in for the platform's reachability and path monitor. The
// default probe looks for a default route on an interface other than loopback; VANTOR_NETWORK=offline or
// =online in the environment, or setForcedStatus(), overrides it (tests, and trying the offline paths of
// the app). Observers hear about changes: right away for forced changes, and at the next poll while
// monitoring. Lives on the main thread.
class Reachability {
public:
    using Probe = std::function<bool()>;
    using ObserverId = std::uint64_t;

    Reachability();
    explicit Reachability(Probe);
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    static Reachability& shared();

    bool isConnectedToNetwork() const;

    void setForcedStatus(std::optional<bool> connected);
    std::optional<bool> forcedStatus() const { return m_forced; }

    ObserverId addObserver(std::function<void(bool connected)>);
    void removeObserver(ObserverId);

    // Asks the probe every interval, on the main run loop's clock.
    void startMonitoring(double intervalSeconds = 2);
    void stopMonitoring();
    // Asks the probe now and tells the observers when the answer changed.
    void checkForChanges();

    // The default probe's rule, over the text of /proc/net/route and /proc/net/ipv6_route.
    static bool hasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes);
    static bool systemHasDefaultRoute();

private:
    void notifyIfChanged();

    Probe m_probe;
    std::optional<bool> m_forced;
    std::optional<bool> m_lastReported;
    std::vector<std::pair<ObserverId, std::function<void(bool)>>> m_observers;
    ObserverId m_nextObserverId { 1 };
    base::Timer m_monitor;
};

} // namespace net
