#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/AppEnumerations.h"

namespace shell {

struct LMTemplate;

// The app's usage events, each built here and handed to cloud::Analytics::shared() at once. Every text
// parameter is always present; a missing one is sent as empty text. Main thread.

void logScreenView(std::string_view screenName);
// Nothing is sent for none or empty text.
void logContentSearch(const std::optional<std::string>& searchText, std::string_view area);
void logLocalGIF();
void logGIFSelection(bool isFirstGifService, bool isSticker);
void logAIImage(std::string_view prompt, std::string_view styleCaption, OpenAI_SIZE_TYPE);
void logStickerSource(std::string_view source, const std::optional<std::string>& category);
void logStockImage(std::string_view source, const std::optional<std::string>& category);
void logCanvas(std::string_view name, const std::optional<std::string>& category);
void logCollage(std::string_view name, const std::optional<std::string>& category);
void logTemplate(const LMTemplate&, const std::optional<std::string>& category);
void logFontSelection(std::string_view fontName, const std::optional<std::string>& category);
// The shared body of the four content events above.
void logContentEvent(std::string_view value, const std::optional<std::string>& category, std::string_view eventName,
    std::string_view valueKey);

} // namespace shell
