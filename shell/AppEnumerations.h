#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace shell {

// The enumerations every screen shares. Text-backed ones compare and travel by their raw values (project
// documents store LM_MODE's, the web catalogue receives LM_APP_TARGET's as "app"); building one from any
// other raw value gives nothing.

// The edition being run.
enum class LM_APP_TARGET {
    _NONE,
    _LUMETTO,
    _Jestora,
    _Glyphor,
    _Talewisp,
    _Foliant,
    _Pinwell,
    _VANTOR,
    _Lettrix,
    _Decalio,
    _Facette,
};

// The editing mode.
enum class LM_MODE {
    _PHOTO,
    _COLLAGE,
    _DESIGN,
    _TOUCHUP,
    _MEME,
};

// The chosen appearance; the raw value is stored under "AppInterfaceStyle".
enum class LM_INTERFACE_STYLE {
    _AUTO = 0,
    _LIGHT = 1,
    _DARK = 2,
};

// What the editing screen starts from.
enum class LM_EDIT_SOURCE_TYPE {
    _IMAGE = 0,
    _GIF = 1,
    _VIDEO = 2,
};

// The meme layouts, in case order.
enum class MEME_STYLE {
    _NONE,
    _STANDARD,
    _FREE,
    _KEEP_CALM,
    _WHITE_BORDER,
    _BLACK_BORDER,
    _BLACK_LINE,
    _QUOTE,
    _TOP_BOTTOM,
};

// The sizes of a generated AI image.
enum class OpenAI_SIZE_TYPE {
    square,
    landscape,
    portrait,
};

std::string_view rawValue(LM_APP_TARGET);
std::string_view rawValue(LM_MODE);
std::string_view rawValue(MEME_STYLE);
// "1024x1024", "1792x1024" or "1024x1792".
std::string_view rawValue(OpenAI_SIZE_TYPE);
// "square", "landscape" or "portrait", as analytics sends it.
std::string_view caseName(OpenAI_SIZE_TYPE);

std::optional<LM_APP_TARGET> appTargetFromRawValue(std::string_view);
std::optional<LM_MODE> modeFromRawValue(std::string_view);
std::optional<MEME_STYLE> memeStyleFromRawValue(std::string_view);
std::optional<OpenAI_SIZE_TYPE> aiSizeFromRawValue(std::string_view);
// Only 0 to 2 give a value.
std::optional<LM_INTERFACE_STYLE> interfaceStyleFromRawValue(std::int64_t);
std::optional<LM_EDIT_SOURCE_TYPE> editSourceTypeFromRawValue(std::int64_t);

} // namespace shell
