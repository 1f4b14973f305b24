#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace text::detail {

// Combining marks shaped in a row. The shaper's work grows with the square of a run of marks on one character,
// and a tower of more than this many is far outside any view anyway.
constexpr size_t kMaximumShapedMarks = 64;

struct MarkRunsBounded {
    // None when no run of marks is that long.
    std::optional<std::string> text;
    // The longest run of marks left to shape.
    size_t longestShapedRun { 0 };
};
// The text with every combining mark past kMaximumShapedMarks in a row replaced by an invisible one of the same
// UTF-8 length, so byte offsets, characters, graphemes and line breaks stay as they were.
MarkRunsBounded withMarkRunsBounded(std::string_view utf8);

// Whether nothing in the text lays out right to left (letters and digits of right-to-left scripts, direction
// embeddings, overrides and isolates): its lines then keep their logical order, each ordered by itself.
bool isLeftToRightOnly(std::string_view utf8);

} // namespace text::detail
