#pragma once

#include "gpu/Forward.h"
#include "platform/base/Ref.h"

// Something that takes pictures from sources. addSource and removeSource are called only by sources;
// newTextureAvailable runs on the sender's thread and returns when the consumer has dealt with the picture
// (for a filter: its pass and everything downstream).
class LMGpuImageConsumer {
public:
    virtual ~LMGpuImageConsumer() = default;

    virtual void addSource(const Ref<LMGpuImageSource>& source) = 0;
    virtual void removeSource(const LMGpuImageSource& source) = 0;
    virtual void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) = 0;
};
