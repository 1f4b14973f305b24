/*
 * Looks up the app's colours by name in the shared colour catalogue and hands out references to
 * the results. Each accessor passes its own name and fallback to resolve on its first call and
 * stores the answer in a function-local static, so later calls skip the lookup. The catalogue
 * therefore has to hold its colours before the first accessor call: an answer of fallback or none
 * also stays for the run.
 */
#include "shell/NamedColors.h"

#include "platform/ui/window/ColorCatalog.h"

namespace shell {

std::optional<ui::DynamicColor> NamedColors::resolve(std::string_view name, std::optional<ui::DynamicColor> fallback)
{
    // The catalogue wins over the fallback. Nothing is cached here, so a direct call looks the
    // name up again each time.
    if (auto color = ui::ColorCatalog::shared().color(name))
        return color;
    return fallback;
}

const std::optional<ui::DynamicColor>& NamedColors::mainBackground()
{
    // The returned reference points at this static and so stays valid after the call; a plain
    // local would leave it dangling.
    static const auto color = resolve("mainBackground", ui::DynamicColor(gfx::Color::white()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::graphicBackground()
{
    static const auto color = resolve("graphicBackground", ui::DynamicColor(gfx::Color::black()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::app_white()
{
    static const auto color = resolve("app_white", ui::DynamicColor(gfx::Color::white()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::app_black()
{
    static const auto color = resolve("app_black", ui::DynamicColor(gfx::Color::black()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::app_bright_gree()
{
    // Full green without red or blue, the one fallback here that is neither white nor black.
    static const auto color = resolve("app_bright_gree", ui::DynamicColor(gfx::Color(0, 1, 0)));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::textWhite()
{
    static const auto color = resolve("textWhite", ui::DynamicColor(gfx::Color::white()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::text_subtool_highlight()
{
    static const auto color = resolve("text_subtool_highlight", ui::DynamicColor(gfx::Color::white()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::text_subtool_default()
{
    static const auto color = resolve("text_subtool_default", ui::DynamicColor(gfx::Color::white()));
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::textLightWhite()
{
    // From here down no fallback is given, so a name the catalogue lacks yields an empty optional;
    // callers must check before dereferencing.
    static const auto color = resolve("textLightWhite", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::text_alignment_background()
{
    static const auto color = resolve("text_alignment_background", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::selected_border()
{
    static const auto color = resolve("selected_border", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::edit_text_tool_default()
{
    static const auto color = resolve("edit_text_tool_default", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::edit_text_tool_highlight()
{
    static const auto color = resolve("edit_text_tool_highlight", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::ai_text_placholder()
{
    static const auto color = resolve("ai_text_placholder", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::borderBlue()
{
    static const auto color = resolve("borderBlue", std::nullopt);
    return color;
}

const std::optional<ui::DynamicColor>& NamedColors::borderGray()
{
    static const auto color = resolve("borderGray", std::nullopt);
    return color;
}

} // namespace shell
