#pragma once

#include <map>
#include <optional>
#include <string>

namespace testing_support {

// Environment variables set or cleared for a scope; each gets back the value it had before the first change.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // One variable: set to `value`, or cleared when it is null.
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace testing_support
