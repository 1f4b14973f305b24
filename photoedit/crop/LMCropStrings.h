#pragma once

#include <string>
#include <string_view>

// The crop screen's texts by their English key (the key is the text when no translation is bundled).
std::string LMCropLocalizedString(std::string_view key);
