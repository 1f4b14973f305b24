#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace base {

// Look-ups in a table of enum values and their stored names (the raw values of a type that documents and
// analytics carry as text).
template<typename Value>
std::string_view nameIn(
    std::span<const std::pair<Value, std::string_view>> table, Value value, std::string_view fallback)
{
    for (auto& [entry, name] : table) {
        if (entry == value)
            return name;
    }
    return fallback;
}

template<typename Value>
std::optional<Value> valueNamed(std::span<const std::pair<Value, std::string_view>> table, std::string_view name)
{
    for (auto& [entry, entryName] : table) {
        if (entryName == name)
            return entry;
    }
    return std::nullopt;
}

} // namespace base
