/*
 * Turns the shared enumerations into their raw values and back. Each text-backed enumeration has
 * one table of value and text pairs that serves both directions, so a text written out is looked
 * up again in the table it came from. The AI sizes have a second table that is only read outwards.
 * The two number-backed enumerations need no table: a range check and a cast do the work.
 */
#include "shell/AppEnumerations.h"

#include <array>
#include <utility>

#include "shell/RawValues.h"

namespace shell {

namespace {

    // The texts are not the enumerators' names: _Jestora travels as "meme" and _VANTOR as "zovoz".
    // Renaming an enumerator must leave its text alone, and a new edition needs a row here.
    constexpr std::array kAppTargets = {
        std::pair { LM_APP_TARGET::_NONE, std::string_view("none") },
        std::pair { LM_APP_TARGET::_LUMETTO, std::string_view("Lumetto") },
        std::pair { LM_APP_TARGET::_Jestora, std::string_view("meme") },
        std::pair { LM_APP_TARGET::_Glyphor, std::string_view("icon") },
        std::pair { LM_APP_TARGET::_Talewisp, std::string_view("story") },
        std::pair { LM_APP_TARGET::_Foliant, std::string_view("cover") },
        std::pair { LM_APP_TARGET::_Pinwell, std::string_view("social") },
        std::pair { LM_APP_TARGET::_VANTOR, std::string_view("zovoz") },
        std::pair { LM_APP_TARGET::_Lettrix, std::string_view("type") },
        std::pair { LM_APP_TARGET::_Decalio, std::string_view("sticker") },
        std::pair { LM_APP_TARGET::_Facette, std::string_view("emoji") },
    };

    // _PHOTO is stored as "edit". Changing a text would leave project documents saved with the old
    // one without a matching mode.
    constexpr std::array kModes = {
        std::pair { LM_MODE::_PHOTO, std::string_view("edit") },
        std::pair { LM_MODE::_COLLAGE, std::string_view("collage") },
        std::pair { LM_MODE::_DESIGN, std::string_view("design") },
        std::pair { LM_MODE::_TOUCHUP, std::string_view("touchup") },
        std::pair { LM_MODE::_MEME, std::string_view("meme") },
    };

    constexpr std::array kMemeStyles = {
        std::pair { MEME_STYLE::_NONE, std::string_view("none") },
        std::pair { MEME_STYLE::_STANDARD, std::string_view("standard") },
        std::pair { MEME_STYLE::_FREE, std::string_view("free") },
        std::pair { MEME_STYLE::_KEEP_CALM, std::string_view("keep_calm") },
        std::pair { MEME_STYLE::_WHITE_BORDER, std::string_view("white_border") },
        std::pair { MEME_STYLE::_BLACK_BORDER, std::string_view("black_border") },
        std::pair { MEME_STYLE::_BLACK_LINE, std::string_view("black_line") },
        std::pair { MEME_STYLE::_QUOTE, std::string_view("quote") },
        std::pair { MEME_STYLE::_TOP_BOTTOM, std::string_view("top_bottom") },
    };

    // Width comes first, so landscape is 1792 wide and 1024 high.
    constexpr std::array kAiSizes = {
        std::pair { OpenAI_SIZE_TYPE::square, std::string_view("1024x1024") },
        std::pair { OpenAI_SIZE_TYPE::landscape, std::string_view("1792x1024") },
        std::pair { OpenAI_SIZE_TYPE::portrait, std::string_view("1024x1792") },
    };

    // Kept apart from kAiSizes because one size has two texts. aiSizeFromRawValue reads the other
    // table, so "square" gives nothing there while "1024x1024" gives square.
    constexpr std::array kAiSizeCases = {
        std::pair { OpenAI_SIZE_TYPE::square, std::string_view("square") },
        std::pair { OpenAI_SIZE_TYPE::landscape, std::string_view("landscape") },
        std::pair { OpenAI_SIZE_TYPE::portrait, std::string_view("portrait") },
    };

} // namespace

std::string_view rawValue(LM_APP_TARGET value)
{
    return rawValueIn(kAppTargets, value);
}

std::string_view rawValue(LM_MODE value)
{
    return rawValueIn(kModes, value);
}

std::string_view rawValue(MEME_STYLE value)
{
    return rawValueIn(kMemeStyles, value);
}

std::string_view rawValue(OpenAI_SIZE_TYPE value)
{
    return rawValueIn(kAiSizes, value);
}

std::string_view caseName(OpenAI_SIZE_TYPE value)
{
    return rawValueIn(kAiSizeCases, value);
}

std::optional<LM_APP_TARGET> appTargetFromRawValue(std::string_view raw)
{
    return valueForRawIn(kAppTargets, raw);
}

std::optional<LM_MODE> modeFromRawValue(std::string_view raw)
{
    return valueForRawIn(kModes, raw);
}

std::optional<MEME_STYLE> memeStyleFromRawValue(std::string_view raw)
{
    return valueForRawIn(kMemeStyles, raw);
}

std::optional<OpenAI_SIZE_TYPE> aiSizeFromRawValue(std::string_view raw)
{
    return valueForRawIn(kAiSizes, raw);
}

std::optional<LM_INTERFACE_STYLE> interfaceStyleFromRawValue(std::int64_t raw)
{
    // Checked while still 64 bits wide: cast first to a 32-bit enumeration, 4294967296 would wrap
    // to 0 and pass for _AUTO. The upper bound is the last case and must grow with the
    // enumeration.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<LM_INTERFACE_STYLE>(raw);
}

std::optional<LM_EDIT_SOURCE_TYPE> editSourceTypeFromRawValue(std::int64_t raw)
{
    // The bounds follow _IMAGE to _VIDEO: 1 gives _GIF, while -1 and 3 give nothing.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<LM_EDIT_SOURCE_TYPE>(raw);
}

} // namespace shell
