#include "shell/DesignBounds.h"

#include <algorithm>

#include "platform/base/Utf16.h"

namespace design_bounds {

namespace {

    bool startsCodePoint(char byte)
    {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }

    // The bytes of the text's first `count` code points.
    std::size_t bytesOfCodePoints(std::string_view utf8, std::size_t count)
    {
        std::size_t seen = 0;
        for (std::size_t at = 0; at < utf8.size(); ++at) {
            if (startsCodePoint(utf8[at]) && seen++ == count)
                return at;
        }
        return utf8.size();
    }

    constexpr const char* kCodePointsCounted = " letters, accents and emoji parts counted one by one";

} // namespace

std::size_t codePointCount(std::string_view utf8)
{
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), startsCodePoint));
}

std::size_t characterCount(std::string_view utf8)
{
    // No text has more characters than code points: a short one needs no break rules.
    auto codePoints = codePointCount(utf8);
    return codePoints <= 1 ? codePoints : base::graphemeClusterCount(utf8);
}

std::optional<std::string> textLengthFailure(std::string_view utf8)
{
    auto codePoints = codePointCount(utf8);
    if (codePoints <= kMaxTextCharacters)
        return std::nullopt;
    if (auto characters = characterCount(utf8); characters > kMaxTextCharacters) {
        return "This text has " + grouped(characters) + " characters, more than the " + grouped(kMaxTextCharacters)
            + " a text can hold. Shorten it to add it.";
    }
    if (codePoints <= kMaxTextCodePoints)
        return std::nullopt;
    return "This text has " + grouped(codePoints) + kCodePointsCounted + ", more than the "
        + grouped(kMaxTextCodePoints) + " a text can hold. Shorten it to add it.";
}

std::string_view textWithinBounds(std::string_view utf8)
{
    if (codePointCount(utf8) <= kMaxTextCharacters)
        return utf8;
    auto kept = base::leadingGraphemes(utf8, kMaxTextCharacters);
    auto codePointsEnd = bytesOfCodePoints(kept, kMaxTextCodePoints);
    if (codePointsEnd == kept.size())
        return kept;
    // Past the code points a text holds: back to the last character that ends within them.
    auto whole = base::graphemeClusterCount(kept.substr(0, codePointsEnd));
    auto within = base::leadingGraphemes(kept, whole);
    if (within.size() > codePointsEnd)
        within = base::leadingGraphemes(kept, whole - 1);
    // One character of more code points than a text holds is cut between its code points: some text is kept.
    return within.empty() ? kept.substr(0, codePointsEnd) : within;
}

std::string textCutDescription(std::string_view utf8)
{
    if (auto characters = characterCount(utf8); characters > kMaxTextCharacters) {
        return "a text of " + grouped(characters) + " characters was cut to the " + grouped(kMaxTextCharacters)
            + " a text can hold";
    }
    return "a text of " + grouped(codePointCount(utf8)) + kCodePointsCounted + " was cut to the "
        + grouped(kMaxTextCodePoints) + " a text can hold";
}

std::string grouped(std::size_t count)
{
    auto digits = std::to_string(count);
    for (auto at = std::ptrdiff_t(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(std::size_t(at), ",");
    return digits;
}

} // namespace design_bounds
