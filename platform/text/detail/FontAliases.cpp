/*
 * Maps a lower-case font name to faces that can replace it, or to a weight and slant of the system
 * font. A fixed table of exact names is searched first, and names it lacks are then tested against
 * system font prefixes, with the style read from the suffix. The two kinds of answer differ in
 * which field is filled: a table hit lists PostScript names, a system name sets systemWeight.
 */
#include "platform/text/detail/FontAliases.h"

#include <array>
#include <string>

namespace text::detail {

namespace {

    // Slots beyond the given names are empty views, which fontAlias skips. The views point at
    // string literals, so the copies handed out in a FontAlias stay valid for the whole run.
    struct AliasEntry {
        std::string_view name;
        std::array<std::string_view, 3> postScriptNames;
    };

    // Liberation fonts are metric-compatible with the Arial, Times New Roman and Courier New families, so
    // documents written with those names keep their line breaks. Anton (bundled) is the condensed heavy face
    // memes expect from Impact; DejaVu Sans Condensed Bold is the stand-in when the bundle lacks it.
    constexpr std::array kAliases = {
        AliasEntry { "arial", { "LiberationSans" } },
        AliasEntry { "arialmt", { "LiberationSans" } },
        AliasEntry { "arial-boldmt", { "LiberationSans-Bold" } },
        AliasEntry { "arial-italicmt", { "LiberationSans-Italic" } },
        AliasEntry { "arial-bolditalicmt", { "LiberationSans-BoldItalic" } },
        AliasEntry { "helvetica", { "LiberationSans" } },
        AliasEntry { "helvetica-bold", { "LiberationSans-Bold" } },
        AliasEntry { "helvetica-oblique", { "LiberationSans-Italic" } },
        AliasEntry { "helvetica-boldoblique", { "LiberationSans-BoldItalic" } },
        AliasEntry { "helveticaneue", { "LiberationSans" } },
        AliasEntry { "helveticaneue-bold", { "LiberationSans-Bold" } },
        AliasEntry { "helveticaneue-italic", { "LiberationSans-Italic" } },
        AliasEntry { "helveticaneue-bolditalic", { "LiberationSans-BoldItalic" } },
        AliasEntry { "impact", { "Anton-Regular", "DejaVuSansCondensed-Bold" } },
        AliasEntry { "timesnewromanpsmt", { "LiberationSerif" } },
        AliasEntry { "timesnewromanps-boldmt", { "LiberationSerif-Bold" } },
        AliasEntry { "timesnewromanps-italicmt", { "LiberationSerif-Italic" } },
        AliasEntry { "timesnewromanps-bolditalicmt", { "LiberationSerif-BoldItalic" } },
        AliasEntry { "times new roman", { "LiberationSerif" } },
        AliasEntry { "times-roman", { "LiberationSerif" } },
        AliasEntry { "times-bold", { "LiberationSerif-Bold" } },
        AliasEntry { "couriernewpsmt", { "LiberationMono" } },
        AliasEntry { "couriernewps-boldmt", { "LiberationMono-Bold" } },
        AliasEntry { "courier new", { "LiberationMono" } },
        AliasEntry { "courier", { "LiberationMono" } },
        AliasEntry { "courier-bold", { "LiberationMono-Bold" } },
        AliasEntry { "comicsansms", { "ComicNeue-Regular" } },
        AliasEntry { "comic sans ms", { "ComicNeue-Regular" } },
        AliasEntry { "comicsansms-bold", { "ComicNeue-Bold" } },
    };

    struct WeightWord {
        std::string_view word;
        int weight;
    };

    // Longest words first, so "semibold" is not read as "bold".
    constexpr std::array kWeightWords = {
        WeightWord { "ultralight", 100 },
        WeightWord { "semibold", 600 },
        WeightWord { "regular", 400 },
        WeightWord { "medium", 500 },
        WeightWord { "light", 300 },
        WeightWord { "heavy", 800 },
        WeightWord { "black", 900 },
        WeightWord { "thin", 200 },
        WeightWord { "bold", 700 },
    };

    // The platform's private system font names (".SFUI-Semibold", "SFProText-Bold")
    // show up in documents written on the phone.
    std::optional<FontAlias> systemFontAlias(std::string_view lowerName)
    {
        constexpr std::array kPrefixes = { std::string_view(".sf"), std::string_view("sfpro"), std::string_view("sfui"),
            std::string_view("system font") };
        bool isSystem = false;
        for (auto prefix : kPrefixes)
            isSystem = isSystem || lowerName.starts_with(prefix);
        if (!isSystem)
            return std::nullopt;
        FontAlias alias;
        // Set before the style is read, so a system name without a weight word still has a
        // systemWeight, which marks it as the system font.
        alias.systemWeight = 400;
        // The style is what follows the last dash: "sfprotext-bolditalic" gives "bolditalic",
        // hence weight 700 and italic. A name without a dash has an empty style and stays at 400,
        // upright.
        auto dash = lowerName.rfind('-');
        std::string_view style = dash == std::string_view::npos ? std::string_view() : lowerName.substr(dash + 1);
        // The first match wins, so the order of the table matters: "ultralight" also contains
        // "light" and would become 300 instead of 100 if "light" came earlier.
        for (auto& entry : kWeightWords) {
            if (style.find(entry.word) != std::string_view::npos) {
                alias.systemWeight = entry.weight;
                break;
            }
        }
        alias.italic = style.find("italic") != std::string_view::npos;
        return alias;
    }

} // namespace

// Names are compared exactly, so a capital letter in the argument would miss the table and the
// prefixes alike. Table hits leave italic false even for "arial-italicmt", since the slant is part
// of the replacement's PostScript name.
std::optional<FontAlias> fontAlias(std::string_view lowerName)
{
    for (auto& entry : kAliases) {
        if (entry.name != lowerName)
            continue;
        FontAlias alias;
        for (auto name : entry.postScriptNames) {
            if (!name.empty())
                alias.postScriptNames.push_back(name);
        }
        return alias;
    }
    // Gives nullopt when the name has no system prefix either.
    return systemFontAlias(lowerName);
}

} // namespace text::detail
