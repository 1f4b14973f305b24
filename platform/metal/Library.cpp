/*
 * Maps function names to KernelInfo records and makes Function objects from them on request. One
 * mutex guards the map, and each member function that touches it holds that lock for its whole
 * body.
 */
#include "platform/metal/Library.h"

#include <algorithm>

#include "platform/metal/Function.h"

namespace metal {

Ref<Library> Library::create()
{
    return std::make_shared<Library>();
}

Ref<Library> Library::shared()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static Ref<Library> library = create();
    return library;
}

void Library::registerFunction(KernelInfo info)
{
    std::lock_guard lock(m_mutex);
    // The key is a separate copy, so the stored record keeps its own name when info is moved in.
    std::string name = info.name;
    m_functions.insert_or_assign(std::move(name), std::move(info));
}

base::Expected<Ref<Function>> Library::makeFunction(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_functions.find(name);
    if (it == m_functions.end())
        return base::makeError(base::ErrorCode::NotFound, "no function named \"" + name + "\" in the shader library");
    return std::make_shared<Function>(it->second);
}

bool Library::hasFunction(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    return m_functions.contains(name);
}

std::vector<std::string> Library::functionNames() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> names;
    names.reserve(m_functions.size());
    for (const auto& [name, info] : m_functions)
        names.push_back(name);
    // The hash map has no stable order; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool Library::isEmpty() const
{
    std::lock_guard lock(m_mutex);
    return m_functions.empty();
}

} // namespace metal
