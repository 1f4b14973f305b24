#include "platform/gfx/detail/XmlEntities.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/base/Strings.h"

namespace gfx::detail {

namespace {

    // The name in encoding="..." of the XML declaration, if there is one.
    std::string_view declaredEncoding(std::string_view text)
    {
        if (!text.starts_with("<?xml"))
            return {};
        std::string_view declaration = text.substr(0, text.find("?>"));
        size_t at = declaration.find("encoding");
        if (at == std::string_view::npos)
            return {};
        at = declaration.find_first_of("\"'", at);
        if (at == std::string_view::npos)
            return {};
        size_t end = declaration.find(declaration[at], at + 1);
        return end == std::string_view::npos ? std::string_view {} : declaration.substr(at + 1, end - at - 1);
    }

    // Encodings in which the ASCII characters of markup are the bytes of those characters (UTF-16 and UTF-32
    // once their zero bytes are dropped), so a search for "<!ENTITY" cannot miss.
    bool keepsMarkupAscii(std::string_view encoding)
    {
        static constexpr std::array kFamilies = { "utf-8", "utf8", "utf-16", "utf-32", "ucs-2", "ucs-4", "us-ascii",
            "ascii", "iso-8859-", "iso8859-", "latin", "windows-", "cp125", "shift_jis", "sjis", "euc-", "gb2312",
            "gbk", "gb18030", "big5", "koi8-" };
        std::string name = base::asciiLowercased(encoding);
        return std::any_of(
            kFamilies.begin(), kFamilies.end(), [&](const char* family) { return name.starts_with(family); });
    }

} // namespace

base::Expected<void> refuseEntityDeclarations(std::string_view xml)
{
    // "<?xm" in EBCDIC, which the XML readers recognise without any declaration.
    if (xml.starts_with("\x4C\x6F\xA7\x94"))
        return base::makeError(base::ErrorCode::Unsupported, "XML in EBCDIC is not supported");
    // UTF-16 and UTF-32 put zero bytes beside every ASCII character; without them the markup reads as ASCII.
    std::string text;
    text.reserve(xml.size());
    std::copy_if(xml.begin(), xml.end(), std::back_inserter(text), [](char c) { return c != '\0'; });
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    else if (body.starts_with("\xFE\xFF") || body.starts_with("\xFF\xFE"))
        body.remove_prefix(2);
    if (std::string_view encoding = declaredEncoding(body); !encoding.empty() && !keepsMarkupAscii(encoding))
        return base::makeError(
            base::ErrorCode::Unsupported, "XML in the encoding \"" + std::string(encoding) + "\" is not supported");
    size_t doctype = body.find("<!DOCTYPE");
    if (doctype != std::string_view::npos && body.find("<!ENTITY", doctype) != std::string_view::npos)
        return base::makeError(base::ErrorCode::Unsupported, "XML that declares entities is not supported");
    return {};
}

} // namespace gfx::detail
