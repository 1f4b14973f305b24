#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace host {

// The local file that text dropped on the window names, if any. A file manager offering a file's plain-text form
// first has its drop reported as text: a file URL of this machine (no host, "localhost" or its own name) or an
// absolute path of something that exists. Other text (words, a web link, another machine's file) names none.
std::optional<std::filesystem::path> fileOfDroppedText(std::string_view text);

} // namespace host
