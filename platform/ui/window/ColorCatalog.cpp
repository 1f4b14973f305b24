/*
 * Keeps a map from names to light and dark colour pairs, filled from the bundle's file, from
 * further files and by single calls. Lookups, loadFile and setColor all load the bundle first, so
 * its values never overwrite later ones. Files pass through parseEntry and parseHex, and one bad
 * entry rejects the file before the map is touched.
 */
#include "platform/ui/window/ColorCatalog.h"

#include "platform/base/Bundle.h"
#include "platform/base/Hex.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace ui {

namespace {

    // None means malformed. A missing "dark" gives a fixed colour from "light", but a "dark" that
    // is present and unreadable rejects the entry instead of falling back.
    std::optional<DynamicColor> parseEntry(const base::Json& value)
    {
        if (value.is_string()) {
            auto color = ColorCatalog::parseHex(value.get<std::string>());
            if (!color)
                return std::nullopt;
            return DynamicColor(*color);
        }
        if (!value.is_object())
            return std::nullopt;
        auto light = value.find("light");
        if (light == value.end() || !light->is_string())
            return std::nullopt;
        auto lightColor = ColorCatalog::parseHex(light->get<std::string>());
        if (!lightColor)
            return std::nullopt;
        auto dark = value.find("dark");
        if (dark == value.end())
            return DynamicColor(*lightColor);
        if (!dark->is_string())
            return std::nullopt;
        auto darkColor = ColorCatalog::parseHex(dark->get<std::string>());
        if (!darkColor)
            return std::nullopt;
        return DynamicColor(*lightColor, *darkColor);
    }

} // namespace

ColorCatalog& ColorCatalog::shared()
{
    static ColorCatalog catalog;
    return catalog;
}

std::optional<gfx::Color> ColorCatalog::parseHex(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Only these lengths pass, so the digits below always form three or four whole pairs and fit
    // the array.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    std::string digits;
    if (text.size() == 3) {
        // Each digit is doubled: "F80" becomes "FF8800".
        for (char c : text)
            digits += std::string(2, c);
    } else {
        digits = std::string(text);
    }
    // Alpha starts at 255, so six digits give an opaque colour; "FF000080" gives 255, 0, 0, 128.
    int bytes[4] = { 0, 0, 0, 255 };
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        auto byte = base::hexByteValue(digits[2 * i], digits[2 * i + 1]);
        if (!byte)
            return std::nullopt;
        bytes[i] = *byte;
    }
    return gfx::Color::fromRGBA8(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::optional<DynamicColor> ColorCatalog::color(std::string_view name)
{
    loadBundleIfNeeded();
    // The map's transparent comparison lets a string_view be looked up without building a string.
    auto it = m_colors.find(name);
    if (it == m_colors.end())
        return std::nullopt;
    return it->second;
}

base::Expected<size_t> ColorCatalog::loadFile(const std::filesystem::path& path)
{
    // The bundle's colours come first, so what is loaded or set later wins.
    loadBundleIfNeeded();
    ASSIGN_OR_RETURN(base::Json json, base::readJsonFile(path));
    if (!json.is_object())
        return base::makeError(base::ErrorCode::Parse, "named colours must be an object", path.string());
    // Collected apart from m_colors, so an error halfway through leaves the catalogue as it was.
    std::map<std::string, DynamicColor, std::less<>> parsed;
    for (auto& [name, value] : json.items()) {
        auto color = parseEntry(value);
        if (!color)
            return base::makeError(base::ErrorCode::Parse, "malformed colour \"" + name + "\"", path.string());
        parsed[name] = *color;
    }
    for (auto& [name, color] : parsed)
        m_colors[name] = color;
    return parsed.size();
}

void ColorCatalog::setColor(std::string name, DynamicColor color)
{
    // Without this, a bundle load at the next lookup would replace the colour set here.
    loadBundleIfNeeded();
    m_colors[std::move(name)] = color;
}

void ColorCatalog::reset()
{
    m_colors.clear();
    m_bundleLoaded = false;
}

void ColorCatalog::loadBundleIfNeeded()
{
    if (m_bundleLoaded)
        return;
    // Set before loading because loadFile calls back into this method, which would otherwise
    // recurse without end. It also means a missing or malformed file is not tried again until
    // reset().
    m_bundleLoaded = true;
    auto path = base::Bundle::main().pathForResource("Colors", "json");
    if (!path)
        return;
    auto loaded = loadFile(*path);

    if (!loaded.hasValue())
        base::log("ColorCatalog: ", loaded.error().toString());
}

} // namespace ui
