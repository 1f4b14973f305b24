#pragma once

#include <string>

#include "platform/metal/KernelInfo.h"

namespace metal {

// A function looked up in a Library by name (a compute kernel or a render function). A value that keeps a
// copy of the function's signature and code.
class Function {
public:
    explicit Function(KernelInfo info)
        : m_info(std::move(info))
    {
    }

    const std::string& name() const { return m_info.name; }
    FunctionType functionType() const { return m_info.type; }
    const KernelInfo& info() const { return m_info; }

private:
    KernelInfo m_info;
};

} // namespace metal
