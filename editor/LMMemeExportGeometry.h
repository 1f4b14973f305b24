#pragma once

#include <optional>

#include "platform/gfx/Rect.h"
#include "platform/text/Font.h"

// What an enlarged export changes on a canvas's meme captions: LMMemeCaptions saves it before the render and
// puts it back after. Only the captions and the exporter use it. Main thread.
struct LMMemeExportGeometry {
    double topMemeHeight { 0 };
    double bottomMemeHeight { 0 };
    std::optional<text::Font> topMemeFont;
    std::optional<text::Font> bottomMemeFont;
    std::optional<text::Font> keepCalmFont;
    std::optional<gfx::Rect> keepCalmBounds;
    gfx::Rect keepCalmImageFrame;
    gfx::Rect keepCalmLabelFrame;
};
