#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/ui/Forward.h"

namespace shell {

// The credits the bundle's wallpaper pictures ask for, from the picture list that set-up copies into the
// bundle (lines "package | file | uses | author | licence", "#" comments): one line per author and licence
// naming the pictures, in the list's order. Empty when there is no list or it names no picture.
std::string pictureCreditsText(std::string_view list);
std::string pictureCreditsText(const std::filesystem::path& listFile);
// The same from the list in the bundle.
std::string bundledPictureCreditsText();

// The credits page's text: where the bundle's pictures, stickers, GIFs, drawings and templates come from and
// under which licences, the wallpaper pictures' named by `pictureCredits` (pictureCreditsText).
std::string pictureCreditsPage(const std::string& pictureCredits);

// The credits page as a screen to present: "Picture Credits" over the page's text, which scrolls (it is taller
// than a phone), and a Done button that dismisses it.
Ref<ui::ViewController> makePictureCreditsScreen(const std::string& pageText);

} // namespace shell
