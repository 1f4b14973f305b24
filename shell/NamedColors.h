#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/gfx/Color.h"

namespace shell {

// A colour of the app's asset catalogue with its light and dark appearance; drawing code picks the one of
// the current appearance. A value type.
struct NamedColor {
    gfx::Color light;
    gfx::Color dark;

    gfx::Color resolved(bool darkAppearance) const { return darkAppearance ? dark : light; }
    bool operator==(const NamedColor&) const = default;
};

// The named colours of the asset catalogue ("Colors.json" in the bundle: {"name": {"light": hex, "dark":
// hex}}), one constant per name, made at its first use and kept for the run. A name with a system-colour
// fallback takes it when the catalogue lacks the colour; the others are then absent. Main thread.
class NamedColors {
public:
    // The catalogue's colour of that name, read now.
    static std::optional<NamedColor> fromCatalogue(std::string_view name, const std::filesystem::path& bundlePath);

    static const std::optional<NamedColor>& mainBackground();
    static const std::optional<NamedColor>& graphicBackground();
    static const std::optional<NamedColor>& app_white();
    static const std::optional<NamedColor>& app_black();
    static const std::optional<NamedColor>& app_bright_gree();
    static const std::optional<NamedColor>& textWhite();
    static const std::optional<NamedColor>& text_subtool_highlight();
    static const std::optional<NamedColor>& text_subtool_default();
    static const std::optional<NamedColor>& textLightWhite();
    static const std::optional<NamedColor>& text_alignment_background();
    static const std::optional<NamedColor>& selected_border();
    static const std::optional<NamedColor>& edit_text_tool_default();
    static const std::optional<NamedColor>& edit_text_tool_highlight();
    static const std::optional<NamedColor>& ai_text_placholder();
    static const std::optional<NamedColor>& borderBlue();
    static const std::optional<NamedColor>& borderGray();
};

} // namespace shell
