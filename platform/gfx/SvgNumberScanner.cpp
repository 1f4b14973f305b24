/*
 * Implements a cursor over borrowed text that the SVG attribute parsers step through. A read that
 * fails leaves the cursor where it was, so a caller can try something else at the same place.
 * Separators are not skipped by the reads themselves; callers do that in between, as
 * readNumberList does.
 */
#include "platform/gfx/SvgNumberScanner.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace gfx {

namespace {

    bool isSvgSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    }

    bool isDigit(char c)
    {
        return c >= '0' && c <= '9';
    }

} // namespace

// The casts matter because std::isspace is undefined for negative char values, which UTF-8 bytes
// can be.
std::string_view SvgNumberScanner::trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

void SvgNumberScanner::skipWhitespace()
{
    while (!atEnd() && isSvgSpace(m_text[m_position]))
        ++m_position;
}

void SvgNumberScanner::skipCommaWhitespace()
{
    skipWhitespace();
    if (consume(','))
        skipWhitespace();
}

bool SvgNumberScanner::consume(char c)
{
    // peek() also returns '\0' at the end, so without the atEnd() test consume('\0') would step
    // past it.
    if (peek() != c || atEnd())
        return false;
    ++m_position;
    return true;
}

// Only a hint from one character: a lone "-" passes here, yet readNumber refuses it.
bool SvgNumberScanner::startsNumber() const
{
    char c = peek();
    return isDigit(c) || c == '-' || c == '+' || c == '.';
}

std::optional<double> SvgNumberScanner::readNumber()
{
    // Scanning uses local indexes, and m_position moves only on success. A second dot or a sign
    // ends the number, so ".5.5" reads as two and "10-5" as 10 and -5.
    size_t start = m_position;
    size_t end = start;
    auto at = [&](size_t i) { return i < m_text.size() ? m_text[i] : '\0'; };
    if (at(end) == '+' || at(end) == '-')
        ++end;
    size_t digits = 0;
    while (isDigit(at(end))) {
        ++end;
        ++digits;
    }
    if (at(end) == '.') {
        ++end;
        while (isDigit(at(end))) {
            ++end;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent only counts when digits follow, so "5em" stays a number and a unit.
    if (at(end) == 'e' || at(end) == 'E') {
        size_t exponent = end + 1;
        if (at(exponent) == '+' || at(exponent) == '-')
            ++exponent;
        if (isDigit(at(exponent))) {
            end = exponent;
            while (isDigit(at(end)))
                ++end;
        }
    }

    std::string_view token = m_text.substr(start, end - start);
    // std::from_chars accepts a leading minus but no plus.
    if (token.front() == '+')
        token.remove_prefix(1);
    // from_chars rejects "5." and ".5" in some spellings; normalise by parsing a copy when needed.
    std::string copy(token);
    if (!copy.empty() && copy.back() == '.')
        copy.pop_back();
    double value = 0;
    auto [pointer, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    // A value out of range, such as "1e999", ends here as none.
    if (error != std::errc() || pointer != copy.data() + copy.size() || !std::isfinite(value))
        return std::nullopt;
    m_position = end;
    return value;
}

std::optional<bool> SvgNumberScanner::readFlag()
{
    char c = peek();
    if (c != '0' && c != '1')
        return std::nullopt;
    // Exactly one character is taken, so "01" is two flags.
    ++m_position;
    return c == '1';
}

std::optional<std::vector<double>> SvgNumberScanner::readNumberList(std::string_view text)
{
    // Empty text gives an empty list, not none. "1,,2" fails because only one comma is skipped
    // between numbers.
    SvgNumberScanner scanner(text);
    std::vector<double> numbers;
    scanner.skipWhitespace();
    while (!scanner.atEnd()) {
        auto number = scanner.readNumber();
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        scanner.skipCommaWhitespace();
    }
    return numbers;
}

} // namespace gfx
