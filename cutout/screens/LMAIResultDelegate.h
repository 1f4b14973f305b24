#pragma once

#include "platform/base/Ref.h"

namespace gfx {
class Image;
}

// Receives the finished image of an AI creation screen that was not opened from the start page, once per
// image, before the screen pops itself. Main thread.
class LMAIResultDelegate {
public:
    virtual ~LMAIResultDelegate() = default;
    virtual void didCreateAIImage(const Ref<gfx::Image>&) = 0;
};
