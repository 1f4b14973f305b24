/*
 * Sends each change through set(), which records a variable's prior value before touching it, and
 * replays those records on destruction.
 */
#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace testing_support {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
{
    set(name, value ? std::optional<std::string>(value) : std::nullopt);
}

ScopedEnvironment::~ScopedEnvironment()
{
    for (auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const std::optional<std::string>& value)
{
    // An absent variable is saved as nullopt, not as an empty string, so the destructor unsets it
    // instead of leaving it defined but empty.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name.c_str());
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace testing_support
