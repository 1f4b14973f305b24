/*
 * Wraps ICU regular expressions behind UTF-8 strings. create compiles the pattern once, and copies
 * of a Regex share it; each search then converts its text to UTF-16 and makes its own matcher,
 * which is why the shared pattern is never changed. Only create reports errors: a search that
 * fails gives fewer or no matches, and a failed replacement gives the text back.
 */
#include "platform/base/Regex.h"

#include <unicode/regex.h>

#include "platform/base/detail/IcuText.h"

namespace base {

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

using detail::fromUnicode;
using detail::toUnicode;

Expected<Regex> Regex::create(std::string_view pattern, CaseSensitivity sensitivity)
{
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    uint32_t flags = sensitivity == CaseSensitivity::Insensitive ? UREGEX_CASE_INSENSITIVE : 0;
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern.reset(icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled->pattern) {
        return makeError(ErrorCode::Parse,
            std::string("invalid regular expression at offset ") + std::to_string(parseError.offset) + ": "
                + u_errorName(status));
    }
    return Regex(std::move(compiled));
}

std::vector<Regex::Match> Regex::matches(std::string_view text) const
{
    std::vector<Match> result;
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to input instead of copying it, so input has to be a named variable that
    // outlives it.
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return result;
    int32_t groupCount = matcher->groupCount();
    // find() moves past empty matches by itself, so this ends.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        int32_t start = matcher->start(status);
        int32_t end = matcher->end(status);
        // Stored as start and length: a match from 2 up to 5 becomes { 2, 3 }.
        match.range = { static_cast<size_t>(start), static_cast<size_t>(end - start) };
        for (int32_t group = 1; group <= groupCount; ++group) {
            int32_t groupStart = matcher->start(group, status);
            int32_t groupEnd = matcher->end(group, status);
            // ICU gives -1 as the start of a group that took no part. For (a)|(b) on "b", group 1
            // is nullopt and group 2 is { 0, 1 }, so indexes still line up with group numbers.
            if (U_FAILURE(status) || groupStart < 0)
                match.groups.push_back(std::nullopt);
            else
                match.groups.push_back(
                    Utf16Range { static_cast<size_t>(groupStart), static_cast<size_t>(groupEnd - groupStart) });
        }
        result.push_back(std::move(match));
    }
    return result;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const
{
    // No match and a failed search both end up as nullopt.
    auto all = matches(text);
    if (all.empty())
        return std::nullopt;
    return std::move(all.front());
}

std::string Regex::replacingMatches(std::string_view text, std::string_view replacementTemplate) const
{
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return std::string(text);
    // With (\w+)@(\w+) and the template "$2 at $1", "ann@home" becomes "home at ann". A template
    // that names a group the pattern lacks sets status, and the text comes back unchanged.
    icu::UnicodeString replaced = matcher->replaceAll(toUnicode(replacementTemplate), status);
    if (U_FAILURE(status))
        return std::string(text);
    return fromUnicode(replaced);
}

} // namespace base
