#pragma once

#include <cstddef>
#include <memory>

#include "gpu/Forward.h"
#include "platform/base/Ref.h"

// Something that hands pictures to consumers: still pictures, cameras, videos and every filter. A source
// keeps its consumers strongly and in order, and tells each consumer to add or remove it as an input after
// releasing its own lock. Sources live in Ref<>s, since consumers keep them weakly.
class LMGpuImageSource : public std::enable_shared_from_this<LMGpuImageSource> {
public:
    virtual ~LMGpuImageSource() = default;

    // Appends the consumer and returns it, so chains can be written left to right.
    virtual Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) = 0;
    // index lies in 0 through the number of consumers.
    virtual void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) = 0;
    // Removes the first entry that is the same object; does nothing when it is not there.
    virtual void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) = 0;
    virtual void removeAllConsumers() = 0;
};
