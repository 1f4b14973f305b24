#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "shell/AppEnumerations.h"

// One entry of the meme style chooser: a layout, its picture and its title. A plain value of the chooser.
class LMMemeStyleItem {
public:
    LMMemeStyleItem() = default;
    // The picture is the app image of that name; none when the asset is missing.
    LMMemeStyleItem(shell::MEME_STYLE, const std::optional<std::string>& imageName, std::optional<std::string> title);

    std::optional<shell::MEME_STYLE> type;
    Ref<gfx::Image> image;
    std::optional<std::string> title;

    // The eight styles the chooser offers, in its order ("none" is never offered).
    static std::vector<LMMemeStyleItem> chooserItems();
};
