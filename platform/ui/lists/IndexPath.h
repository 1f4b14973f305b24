#pragma once

#include <compare>
#include <cstddef>
#include <string>

namespace ui {

// The position of an item (or a table row) in a sectioned list.
struct IndexPath {
    size_t section { 0 };
    size_t item { 0 };

    // Tables call items rows.
    constexpr size_t row() const { return item; }

    auto operator<=>(const IndexPath&) const = default;
    std::string toString() const { return "[" + std::to_string(section) + ", " + std::to_string(item) + "]"; }
};

} // namespace ui
