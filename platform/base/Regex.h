#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Utf16.h"

namespace base {

// A compiled regular expression in ICU syntax. Matches report their ranges in UTF-16 code units of the
// searched text. Immutable after creation, so one Regex may be used from several threads.
class Regex {
public:
    enum class CaseSensitivity {
        Sensitive,
        Insensitive,
    };

    struct Match {
        Utf16Range range;
        // Capture groups 1...n; nullopt for a group that did not take part.
        std::vector<std::optional<Utf16Range>> groups;
    };

    // Fails with the position of the syntax error.
    static Expected<Regex> create(std::string_view pattern, CaseSensitivity = CaseSensitivity::Sensitive);

    // All non-overlapping matches from the start, left to right.
    std::vector<Match> matches(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    // Replaces each match with the template, where $1... refer to capture groups.
    std::string replacingMatches(std::string_view text, std::string_view replacementTemplate) const;

private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled)
        : m_compiled(std::move(compiled))
    {
    }

    std::shared_ptr<const Compiled> m_compiled;
};

} // namespace base
