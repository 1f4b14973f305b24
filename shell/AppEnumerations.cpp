#include "shell/AppEnumerations.h"

#include <array>
#include <utility>

namespace shell {

namespace {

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

    constexpr std::array kAiSizes = {
        std::pair { OpenAI_SIZE_TYPE::square, std::string_view("1024x1024") },
        std::pair { OpenAI_SIZE_TYPE::landscape, std::string_view("1792x1024") },
        std::pair { OpenAI_SIZE_TYPE::portrait, std::string_view("1024x1792") },
    };

    template<typename Enum, size_t N>
    std::string_view lookUpRaw(const std::array<std::pair<Enum, std::string_view>, N>& table, Enum value)
    {
        for (auto& [candidate, raw] : table) {
            if (candidate == value)
                return raw;
        }
        return {};
    }

    template<typename Enum, size_t N>
    std::optional<Enum> lookUpCase(const std::array<std::pair<Enum, std::string_view>, N>& table, std::string_view raw)
    {
        for (auto& [candidate, candidateRaw] : table) {
            if (candidateRaw == raw)
                return candidate;
        }
        return std::nullopt;
    }

} // namespace

std::string_view rawValue(LM_APP_TARGET value)
{
    return lookUpRaw(kAppTargets, value);
}

std::string_view rawValue(LM_MODE value)
{
    return lookUpRaw(kModes, value);
}

std::string_view rawValue(MEME_STYLE value)
{
    return lookUpRaw(kMemeStyles, value);
}

std::string_view rawValue(OpenAI_SIZE_TYPE value)
{
    return lookUpRaw(kAiSizes, value);
}

std::string_view caseName(OpenAI_SIZE_TYPE value)
{
    switch (value) {
    case OpenAI_SIZE_TYPE::square:
        return "square";
    case OpenAI_SIZE_TYPE::landscape:
        return "landscape";
    case OpenAI_SIZE_TYPE::portrait:
        return "portrait";
    }
    return {};
}

std::optional<LM_APP_TARGET> appTargetFromRawValue(std::string_view raw)
{
    return lookUpCase(kAppTargets, raw);
}

std::optional<LM_MODE> modeFromRawValue(std::string_view raw)
{
    return lookUpCase(kModes, raw);
}

std::optional<MEME_STYLE> memeStyleFromRawValue(std::string_view raw)
{
    return lookUpCase(kMemeStyles, raw);
}

std::optional<OpenAI_SIZE_TYPE> aiSizeFromRawValue(std::string_view raw)
{
    return lookUpCase(kAiSizes, raw);
}

std::optional<LM_INTERFACE_STYLE> interfaceStyleFromRawValue(std::int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<LM_INTERFACE_STYLE>(raw);
}

std::optional<LM_EDIT_SOURCE_TYPE> editSourceTypeFromRawValue(std::int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<LM_EDIT_SOURCE_TYPE>(raw);
}

} // namespace shell
