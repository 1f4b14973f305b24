#include "platform/text/detail/LongText.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "platform/base/Utf16.h"

namespace text::detail {

namespace {

    bool isMark(char32_t c)
    {
        return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0;
    }

    // Invisible marks that neither break a grapheme nor allow a line break, one for each UTF-8 length.
    std::string_view invisibleMarkOfLength(size_t length)
    {
        switch (length) {
        case 2:
            return "\xCD\x8F"; // U+034F combining grapheme joiner
        case 3:
            return "\xEF\xB8\x80"; // U+FE00 variation selector-1
        default:
            return "\xF3\xA0\x84\x80"; // U+E0100 variation selector-17
        }
    }

    // Calls `visit(start, length, runLength)` for each character, with the length of the run of marks it ends
    // (0 when it is no mark).
    template<typename Visit> void forEachCharacter(std::string_view utf8, Visit&& visit)
    {
        size_t run = 0;
        for (size_t i = 0; i < utf8.size();) {
            size_t start = i;
            auto c = base::decodeUtf8At(utf8, i);
            if (!c) {
                ++i;
                run = 0;
                continue;
            }
            run = isMark(*c) ? run + 1 : 0;
            visit(start, i - start, run);
        }
    }

} // namespace

MarkRunsBounded withMarkRunsBounded(std::string_view utf8)
{
    MarkRunsBounded bounded;
    forEachCharacter(utf8, [&](size_t start, size_t length, size_t run) {
        // Marks are at least two bytes long in UTF-8.
        if (run <= kMaximumShapedMarks || length < 2) {
            bounded.longestShapedRun = std::max(bounded.longestShapedRun, run);
            return;
        }
        if (!bounded.text)
            bounded.text.emplace(utf8);
        bounded.text->replace(start, length, invisibleMarkOfLength(length));
    });
    return bounded;
}

bool isLeftToRightOnly(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        auto c = base::decodeUtf8At(utf8, i);
        if (!c) {
            ++i;
            continue;
        }
        switch (u_charDirection(static_cast<UChar32>(*c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE:
            return false;
        default:
            break;
        }
    }
    return true;
}

} // namespace text::detail
