#pragma once

#include <filesystem>

#include "platform/base/Expected.h"

namespace av::detail {

// Fails when `finalPath` names no file, something is already there, or its folder does not exist.
base::Expected<void> checkNewOutputPath(const std::filesystem::path& finalPath);
// A name beside `finalPath` that no other writer uses: hidden, unique, ending in ".part".
std::filesystem::path temporaryPathBeside(const std::filesystem::path& finalPath);
// Renames `from` to `to` only when nothing is at `to` yet, so a finished file never replaces another.
base::Expected<void> moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace av::detail
