#pragma once

#include <string>
#include <string_view>

#include <unicode/unistr.h>

#include "platform/base/Utf16.h"

// For base's own sources only: ICU is private to this library.
namespace base::detail {

// The app's UTF-8 text as ICU's UTF-16 string and back.
inline icu::UnicodeString toUnicode(std::string_view utf8)
{
    std::u16string units = toUtf16(utf8);
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

inline std::string fromUnicode(const icu::UnicodeString& text)
{
    return toUtf8(std::u16string_view(text.getBuffer(), static_cast<size_t>(text.length())));
}

} // namespace base::detail
