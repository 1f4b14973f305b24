#pragma once

#include <string>

#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"

namespace metal {

// Hands out command buffers. Work runs when a buffer is committed, on the committing thread, so buffers
// reach the device in commit order. Thread-safe.
class CommandQueue {
public:
    explicit CommandQueue(Ref<Device> device)
        : m_device(std::move(device))
    {
    }

    // Null when the device refuses (a test made it fail).
    Ref<CommandBuffer> makeCommandBuffer();

    Device& device() const { return *m_device; }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

private:
    Ref<Device> m_device;
    std::string m_label;
};

} // namespace metal
