#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "platform/base/Utf16.h"

namespace controls {

// The kind of an active element of a TagLinkLabel: mention, hashtag, link or a caller's pattern. A value.
class TagLinkType {
public:
    enum class Kind {
        mention,
        hashtag,
        url,
        custom,
    };

    static TagLinkType mention() { return TagLinkType(Kind::mention, {}); }
    static TagLinkType hashtag() { return TagLinkType(Kind::hashtag, {}); }
    static TagLinkType url() { return TagLinkType(Kind::url, {}); }
    static TagLinkType custom(std::string pattern) { return TagLinkType(Kind::custom, std::move(pattern)); }

    Kind kind() const { return m_kind; }
    const std::string& pattern() const { return m_pattern; }
    // The ICU expression the kind is scanned with.
    const std::string& expression() const;

    bool operator==(const TagLinkType& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::custom || m_pattern == other.m_pattern);
    }
    size_t hash() const;

    static const std::string& mentionExpression();
    static const std::string& hashtagExpression();
    static const std::string& urlExpression();

private:
    TagLinkType(Kind kind, std::string pattern)
        : m_kind(kind)
        , m_pattern(std::move(pattern))
    {
    }

    Kind m_kind;
    std::string m_pattern;
};

struct TagLinkTypeHash {
    size_t operator()(const TagLinkType& type) const { return type.hash(); }
};

// One found element: the word without its sign (mention, hashtag, custom) or the link as found and as
// shown (url).
struct TagLinkElement {
    TagLinkType::Kind kind { TagLinkType::Kind::mention };
    std::string text;
    // Links only: what the label shows, shortened when longer than the label's maximum.
    std::string trimmed;

    static TagLinkElement make(const TagLinkType&, std::string word);
    bool operator==(const TagLinkElement&) const = default;
};

// An element in the label's text; the range counts UTF-16 units of the text as finally shown.
struct FoundElement {
    base::Utf16Range range;
    TagLinkElement element;
    TagLinkType type;
};

} // namespace controls
