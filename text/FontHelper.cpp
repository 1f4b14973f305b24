/*
 * Translates between fonts and the style and weight words of a project document, and keeps the
 * list of favourite fonts. styleAndWeight reads the words out of a font's face name; faceName
 * builds a face name from such words, which fontNameForFace then looks for within a family.
 * FontHelper::font chains these with further fallbacks, so it ends with the system font when
 * nothing closer is found. The favourites live in the caller's list, and addFavoriteFont writes
 * that list back to the user defaults on each accepted item.
 */
#include "text/FontHelper.h"

#include <cctype>
#include <charconv>

#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/text/FontRegistry.h"
#include "shell/AppData.h"

namespace {

bool contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

// A whole decimal number: an optional sign, then digits only.
std::optional<long> wholeNumber(std::string_view text)
{
    // The sign is skipped by hand because std::from_chars takes no leading plus. "+300" gives 300,
    // while "700px", a lone sign and a number too large for long give nothing.
    if (text.empty())
        return std::nullopt;
    size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (size_t i = start; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    }
    long value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return text[0] == '-' ? -value : value;
}

} // namespace

std::string fontFaceWord(const text::Font& font)
{
    return font.faceName().empty() ? font.fontName() : font.faceName();
}

FontHelper::StyleAndWeight FontHelper::styleAndWeight(const std::optional<text::Font>& font)
{
    std::string word = font ? base::asciiLowercased(fontFaceWord(*font)) : std::string();
    // A missing font leaves the word empty, which matches nothing and yields "normal" for both.
    // "SemiBold Italic" yields "italic" and 600.
    StyleAndWeight result { contains(word, "italic") ? "italic" : "normal", std::string("normal") };
    // Longer words first, so "extralight" and "semibold" are not taken for "light" and "bold".
    static const std::pair<std::string_view, int> kWeights[] = {
        { "thin", 100 },
        { "extralight", 200 },
        { "light", 300 },
        { "medium", 500 },
        { "semibold", 600 },
        { "bold", 700 },
        { "black", 800 },
        { "heavy", 900 },
    };
    // The first needle found wins, so the order of the table decides. A face with none of these
    // words, such as "Regular", keeps the word "normal" as its weight.
    for (auto& [needle, weight] : kWeights) {
        if (contains(word, needle)) {
            result.weight = weight;
            break;
        }
    }
    return result;
}

// The way back from styleAndWeight, with the same numbers for the same words. 700 with "italic"
// gives "BoldItalic"; "normal", 400 or an unlisted number adds no weight word, which leaves
// "Italic" or "Regular".
std::string FontHelper::faceName(std::string_view style, std::string_view weight)
{
    std::string lowerStyle = base::asciiLowercased(style);
    std::string lowerWeight = base::asciiLowercased(weight);
    std::string word;
    if (lowerWeight == "bold") {
        word = "Bold";
    } else if (auto number = wholeNumber(lowerWeight)) {
        switch (*number) {
        case 100:
            word = "Thin";
            break;
        case 200:
            word = "ExtraLight";
            break;
        case 300:
            word = "Light";
            break;
        case 500:
            word = "Medium";
            break;
        case 600:
            word = "SemiBold";
            break;
        case 700:
            word = "Bold";
            break;
        case 800:
            word = "Black";
            break;
        case 900:
            word = "Heavy";
            break;
        default:
            break;
        }
    }
    if (lowerStyle == "italic")
        word += "Italic";
    return word.empty() ? "Regular" : word;
}

std::optional<std::string> FontHelper::fontNameForFace(std::string_view face, std::string_view family)
{
    if (face.empty())
        return std::nullopt;
    std::string wanted = base::asciiLowercased(face);
    for (auto& name : text::FontRegistry::the().fontNames(family)) {
        // The size plays no part in the comparison: the font is made only to read its face word,
        // and the name is what gets returned.
        auto font = text::Font::named(name, 17);
        if (!font)
            continue;
        // Apart from ASCII case the face words must be equal; a partial match does not count.
        if (base::asciiLowercased(fontFaceWord(*font)) == wanted)
            return name;
    }
    return std::nullopt;
}

// Tries `name` as a font name first, then as a family holding the wanted face, then as a display
// name in the catalogue, then takes the family's first font that `fontNames` lists. The result
// always holds a font.
std::optional<text::Font> FontHelper::font(std::string_view name, const std::optional<std::string>& style,
    const std::optional<std::string>& weight, double size, const CatalogueLookup& lookup)
{
    if (auto named = text::Font::named(name, size))
        return named;
    if (style && weight && !style->empty() && !weight->empty()) {
        std::string face = faceName(*style, *weight);
        auto faceFontName = fontNameForFace(face, name);
        // The catalogue is asked only when the family has no such face, and it gets the original
        // name rather than the face, so style and weight do not influence its answer.
        if (!faceFontName)
            faceFontName = lookup ? lookup(name) : shell::AppData::shared().fontName(name);
        if (faceFontName) {
            if (auto found = text::Font::named(*faceFontName, size))
                return found;
        }
    }
    auto names = text::FontRegistry::the().fontNames(name);
    if (!names.empty()) {
        if (auto first = text::Font::named(names.front(), size))
            return first;
    }
    return text::Font::systemFont(size);
}

// Anything but an array counts as an empty list. The entries are copied without a check, so users
// of the list must expect items of other shapes.
std::vector<base::Json> loadFavoriteFonts(base::UserDefaults& defaults)
{
    auto value = defaults.object(kAppFavoriteFontsKey);
    if (!value || !value->is_array())
        return {};
    return std::vector<base::Json>(value->begin(), value->end());
}

void addFavoriteFont(std::vector<base::Json>& list, const base::Json& item, base::UserDefaults& defaults)
{
    if (!item.is_object() || item.empty())
        return;
    auto it = item.find("FontName");
    if (it == item.end() || !it->is_string())
        return;
    // Refers into `item`, so `item` must not be an element of `list`: the erase below would move
    // entries underneath it.
    const std::string& fontName = it->get_ref<const std::string&>();
    std::erase_if(list, [&](const base::Json& entry) {
        if (!entry.is_object())
            return false;
        auto name = entry.find("FontName");
        return name != entry.end() && name->is_string() && name->get_ref<const std::string&>() == fontName;
    });
    // Comes after the removal of the same font, so adding a known font again to a full list only
    // moves it to the front: 101 entries drop to 100 and nothing is cut off. A new font pushes out
    // the last one.
    if (list.size() >= kMaximumFavoriteFonts)
        list.pop_back();
    list.insert(list.begin(), item);
    defaults.set(kAppFavoriteFontsKey, base::Json(list));
    (void)defaults.synchronize();
}
