#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/TagLinkType.h"

namespace base {
class Regex;
}

namespace controls {

// Finds the active elements of a label's text. Stateless apart from the process-wide cache of compiled
// expressions, which keeps each expression text compiled once. Main thread only.
class TagLinkElementScanner {
public:
    TagLinkElementScanner() = delete;

    using Filter = std::function<bool(const std::string&)>;

    // The links of the text and the text with over-long links shortened to `maximumLength` grapheme
    // clusters plus "...". Every occurrence of a link keeps its own range.
    static std::pair<std::vector<FoundElement>, std::string> scanURLs(
        std::string_view text, base::Utf16Range, std::optional<size_t> maximumLength);
    // Mentions or hashtags; the range covers the leading white space or full stop of the match.
    static std::vector<FoundElement> scanSignedWords(
        std::string_view text, const TagLinkType&, base::Utf16Range, const Filter& = {});
    // Matches of a custom pattern longer than `minimumLength` units.
    static std::vector<FoundElement> scanMatches(
        std::string_view text, const TagLinkType&, base::Utf16Range, size_t minimumLength, const Filter& = {});

    // The compiled expression, compiled on first use (case-insensitive); null when it does not compile,
    // in which case nothing is cached and the next scan tries again.
    static const base::Regex* compiledExpression(const std::string& expression);
    static size_t cachedExpressionCountForTesting();
};

} // namespace controls
