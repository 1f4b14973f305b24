#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/AlertRequest.h"

namespace shell {

// The credits the bundle's wallpaper pictures ask for, from the picture list that set-up copies into the
// bundle (lines "package | file | uses | author | licence", "#" comments): one line per author and licence
// naming the pictures, in the list's order. Empty when there is no list or it names no picture.
std::string pictureCreditsText(std::string_view list);
std::string pictureCreditsText(const std::filesystem::path& listFile);
// The same from the list in the bundle.
std::string bundledPictureCreditsText();

// The credits page: where the bundle's pictures, stickers, GIFs, drawings and templates come from and under
// which licences, the wallpaper pictures' named by `pictureCredits` (pictureCreditsText).
AlertRequest pictureCreditsAlert(const std::string& pictureCredits);
AlertRequest pictureCreditsAlert();

} // namespace shell
