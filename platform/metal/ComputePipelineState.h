#pragma once

#include <string>

#include "platform/metal/KernelInfo.h"

namespace metal {

// A compute kernel ready to dispatch (made by Device::makeComputePipelineState). Immutable; shared freely.
class ComputePipelineState {
public:
    explicit ComputePipelineState(KernelInfo info)
        : m_info(std::move(info))
    {
    }

    const std::string& functionName() const { return m_info.name; }
    const KernelInfo& info() const { return m_info; }

private:
    KernelInfo m_info;
};

} // namespace metal
