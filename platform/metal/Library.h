#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/Forward.h"
#include "platform/metal/KernelInfo.h"

namespace metal {

// A shader library: a registry from function name to KernelInfo. The app's compiled shader library is
// Library::shared(), filled once by gpu::kernels::installShaderLibrary(); tests may make their own.
// Thread-safe.
class Library {
public:
    static Ref<Library> create();
    static Ref<Library> shared();

    // Adds or replaces the function with info.name.
    void registerFunction(KernelInfo);
    // NotFound naming the function when the library has none of that name.
    base::Expected<Ref<Function>> makeFunction(const std::string& name) const;
    bool hasFunction(const std::string& name) const;
    std::vector<std::string> functionNames() const;
    bool isEmpty() const;

    Library() = default;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, KernelInfo> m_functions;
};

} // namespace metal
