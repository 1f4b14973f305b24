/*
 * Reads the border packs out of the asset catalogue and builds the names and addresses of their
 * pictures. The functions work only from the JSON and base address they are given and keep no
 * state. A field that is missing or of the wrong type takes a default, and a missing base address
 * gives no address instead of a broken one.
 */
#include "editor/LMBorderCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace border_catalogue {

namespace {

    std::string text(const base::Json& object, const char* key, const char* fallback)
    {
        auto* value = base::member(object, key);
        return value && value->is_string() ? value->get<std::string>() : std::string(fallback);
    }

    // Only whole numbers count: a value stored as 3.0 is a floating-point number and gives the
    // fallback.
    int integer(const base::Json& object, const char* key, int fallback)
    {
        auto* value = base::member(object, key);
        return value && value->is_number_integer() ? value->get<int>() : fallback;
    }

    // Works in two steps, first the pattern and then the number: 3 digits make "%03d", which turns
    // 7 into "007". The clamp keeps the width to one digit, so both buffers suffice. A number
    // longer than the width is not cut.
    std::string fileName(const std::string& prefix, int digits, int n, const std::string& extension)
    {
        char pattern[32];
        std::snprintf(pattern, sizeof pattern, "%%0%dd", std::clamp(digits, 0, 9));
        char number[32];
        std::snprintf(number, sizeof number, pattern, n);
        return prefix + number + "." + extension;
    }

    std::optional<std::string> under(
        const std::optional<base::Url>& base, std::initializer_list<std::string> components)
    {
        if (!base)
            return std::nullopt;
        auto url = *base;
        for (const auto& component : components)
            url = url.appendingPathComponent(component);
        return url.absoluteString();
    }

} // namespace

std::optional<base::Url> baseURL(const base::Json& assets)
{
    auto* borders = base::member(assets, "Borders");
    auto* cdn = base::member(assets, "CDNPath");
    if (!borders || !borders->is_object() || !cdn || !cdn->is_string())
        return std::nullopt;
    auto url = base::Url::parse(cdn->get<std::string>());
    if (!url)
        return std::nullopt;
    return url->appendingPathComponent(text(*borders, "Path", ""), true);
}

std::vector<base::Json> packs(const base::Json& assets)
{
    std::vector<base::Json> list;
    auto* borders = base::member(assets, "Borders");
    auto* items = borders ? base::member(*borders, "items") : nullptr;
    if (!items || !items->is_array())
        return list;
    // Skipped entries close up, so an index in the result may differ from the one in "items".
    for (const auto& item : *items) {
        if (item.is_object())
            list.push_back(item);
    }
    return list;
}

base::Json customEntry()
{
    return base::Json { { "Name", "Custom" }, { "Thumb", "custom_border" } };
}

// Compares the whole entry, so one with an additional key is not the custom entry.
bool isCustomEntry(const base::Json& entry)
{
    return entry == customEntry();
}

std::string thumbnailFileName(const base::Json& pack, int n)
{
    return fileName(text(pack, "ThumbnailPrefix", "thumb"), integer(pack, "ThumbnailDigits", 1), n,
        text(pack, "ThumbnailExt", "jpg"));
}

// The digit count is shared with the thumbnails: with all defaults, border 2 is img2.png beside
// thumb2.jpg.
std::string imageFileName(const base::Json& pack, int n)
{
    return fileName(
        text(pack, "PathPrefix", "img"), integer(pack, "ThumbnailDigits", 1), n, text(pack, "PathExt", "png"));
}

int itemCount(const base::Json& pack)
{
    return std::max(0, integer(pack, "ItemCount", 0));
}

std::optional<std::string> packThumbnailURL(const std::optional<base::Url>& base, const base::Json& pack)
{
    return under(base, { text(pack, "Thumb", "") });
}

std::optional<std::string> borderThumbnailURL(const std::optional<base::Url>& base, const base::Json& pack, int n)
{
    return under(base, { text(pack, "Path", ""), thumbnailFileName(pack, n) });
}

std::optional<std::string> borderImageURL(const std::optional<base::Url>& base, const base::Json& pack, int n)
{
    return under(base, { text(pack, "Path", ""), imageFileName(pack, n) });
}

} // namespace border_catalogue
