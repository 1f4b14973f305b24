#pragma once

#include <string_view>

namespace gfx {

// The copy of a sticker at the size of a sticker browser cell, which the app writes beside each sticker after
// every save and the browser reads straight into a cell: a bitmap file (BitmapFile.h) of this name, drawn at most
// this many pixels on its longer side (a phone's cell). Here, because the app and the browser share no module
// above this one.
inline constexpr std::string_view kStickerCellFile = "sticker-cell.bitmap";
inline constexpr int kStickerCellSide = 288;

} // namespace gfx
