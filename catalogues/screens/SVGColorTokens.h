#pragma once

#include <string>
#include <string_view>
#include <vector>

// The hexadecimal colours written in an SVG text, as whole tokens: "#" and 3, 4, 6 or 8 hexadecimal digits
// not followed by another digit (so "#fff" is no part of "#ffffff", and "#FF000080" is read whole), and not
// a numeric character reference ("&#123;"). Any thread.
namespace svgcolors {

// The distinct tokens in order of first occurrence; equal means the same text, so "#FFF", "#fff" and
// "#FFFFFF" are three entries.
std::vector<std::string> colorTokens(std::string_view svg);
// Every whole token equal to `from` (case-sensitive) replaced by `to`; other text, and longer tokens that
// merely start with `from`, unchanged.
std::string replaceColorToken(std::string_view svg, std::string_view from, std::string_view to);

} // namespace svgcolors
