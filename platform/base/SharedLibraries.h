#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/Expected.h"

namespace base {

// For libraries opened on first use rather than at launch: opens the shared libraries in order and looks each
// name up in them (in the order given, each searched with what it depends on), for the functions' addresses in
// the order of `names`. The Error names the library that would not open or the function no library has. The
// libraries stay open for the rest of the process.
Expected<std::vector<void*>> openFunctions(std::span<const char* const> libraries, std::span<const char* const> names);

// The functions of openFunctions, opened when made: kept in a never-destroyed function-local static of their one
// user, so the libraries open on first use, once, whichever thread gets there first, and stay callable by work
// that runs while the process ends.
class LoadedFunctions {
public:
    // `what` names the libraries in the Error ("the media libraries (...)").
    LoadedFunctions(std::span<const char* const> libraries, std::span<const char* const> names, std::string what);

    // Whether the libraries opened and every function was found.
    Expected<void> load() const;
    // The address of the function at `index` of the names. Only after load() succeeded: a caller that did not
    // check is stopped here, with the Error printed.
    void* function(size_t index) const;
    template<typename Index>
    requires std::is_enum_v<Index>
    void* function(Index index) const { return function(static_cast<size_t>(index)); }

private:
    Expected<std::vector<void*>> m_functions;
    std::string m_what;
};

} // namespace base

// From an X-macro list of functions, `kFunctionNames` for a LoadedFunctions and `Function`, the enumeration of
// their indexes in it, so that a forwarder names its function once.
#define VANTOR_LOADED_FUNCTION_NAME(name) #name,
#define VANTOR_LOADED_FUNCTION_INDEX(name) name,
#define VANTOR_DECLARE_LOADED_FUNCTIONS(LIST)                                                                          \
    constexpr const char* kFunctionNames[] = { LIST(VANTOR_LOADED_FUNCTION_NAME) };                                    \
    enum class Function : size_t { LIST(VANTOR_LOADED_FUNCTION_INDEX) }
