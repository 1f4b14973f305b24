/*
 * Finds colour tokens in one left-to-right scan that colorTokens and replaceColorToken share, so
 * both agree on what a whole token is. The text is not parsed as XML.
 */
#include "catalogues/screens/SVGColorTokens.h"

#include <algorithm>
#include <functional>

namespace svgcolors {

namespace {

    bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // Calls `found` with the position and length of every whole token, in text order.
    void forEachToken(std::string_view svg, const std::function<void(size_t, size_t)>& found)
    {
        size_t at = 0;
        while ((at = svg.find('#', at)) != std::string_view::npos) {
            size_t digits = 0;
            while (at + 1 + digits < svg.size() && isHexDigit(svg[at + 1 + digits]))
                ++digits;
            // The "#" of "&#123;" follows an ampersand, so its three digits are no colour. A run
            // of 5 or 7 digits is not reported either.
            bool reference = at > 0 && svg[at - 1] == '&';
            if (!reference && (digits == 3 || digits == 4 || digits == 6 || digits == 8))
                found(at, digits + 1);
            at += 1 + digits;
        }
    }

} // namespace

std::vector<std::string> colorTokens(std::string_view svg)
{
    std::vector<std::string> tokens;
    forEachToken(svg, [&](size_t at, size_t length) {
        std::string token(svg.substr(at, length));
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end())
            tokens.push_back(std::move(token));
    });
    return tokens;
}

std::string replaceColorToken(std::string_view svg, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(svg.size());
    size_t copied = 0;
    forEachToken(svg, [&](size_t at, size_t length) {
        if (svg.substr(at, length) != from)
            return;
        // Copies the gap since the last match, then the new token: "x#fff;" with "#000" gives
        // "x#000", and the tail ";" follows after the scan. Inserted text is not scanned again.
        out.append(svg.substr(copied, at - copied));
        out.append(to);
        copied = at + length;
    });
    out.append(svg.substr(copied));
    return out;
}

} // namespace svgcolors
