#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace base {

struct Notification {
    std::string name;
    std::any object;
};

using ObserverId = std::uint64_t;

// An in-process broadcast registry. post delivers synchronously on the posting thread to the observers
// registered for the name, in the order they were added. Observers may post again (re-entrantly), add
// observers (they hear later posts, not the current one) and remove any observer (a removed observer is
// not called again, even later in the current delivery). Thread-safe.
class NotificationCenter {
public:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    ObserverId addObserver(std::string name, std::function<void(const Notification&)> block);
    // Unknown or already removed ids are ignored.
    void removeObserver(ObserverId);
    void post(std::string name, std::any object = {});
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        ObserverId id;
        std::string name;
        std::function<void(const Notification&)> block;
        bool removed { false };
    };

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Observer>> m_observers;
    ObserverId m_nextId { 1 };
};

} // namespace base
