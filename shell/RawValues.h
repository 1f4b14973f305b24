#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace shell {

// An enumeration's raw values (the texts it is stored, sent and titled under), each value listed once with its
// text, so both directions of the mapping read the same list.
template<typename Enum, std::size_t N> using RawValueTable = std::array<std::pair<Enum, std::string_view>, N>;

// The text of `value`; `missing` when the table lacks it.
template<typename Enum, std::size_t N>
constexpr std::string_view rawValueIn(const RawValueTable<Enum, N>& table, Enum value, std::string_view missing = {})
{
    for (const auto& [candidate, raw] : table) {
        if (candidate == value)
            return raw;
    }
    return missing;
}

// The value whose text is exactly `raw`; none for any other text.
template<typename Enum, std::size_t N>
constexpr std::optional<Enum> valueForRawIn(const RawValueTable<Enum, N>& table, std::string_view raw)
{
    for (const auto& [candidate, candidateRaw] : table) {
        if (candidateRaw == raw)
            return candidate;
    }
    return std::nullopt;
}

} // namespace shell
