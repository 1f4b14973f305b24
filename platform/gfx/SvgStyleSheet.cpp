/*
 * Turns CSS text into a flat list of rules, one for each supported selector, and looks up the
 * declarations for an element in it. addRules strips comments, cuts the text at its braces, parses
 * a body once and stores a copy with each selector of the list. declarationsFor filters the stored
 * rules and joins their declarations from weakest to strongest. Repeated names are kept, so a
 * caller that applies the result in order ends with the strongest value. Rules add up over several
 * addRules calls, and their order numbers run on.
 */
#include "platform/gfx/SvgStyleSheet.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Strings.h"
#include "platform/gfx/SvgNumberScanner.h"

namespace gfx {

namespace {

    bool isIdentifierCharacter(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'
            || static_cast<unsigned char>(c) >= 0x80;
    }

    std::string withoutComments(std::string_view css)
    {
        std::string result;
        size_t position = 0;
        while (position < css.size()) {
            size_t start = css.find("/*", position);
            if (start == std::string_view::npos) {
                result.append(css.substr(position));
                break;
            }
            result.append(css.substr(position, start - position));
            size_t end = css.find("*/", start + 2);
            if (end == std::string_view::npos)
                break;
            position = end + 2;
        }
        return result;
    }

    // Runs of whitespace, also at the ends, produce no empty names.
    std::vector<std::string> splitClasses(std::string_view attribute)
    {
        std::vector<std::string> classes;
        size_t position = 0;
        while (position < attribute.size()) {
            while (position < attribute.size() && std::isspace(static_cast<unsigned char>(attribute[position])))
                ++position;
            size_t start = position;
            while (position < attribute.size() && !std::isspace(static_cast<unsigned char>(attribute[position])))
                ++position;
            if (position > start)
                classes.emplace_back(attribute.substr(start, position - start));
        }
        return classes;
    }

} // namespace

SvgStyleSheet::Declarations SvgStyleSheet::parseDeclarations(std::string_view text)
{
    Declarations declarations;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find(';', position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(position, end - position);
        position = end + 1;
        // Only the first colon separates, so a value may contain more of them. An item without one
        // is skipped and the rest still count: "fill; stroke: blue" gives just the stroke.
        size_t colon = item.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string name(SvgNumberScanner::trim(item.substr(0, colon)));
        std::string_view value = SvgNumberScanner::trim(item.substr(colon + 1));
        if (size_t important = value.find("!important"); important != std::string_view::npos)
            value = SvgNumberScanner::trim(value.substr(0, important));
        if (name.empty() || value.empty())
            continue;
        declarations.emplace_back(base::asciiLowercased(name), std::string(value));
    }
    return declarations;
}

void SvgStyleSheet::addRules(std::string_view cssWithComments)
{
    // The selector and body views below point into this string, so it has to stay unchanged and
    // alive until the loop ends.
    std::string css = withoutComments(cssWithComments);
    size_t position = 0;
    while (position < css.size()) {
        size_t open = css.find('{', position);
        if (open == std::string::npos)
            break;
        std::string_view selectorText = SvgNumberScanner::trim(std::string_view(css).substr(position, open - position));
        // At-rules may nest blocks; skip to the brace that closes this one.
        size_t close = open + 1;
        int depth = 1;
        while (close < css.size() && depth > 0) {
            if (css[close] == '{')
                ++depth;
            else if (css[close] == '}')
                --depth;
            ++close;
        }
        // A block that never closes ends the parse; rules stored before it remain.
        if (depth > 0)
            break;
        // close stands one past the closing brace, hence the 2. For "a{b}", open is 1 and close is
        // 4, which leaves a body of length 1.
        std::string_view body = std::string_view(css).substr(open + 1, close - open - 2);
        position = close;
        if (selectorText.starts_with("@"))
            continue;

        Declarations declarations = parseDeclarations(body);
        size_t selectorStart = 0;
        // The <= gives an empty selector text, or the end of a list with a trailing comma, one
        // more pass, whose empty selector is then rejected. The start always moves beyond the
        // comma, so the loop ends.
        while (selectorStart <= selectorText.size()) {
            size_t comma = selectorText.find(',', selectorStart);
            if (comma == std::string_view::npos)
                comma = selectorText.size();
            std::string_view selector
                = SvgNumberScanner::trim(selectorText.substr(selectorStart, comma - selectorStart));
            selectorStart = comma + 1;

            Rule rule;
            bool simple = !selector.empty();
            size_t i = 0;
            // A star leaves the element name empty, which the lookup takes as matching any element
            // and which adds nothing to the specificity.
            if (i < selector.size() && selector[i] == '*') {
                ++i;
            } else {
                while (i < selector.size() && isIdentifierCharacter(selector[i]))
                    rule.element += selector[i++];
            }
            // "rect.st0" arrives here with ".st0" left. A space, colon or bracket lands in kind
            // and rejects the selector, but the others in its list are still stored.
            while (simple && i < selector.size()) {
                char kind = selector[i++];
                std::string identifier;
                while (i < selector.size() && isIdentifierCharacter(selector[i]))
                    identifier += selector[i++];
                if (identifier.empty() || (kind != '.' && kind != '#'))
                    simple = false;
                else if (kind == '#')
                    rule.id = identifier;
                else
                    rule.classes.push_back(identifier);
            }
            if (!simple)
                continue;
            // "rect.st0" scores 11 and "#cell" scores 100, so the id wins wherever both match.
            rule.specificity = (rule.id.empty() ? 0 : 100) + 10 * static_cast<int>(rule.classes.size())
                + (rule.element.empty() ? 0 : 1);
            rule.order = m_rules.size();
            rule.declarations = declarations;
            m_rules.push_back(std::move(rule));
        }
    }
}

SvgStyleSheet::Declarations SvgStyleSheet::declarationsFor(
    std::string_view element, std::string_view id, std::string_view classAttribute) const
{
    std::vector<std::string> classes = splitClasses(classAttribute);
    std::vector<const Rule*> matching;
    for (const Rule& rule : m_rules) {
        if (!rule.element.empty() && rule.element != element)
            continue;
        if (!rule.id.empty() && rule.id != id)
            continue;
        // A rule without classes passes, because all_of is true for an empty range.
        bool allClasses = std::all_of(rule.classes.begin(), rule.classes.end(),
            [&](const std::string& name) { return std::find(classes.begin(), classes.end(), name) != classes.end(); });
        if (allClasses)
            matching.push_back(&rule);
    }
    // Between equal specificities the later rule goes last and so overrides the earlier one.
    std::stable_sort(matching.begin(), matching.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    Declarations result;
    for (const Rule* rule : matching)
        result.insert(result.end(), rule->declarations.begin(), rule->declarations.end());
    return result;
}

} // namespace gfx
