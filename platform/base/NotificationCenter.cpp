/*
 * Keeps a list of observers and hands each posted notification to those registered under its name.
 * The mutex covers the list and the removed flags but is not held while a block runs, so a block
 * may call back into the center. A post works from a snapshot of shared pointers, which keeps its
 * observers alive until delivery ends.
 */
#include "platform/base/NotificationCenter.h"

#include <algorithm>

namespace base {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never deleted, so it can still be used while statics are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

ObserverId NotificationCenter::addObserver(std::string name, std::function<void(const Notification&)> block)
{
    std::lock_guard lock(m_mutex);
    ObserverId id = m_nextId++;
    m_observers.push_back(std::make_shared<Observer>(Observer { id, std::move(name), std::move(block) }));
    return id;
}

void NotificationCenter::removeObserver(ObserverId id)
{
    std::shared_ptr<Observer> removed;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [id](auto& o) { return o->id == id; });
        if (it == m_observers.end())
            return;
        removed = std::move(*it);
        // Reaches posts that already took their snapshot, which erasing the entry from the list
        // would not.
        removed->removed = true;
        m_observers.erase(it);
    }
    // The block is released here, outside the lock, unless a delivery in progress still holds it.
}

void NotificationCenter::post(std::string name, std::any object)
{
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& observer : m_observers) {
            if (observer->name == name)
                targets.push_back(observer);
        }
    }
    Notification notification { std::move(name), std::move(object) };
    for (auto& observer : targets) {
        bool removed;
        {
            // Read afresh before each call, since an earlier block in this delivery may have
            // removed this observer.
            std::lock_guard lock(m_mutex);
            removed = observer->removed;
        }
        if (!removed)
            observer->block(notification);
    }
}

size_t NotificationCenter::observerCount(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    return std::count_if(m_observers.begin(), m_observers.end(), [&](auto& o) { return o->name == name; });
}

} // namespace base
