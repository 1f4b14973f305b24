/*
 * Keeps a source's list of consumers in step with the consumers' own record of their sources. An
 * edit happens under the source's lock, and the consumer is told afterwards. ListedSource forwards
 * its consumer methods here, passing its own lock and itself.
 */
#include "gpu/detail/ConsumerList.h"

#include <algorithm>

#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuImageSource.h"
#include "platform/base/Assert.h"

namespace gpu::detail {

Ref<LMGpuImageConsumer> ConsumerList::add(std::mutex& lock, LMGpuImageSource& self, Ref<LMGpuImageConsumer> consumer)
{
    {
        std::lock_guard guard(lock);
        // Duplicates are not filtered: a consumer added twice is listed twice.
        m_items.push_back(consumer);
    }
    // shared_from_this needs a source already owned by a shared pointer, so consumers can not be
    // added in a source's constructor.
    consumer->addSource(self.shared_from_this());
    return consumer;
}

void ConsumerList::insert(std::mutex& lock, LMGpuImageSource& self, Ref<LMGpuImageConsumer> consumer, std::size_t index)
{
    {
        std::lock_guard guard(lock);
        // An index equal to the size is allowed and appends.
        VANTOR_ASSERT(index <= m_items.size());
        m_items.insert(m_items.begin() + std::ptrdiff_t(index), consumer);
    }
    consumer->addSource(self.shared_from_this());
}

void ConsumerList::remove(std::mutex& lock, LMGpuImageSource& self, const Ref<LMGpuImageConsumer>& consumer)
{
    {
        std::lock_guard guard(lock);
        auto it = std::find(m_items.begin(), m_items.end(), consumer);
        // A consumer that is not listed gets no removeSource call.
        if (it == m_items.end())
            return;
        // Takes out the first match only, so a consumer listed twice stays listed once.
        m_items.erase(it);
    }
    consumer->removeSource(self);
}

void ConsumerList::removeAll(std::mutex& lock, LMGpuImageSource& self)
{
    std::vector<Ref<LMGpuImageConsumer>> former;
    {
        std::lock_guard guard(lock);
        // The swap empties the list in one step and keeps the consumers alive until each has been
        // told.
        former.swap(m_items);
    }
    for (auto& consumer : former)
        consumer->removeSource(self);
}

std::vector<Ref<LMGpuImageConsumer>> ListedSource::consumers() const
{
    std::lock_guard guard(lock);
    // The copy is made while the lock is held, so callers can walk it without the lock.
    return _consumers.items();
}

Ref<LMGpuImageConsumer> ListedSource::addConsumer(Ref<LMGpuImageConsumer> consumer)
{
    return _consumers.add(lock, *this, std::move(consumer));
}

void ListedSource::insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index)
{
    _consumers.insert(lock, *this, std::move(consumer), index);
}

void ListedSource::removeConsumer(const Ref<LMGpuImageConsumer>& consumer)
{
    _consumers.remove(lock, *this, consumer);
}

void ListedSource::removeAllConsumers()
{
    _consumers.removeAll(lock, *this);
}

} // namespace gpu::detail
