#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/LMGpuImageSource.h"
#include "platform/base/Ref.h"

namespace gpu::detail {

// The consumer half every image source shares: an ordered, strongly held list guarded by the source's own
// one-slot lock. Consumers are told to add or drop the source only after that lock is released, so a
// consumer may call back into the source.
class ConsumerList {
public:
    Ref<LMGpuImageConsumer> add(std::mutex& lock, LMGpuImageSource& self, Ref<LMGpuImageConsumer> consumer);
    void insert(std::mutex& lock, LMGpuImageSource& self, Ref<LMGpuImageConsumer> consumer, std::size_t index);
    void remove(std::mutex& lock, LMGpuImageSource& self, const Ref<LMGpuImageConsumer>& consumer);
    void removeAll(std::mutex& lock, LMGpuImageSource& self);

    // Callers hold the source's lock.
    const std::vector<Ref<LMGpuImageConsumer>>& items() const { return m_items; }
    std::vector<Ref<LMGpuImageConsumer>>& items() { return m_items; }

private:
    std::vector<Ref<LMGpuImageConsumer>> m_items;
};

// A source whose consumers are nothing but such a list: the consumer methods written once. Its lock also
// guards the subclass's own fields.
class ListedSource : public LMGpuImageSource {
public:
    virtual std::vector<Ref<LMGpuImageConsumer>> consumers() const;

    Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) override;
    void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) override;
    void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) override;
    void removeAllConsumers() override;

protected:
    mutable std::mutex lock;
    ConsumerList _consumers;
};

} // namespace gpu::detail
