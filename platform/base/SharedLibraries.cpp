/*
 * Opens shared libraries at run time and turns a list of function names into addresses. The
 * constructor does all the work and stores either the addresses or the Error; load reports that
 * stored outcome and function indexes into it, so neither opens anything again.
 */
#include "platform/base/SharedLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include <string>

namespace base {

Expected<std::vector<void*>> openFunctions(std::span<const char* const> libraries, std::span<const char* const> names)
{
    std::vector<void*> handles;
    for (const char* library : libraries) {
        // Local: the libraries' symbols do not leak into lookups by anything loaded later.
        void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            return makeError(ErrorCode::Unsupported,
                std::string("cannot load the library ") + library + ": " + (reason ? reason : "not found"));
        }
        handles.push_back(handle);
    }
    // Reached only with every library open. Addresses are pushed in the order of names, so a
    // caller's index into names is also the index here.
    std::vector<void*> functions;
    functions.reserve(names.size());
    for (const char* name : names) {
        void* address = nullptr;
        // The first library that has the name wins, so the order of libraries decides between
        // duplicates.
        for (void* handle : handles)
            if ((address = dlsym(handle, name)))
                break;
        if (!address)
            return makeError(ErrorCode::Unsupported, std::string("the loaded libraries lack ") + name);
        functions.push_back(address);
    }
    return functions;
}

LoadedFunctions::LoadedFunctions(
    std::span<const char* const> libraries, std::span<const char* const> names, std::string what)
    : m_functions(openFunctions(libraries, names))
    , m_what(std::move(what))
{
}

Expected<void> LoadedFunctions::load() const
{
    if (!m_functions.hasValue()) {
        // A copy takes the context, leaving the stored Error unchanged, so load can be called
        // repeatedly.
        Error error = m_functions.error();
        error.context = m_what;
        return error;
    }
    return {};
}

void* LoadedFunctions::function(size_t index) const
{
    if (!m_functions.hasValue()) {
        std::fprintf(stderr, "%s\n", m_functions.error().toString().c_str());
        std::abort();
    }
    return m_functions.value()[index];
}

} // namespace base
