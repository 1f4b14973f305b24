#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/text/Font.h"

namespace base {
class UserDefaults;
}

// A weight as the project document stores it: a number (100..900) or the word "normal".
using FontWeightValue = std::variant<int, std::string>;

// What the text tools share about fonts: style and weight words for the project document and the way back
// from a stored family, style and weight to a font, with fallbacks. Class operations only; any thread.
class FontHelper {
public:
    struct StyleAndWeight {
        std::string style;
        FontWeightValue weight;
    };
    // The display-name lookup of the font catalogue (AppData.fontName).
    using CatalogueLookup = std::function<std::optional<std::string>(std::string_view displayName)>;

    static StyleAndWeight styleAndWeight(const std::optional<text::Font>&);
    static std::string faceName(std::string_view style, std::string_view weight);
    static std::optional<std::string> fontNameForFace(std::string_view face, std::string_view family);
    // With no lookup given, the app's font catalogue is asked.
    static std::optional<text::Font> font(std::string_view name, const std::optional<std::string>& style,
        const std::optional<std::string>& weight, double size, const CatalogueLookup& = {});
};

// The face word of a font: its face attribute, else its PostScript name.
std::string fontFaceWord(const text::Font&);

// The favourite fonts under "AppFavoriteFonts": font items, most recent first, at most 101, unique by
// "FontName".
inline constexpr std::string_view kAppFavoriteFontsKey = "AppFavoriteFonts";
inline constexpr size_t kMaximumFavoriteFonts = 101;
std::vector<base::Json> loadFavoriteFonts(base::UserDefaults&);
// Adds the item at the front of `list` and stores the whole list; items without a text "FontName" are ignored.
void addFavoriteFont(std::vector<base::Json>& list, const base::Json& item, base::UserDefaults&);
