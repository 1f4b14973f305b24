#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop {

// The user's pictures folder: $XDG_PICTURES_DIR, else the XDG_PICTURES_DIR line of the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs). None when neither names one, or when it is the
// home folder itself (which the user-dirs file uses to turn a folder off).
std::optional<std::filesystem::path> picturesFolder();

// The XDG_PICTURES_DIR value of a user-dirs file's text: "$HOME/..." or an absolute path, in double quotes.
std::optional<std::filesystem::path> parsePicturesFolder(std::string_view userDirs, const std::filesystem::path& home);

} // namespace desktop
