#pragma once

#include <array>
#include <optional>
#include <string_view>

// The speech-bubble kinds; the raw value names the bubble template of the app bundle.
enum class LM_BUBBLE_TYPE {
    square,
    comic,
    thought,
    talk,
    none,
};

std::string_view rawValue(LM_BUBBLE_TYPE);
// Exact, case-sensitive match; none for any other text.
std::optional<LM_BUBBLE_TYPE> bubbleTypeFromRawValue(std::string_view);
// Shares (top, left, bottom, right) of the content box kept free for the bubble's border and tail.
std::array<float, 4> bubbleInnerBox(LM_BUBBLE_TYPE);
