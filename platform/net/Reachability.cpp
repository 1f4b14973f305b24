/*
 * Decides whether the machine is connected and tells observers when that changes. A forced status,
 * first taken from the environment, wins over the probe, which by default looks for a default
 * route in the kernel's IPv4 and IPv6 tables. Forced changes, timer ticks and manual checks all
 * end in notifyIfChanged(), which compares the answer with the last one reported and calls the
 * observers only on a difference.
 */
#include "platform/net/Reachability.h"

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/base/FileSystem.h"

namespace net {

namespace {

    constexpr unsigned long kRouteUp = 0x0001;
    constexpr unsigned long kRouteReject = 0x0200;

    // Matches the exact lowercase words; with other text the probe decides, as if the variable
    // were unset.
    std::optional<bool> environmentOverride()
    {
        const char* value = std::getenv("VANTOR_NETWORK");
        if (!value)
            return std::nullopt;
        std::string_view text(value);
        if (text == "offline")
            return false;
        if (text == "online")
            return true;
        return std::nullopt;
    }

    bool hasDefaultIpv4Route(std::string_view table)
    {
        std::istringstream lines { std::string(table) };
        std::string line;
        std::getline(lines, line); // column titles
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string interface, destination, gateway, flags;
            // Lines with fewer than four columns are skipped.
            if (!(fields >> interface >> destination >> gateway >> flags))
                continue;
            // The flags column is hexadecimal. For "eth0 00000000 0101A8C0 0003" the flags are 3:
            // the up bit is set and the reject bit is not, so the route counts.
            unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
            if (interface != "lo" && destination == "00000000" && (flagBits & kRouteUp) && !(flagBits & kRouteReject))
                return true;
        }
        return false;
    }

    // Unlike the IPv4 table, this one has no title line, and the interface is the last of ten
    // columns.
    bool hasDefaultIpv6Route(std::string_view table)
    {
        std::istringstream lines { std::string(table) };
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string destination, prefixLength, source, sourceLength, nextHop, metric, references, uses, flags,
                interface;
            if (!(fields >> destination >> prefixLength >> source >> sourceLength >> nextHop >> metric >> references
                    >> uses >> flags >> interface))
                continue;
            unsigned long flagBits = std::strtoul(flags.c_str(), nullptr, 16);
            // Kernels keep "unreachable" default routes on loopback; they lead nowhere.
            if (interface != "lo" && destination == std::string(32, '0') && prefixLength == "00"
                && (flagBits & kRouteUp) && !(flagBits & kRouteReject))
                return true;
        }
        return false;
    }

} // namespace

Reachability::Reachability()
    : Reachability(&Reachability::systemHasDefaultRoute)
{
}

Reachability::Reachability(Probe probe)
    : m_probe(std::move(probe))
    , m_forced(environmentOverride())
{
}

Reachability& Reachability::shared()
{
    static Reachability reachability;
    return reachability;
}

bool Reachability::isConnectedToNetwork() const
{
    // The environment only seeds m_forced at construction, so setForcedStatus(nullopt) clears that
    // override too and hands the decision back to the probe.
    if (m_forced)
        return *m_forced;
    return m_probe();
}

void Reachability::setForcedStatus(std::optional<bool> connected)
{
    m_forced = connected;
    notifyIfChanged();
}

Reachability::ObserverId Reachability::addObserver(std::function<void(bool)> observer)
{
    // The first observer sets the baseline, so it hears only about changes from now on. Later
    // observers share that baseline.
    if (m_observers.empty())
        m_lastReported = isConnectedToNetwork();
    // Identifiers count up and are not reused, so removing an old one cannot hit a newer observer.
    ObserverId identifier = m_nextObserverId++;
    m_observers.emplace_back(identifier, std::move(observer));
    return identifier;
}

void Reachability::removeObserver(ObserverId identifier)
{
    std::erase_if(m_observers, [&](const auto& entry) { return entry.first == identifier; });
}

void Reachability::startMonitoring(double intervalSeconds)
{
    // Takes a fresh baseline, so the first tick reports only what changed since monitoring began.
    m_lastReported = isConnectedToNetwork();
    m_monitor.start(intervalSeconds, base::Timer::Repeats::Yes, [this] { checkForChanges(); });
}

void Reachability::stopMonitoring()
{
    m_monitor.stop();
}

void Reachability::checkForChanges()
{
    notifyIfChanged();
}

void Reachability::notifyIfChanged()
{
    bool connected = isConnectedToNetwork();
    if (m_lastReported == connected)
        return;
    // Recorded before the calls, so an observer that triggers another check does not cause the
    // same change to be reported again. The calls run over a copy: an observer removed during the
    // round may still be called once.
    m_lastReported = connected;
    // Observers may remove themselves while being told.
    auto observers = m_observers;
    for (const auto& [identifier, observer] : observers)
        observer(connected);
}

bool Reachability::hasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes)
{
    // A default route in either table is enough.
    return hasDefaultIpv4Route(ipv4Routes) || hasDefaultIpv6Route(ipv6Routes);
}

bool Reachability::systemHasDefaultRoute()
{
    // A table that cannot be read counts as having no default route.
    return hasDefaultRoute(
        base::readFile("/proc/net/route").valueOr(""), base::readFile("/proc/net/ipv6_route").valueOr(""));
}

} // namespace net
