/*
 * Finds links, signed words and other pattern matches in a text and returns each with its range
 * and element. Text comes in as UTF-8, but ranges count UTF-16 units, so each scan converts the
 * text before cutting words out of it. The scans share matchesOf, which takes its compiled
 * expression from a cache that lasts as long as the process. scanURLs can also shorten long links;
 * it then returns the changed text, and its ranges fit that text instead of the original.
 */
#include "controls/TagLinkElementScanner.h"

#include <map>
#include <memory>

#include "platform/base/Regex.h"
#include "platform/base/Strings.h"

namespace controls {

namespace {

    // Nothing here locks the map, so scans must not run at the same time on several threads.
    std::map<std::string, std::unique_ptr<base::Regex>>& expressionCache()
    {
        static std::map<std::string, std::unique_ptr<base::Regex>> cache;
        return cache;
    }

    // Called with single UTF-16 units. This works because every character listed fits in one unit,
    // so half of a surrogate pair never matches.
    bool isBlank(char32_t c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0
            || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
            || c == 0x3000;
    }

    // The text without white space and line breaks at both ends, and how many UTF-16 units were cut at
    // the front.
    std::pair<std::string, size_t> trimmed(const std::u16string& text)
    {
        // Two blanks, "ab" and one blank give "ab" and 2. A text of blanks alone gives an empty
        // string and its whole length.
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && isBlank(text[begin]))
            ++begin;
        while (end > begin && isBlank(text[end - 1]))
            --end;
        return { base::toUtf8(text.substr(begin, end - begin)), begin };
    }

    // The expression runs over the whole text, so it sees what stands around the range, and
    // matches not wholly inside are dropped afterwards. For a range from 5 to 15, a match from 3
    // to 8 is left out and one from 5 to 15 is kept. An expression that does not compile gives no
    // matches.
    std::vector<base::Utf16Range> matchesOf(
        std::string_view text, const std::string& expression, base::Utf16Range range)
    {
        std::vector<base::Utf16Range> result;
        auto* regex = TagLinkElementScanner::compiledExpression(expression);
        if (!regex)
            return result;
        for (auto& match : regex->matches(text)) {
            if (match.range.location >= range.location && match.range.end() <= range.end())
                result.push_back(match.range);
        }
        return result;
    }

    // The first `count` user-perceived characters of the text.
    std::string prefixOfClusters(const std::string& text, size_t count)
    {
        if (count == 0)
            return {};
        size_t best = 0;
        size_t i = 0;
        // Goes forward one code point at a time, or one byte where decoding fails, and counts the
        // whole prefix again, because a code point can join the character before it. An "e"
        // followed by a combining accent counts as one, so a limit of 1 keeps both. The cost grows
        // with the square of the length, which suits short words such as links.
        while (i < text.size()) {
            size_t next = i;
            if (!base::decodeUtf8At(text, next))
                next = i + 1;
            if (base::graphemeClusterCount(std::string_view(text).substr(0, next)) > count)
                break;
            best = next;
            i = next;
        }
        return text.substr(0, best);
    }

} // namespace

// The cache owns the result, and callers only borrow it. Entries are not removed, and each
// expression sits in its own allocation, so a pointer stays valid while the map grows. A failed
// expression is not remembered: it returns null and is compiled again on the next call.
const base::Regex* TagLinkElementScanner::compiledExpression(const std::string& expression)
{
    auto& cache = expressionCache();
    if (auto found = cache.find(expression); found != cache.end())
        return found->second.get();
    auto compiled = base::Regex::create(expression, base::Regex::CaseSensitivity::Insensitive);
    if (!compiled.hasValue())
        return nullptr;
    auto stored = std::make_unique<base::Regex>(std::move(compiled.value()));
    auto* pointer = stored.get();
    cache.emplace(expression, std::move(stored));
    return pointer;
}

size_t TagLinkElementScanner::cachedExpressionCountForTesting()
{
    return expressionCache().size();
}

std::pair<std::vector<FoundElement>, std::string> TagLinkElementScanner::scanURLs(
    std::string_view text, base::Utf16Range range, std::optional<size_t> maximumLength)
{
    std::vector<FoundElement> found;
    auto original = base::toUtf16(text);
    // Signed, since shortening can also lengthen the text: with a limit of 10, a word of 11 plain
    // letters becomes 10 plus three dots, a shift of +2. One of 30 becomes 13, a shift of -17, so
    // a later match at 50 is found at 33. Matches have to come in text order for this sum to hold.
    std::u16string current = original;
    // How far the current text has moved against the original at the matches handled so far.
    std::ptrdiff_t shift = 0;
    for (auto match : matchesOf(text, TagLinkType::urlExpression(), range)) {
        if (match.length <= 2)
            continue;
        auto [word, leading] = trimmed(original.substr(match.location, match.length));
        auto wordUnits = base::utf16Length(word);
        // Without a limit the text is returned unchanged and the range is the whole match,
        // including any blanks trimmed from the word. With a limit, the ranges below cover the
        // trimmed word only.
        if (!maximumLength) {
            found.push_back({ match, TagLinkElement::make(TagLinkType::url(), word), TagLinkType::url() });
            continue;
        }
        size_t location = size_t(std::ptrdiff_t(match.location + leading) + shift);
        // The limit counts characters as a reader sees them, while locations and lengths count
        // UTF-16 units; the two must not be mixed. The three dots come on top of the limit.
        if (base::graphemeClusterCount(word) <= *maximumLength) {
            found.push_back(
                { { location, wordUnits }, TagLinkElement::make(TagLinkType::url(), word), TagLinkType::url() });
            continue;
        }
        // Each occurrence is shortened where it stands, so a repeated link gets a range of its own.
        auto shortened = prefixOfClusters(word, *maximumLength) + "...";
        auto shortenedUnits = base::toUtf16(shortened);
        current.replace(location, wordUnits, shortenedUnits);
        shift += std::ptrdiff_t(shortenedUnits.size()) - std::ptrdiff_t(wordUnits);
        // The element carries both the full link and its shortened form, while the range covers
        // the shortened one.
        found.push_back({ { location, shortenedUnits.size() },
            TagLinkElement { TagLinkType::Kind::url, word, shortened }, TagLinkType::url() });
    }
    return { std::move(found), base::toUtf8(current) };
}

std::vector<FoundElement> TagLinkElementScanner::scanSignedWords(
    std::string_view text, const TagLinkType& type, base::Utf16Range range, const Filter& filter)
{
    std::vector<FoundElement> found;
    auto units = base::toUtf16(text);
    for (auto match : matchesOf(text, type.expression(), range)) {
        if (match.length <= 2)
            continue;
        // The first unit is dropped whatever it is, since a match may begin with the character
        // before the sign. " @tea" becomes "@tea" and then, by the check below, "tea"; "@tea"
        // becomes "tea" at once. The range reported still covers the whole match.
        auto word = units.substr(match.location + 1, match.length - 1);
        if (!word.empty() && (word.front() == u'@' || word.front() == u'#'))
            word.erase(0, 1);
        auto utf8 = base::toUtf8(word);
        if (filter && !filter(utf8))
            continue;
        found.push_back({ match, TagLinkElement::make(type, utf8), type });
    }
    return found;
}

std::vector<FoundElement> TagLinkElementScanner::scanMatches(
    std::string_view text, const TagLinkType& type, base::Utf16Range range, size_t minimumLength, const Filter& filter)
{
    std::vector<FoundElement> found;
    auto units = base::toUtf16(text);
    for (auto match : matchesOf(text, type.expression(), range)) {
        // The minimum is exclusive and measured before trimming: with 2, a match needs at least 3
        // units, blanks included. The filter then sees the trimmed word, while the range keeps the
        // full match.
        if (match.length <= minimumLength)
            continue;
        auto word = trimmed(units.substr(match.location, match.length)).first;
        if (filter && !filter(word))
            continue;
        found.push_back({ match, TagLinkElement::make(type, word), type });
    }
    return found;
}

} // namespace controls
