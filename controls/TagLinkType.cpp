/*
 * Supplies the expression each kind is scanned with, a hash that agrees with the kind's equality,
 * and the construction of elements from matched words.
 */
#include "controls/TagLinkType.h"

namespace controls {

const std::string& TagLinkType::mentionExpression()
{
    // The match includes the character before the sign, so "hi @bob" matches from the space. A
    // lone "@" also matches, as the word may be empty.
    static const std::string expression = R"((?:^|\s|$|[.])@[\p{L}0-9_]*)";
    return expression;
}

const std::string& TagLinkType::hashtagExpression()
{
    static const std::string expression = R"((?:^|\s|$)#[\p{L}0-9_]*)";
    return expression;
}

const std::string& TagLinkType::urlExpression()
{
    static const std::string expression = "(^|[\\s.:;?\\-\\]<\\(])((https?://|www\\.|pic\\.)[-\\w;/"
                                          "?:@&=+$\\|\\_.!~*\\|'()\\[\\]%#,\u263A]+[\\w/#](\\(\\))?)"
                                          "(?=$|[\\s',\\|\\(\\).:;?\\-\\[\\]>\\)])";
    return expression;
}

const std::string& TagLinkType::expression() const
{
    switch (m_kind) {
    case Kind::mention:
        return mentionExpression();
    case Kind::hashtag:
        return hashtagExpression();
    case Kind::url:
        return urlExpression();
    case Kind::custom:
        break;
    }
    return m_pattern;
}

// Built-in kinds ignore the pattern, as operator== does, so equal types hash alike.
size_t TagLinkType::hash() const
{
    switch (m_kind) {
    case Kind::mention:
        return size_t(-1);
    case Kind::hashtag:
        return size_t(-2);
    case Kind::url:
        return size_t(-3);
    case Kind::custom:
        break;
    }
    return std::hash<std::string> {}(m_pattern);
}

TagLinkElement TagLinkElement::make(const TagLinkType& type, std::string word)
{
    // Both fields start as the full link, so an unshortened link shows its own text.
    if (type.kind() == TagLinkType::Kind::url)
        return { TagLinkType::Kind::url, word, word };
    return { type.kind(), std::move(word), {} };
}

} // namespace controls
