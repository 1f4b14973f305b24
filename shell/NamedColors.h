#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/window/DynamicColor.h"

namespace shell {

// The app's named colours from the bundle's colour catalogue, one constant per name, made at its first use
// and kept for the run; each resolves to its light or dark value where it is drawn. A name with a system
// colour as fallback takes it when the catalogue lacks the colour; the others are then absent. Main thread.
class NamedColors {
public:
    // The colour of the catalogue, else the fallback; none when there is neither.
    static std::optional<ui::DynamicColor> resolve(std::string_view name, std::optional<ui::DynamicColor> fallback);

    static const std::optional<ui::DynamicColor>& mainBackground();
    static const std::optional<ui::DynamicColor>& graphicBackground();
    static const std::optional<ui::DynamicColor>& app_white();
    static const std::optional<ui::DynamicColor>& app_black();
    static const std::optional<ui::DynamicColor>& app_bright_gree();
    static const std::optional<ui::DynamicColor>& textWhite();
    static const std::optional<ui::DynamicColor>& text_subtool_highlight();
    static const std::optional<ui::DynamicColor>& text_subtool_default();
    static const std::optional<ui::DynamicColor>& textLightWhite();
    static const std::optional<ui::DynamicColor>& text_alignment_background();
    static const std::optional<ui::DynamicColor>& selected_border();
    static const std::optional<ui::DynamicColor>& edit_text_tool_default();
    static const std::optional<ui::DynamicColor>& edit_text_tool_highlight();
    static const std::optional<ui::DynamicColor>& ai_text_placholder();
    static const std::optional<ui::DynamicColor>& borderBlue();
    static const std::optional<ui::DynamicColor>& borderGray();
};

} // namespace shell
