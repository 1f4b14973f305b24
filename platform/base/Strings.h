#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Text helpers on UTF-8 strings. Any thread.

// Without leading and trailing white space and line breaks (Unicode White_Space).
std::string trimmingWhitespaceAndNewlines(std::string_view);
// Full Unicode case mapping, independent of the user's locale: "ß" upper-cases to "SS".
std::string lowercased(std::string_view);
std::string uppercased(std::string_view);
// Only 'A'-'Z' become 'a'-'z'; every other byte stays. For names that are ASCII by definition (file
// extensions, XML encoding names, font look-up keys, CSS keywords), where Unicode case mapping would let
// other characters match or turn invalid UTF-8 into replacement characters.
std::string asciiLowercased(std::string_view);
// Every non-overlapping occurrence, left to right; an empty target changes nothing.
std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement);
// Pieces between separators, empty pieces dropped.
std::vector<std::string> splitDroppingEmpty(std::string_view text, char separator);

// The shortest text that reads back as the same double, always with a decimal point or exponent: "2.5",
// "3.0", "1e+16", "inf", "nan".
std::string shortestDescription(double);
// The whole text read as a number in the POSIX locale ("1.5", "-2", "1e3", "+4", "0x1p3", "inf"); nullopt
// for empty text, white space anywhere, or any trailing character.
std::optional<double> parseWholeDouble(std::string_view);
std::optional<float> parseWholeFloat(std::string_view);

// printf-style formatting into a string ("%03d", "%06X", "%.2f").
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string base64Encode(std::string_view bytes);

// Text from outside (a file name, a path) made safe to print on one line: control characters, line and
// direction marks are spelled out ("\n", "\x1b", "\u{202E}") and bytes that are not UTF-8 become "\xNN", so a
// name can neither break a line, move the cursor nor turn the text around it.
std::string printableText(std::string_view);
// At most maxCharacters characters (code points): a longer text keeps its start and its end around "…".
std::string shortenedInTheMiddle(std::string_view, size_t maxCharacters);

} // namespace base
