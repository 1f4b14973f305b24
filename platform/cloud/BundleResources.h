#pragma once

#include <filesystem>
#include <string_view>

namespace cloud {

// A file of the app bundle: $VANTOR_BUNDLE when set, else the "resources" folder next to the executable.
std::filesystem::path bundleResource(std::string_view name);

} // namespace cloud
