#include "shell/NamedColors.h"

#include "platform/base/Bundle.h"
#include "platform/base/Json.h"
#include "shell/HexColor.h"

namespace shell {

namespace {

    std::optional<NamedColor> resolveNamed(std::string_view name, std::optional<gfx::Color> fallback)
    {
        if (auto color = NamedColors::fromCatalogue(name, base::Bundle::main().resourcePath()))
            return color;
        if (fallback)
            return NamedColor { *fallback, *fallback };
        return std::nullopt;
    }

} // namespace

std::optional<NamedColor> NamedColors::fromCatalogue(std::string_view name, const std::filesystem::path& bundlePath)
{
    auto file = base::Bundle(bundlePath).pathForResource("Colors", "json");
    if (!file)
        return std::nullopt;
    auto catalogue = base::readJsonFile(*file);
    if (!catalogue.hasValue())
        return std::nullopt;
    auto* entry = base::member(catalogue.value(), name);
    if (!entry || !entry->is_object())
        return std::nullopt;
    auto* light = base::member(*entry, "light");
    if (!light || !light->is_string())
        return std::nullopt;
    auto* dark = base::member(*entry, "dark");
    auto lightColor = colorFromHexString(light->get_ref<const std::string&>());
    auto darkColor = dark && dark->is_string() ? colorFromHexString(dark->get_ref<const std::string&>()) : lightColor;
    return NamedColor { lightColor, darkColor };
}

const std::optional<NamedColor>& NamedColors::mainBackground()
{
    static const auto color = resolveNamed("mainBackground", std::optional<gfx::Color>(gfx::Color::fromWhite(1)));
    return color;
}

const std::optional<NamedColor>& NamedColors::graphicBackground()
{
    static const auto color = resolveNamed("graphicBackground", std::optional<gfx::Color>(gfx::Color::fromWhite(0)));
    return color;
}

const std::optional<NamedColor>& NamedColors::app_white()
{
    static const auto color = resolveNamed("app_white", std::optional<gfx::Color>(gfx::Color::fromWhite(1)));
    return color;
}

const std::optional<NamedColor>& NamedColors::app_black()
{
    static const auto color = resolveNamed("app_black", std::optional<gfx::Color>(gfx::Color::fromWhite(0)));
    return color;
}

const std::optional<NamedColor>& NamedColors::app_bright_gree()
{
    static const auto color = resolveNamed("app_bright_gree", std::optional<gfx::Color>(gfx::Color(0, 1, 0)));
    return color;
}

const std::optional<NamedColor>& NamedColors::textWhite()
{
    static const auto color = resolveNamed("textWhite", std::optional<gfx::Color>(gfx::Color::fromWhite(1)));
    return color;
}

const std::optional<NamedColor>& NamedColors::text_subtool_highlight()
{
    static const auto color
        = resolveNamed("text_subtool_highlight", std::optional<gfx::Color>(gfx::Color::fromWhite(1)));
    return color;
}

const std::optional<NamedColor>& NamedColors::text_subtool_default()
{
    static const auto color = resolveNamed("text_subtool_default", std::optional<gfx::Color>(gfx::Color::fromWhite(1)));
    return color;
}

const std::optional<NamedColor>& NamedColors::textLightWhite()
{
    static const auto color = resolveNamed("textLightWhite", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::text_alignment_background()
{
    static const auto color = resolveNamed("text_alignment_background", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::selected_border()
{
    static const auto color = resolveNamed("selected_border", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::edit_text_tool_default()
{
    static const auto color = resolveNamed("edit_text_tool_default", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::edit_text_tool_highlight()
{
    static const auto color = resolveNamed("edit_text_tool_highlight", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::ai_text_placholder()
{
    static const auto color = resolveNamed("ai_text_placholder", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::borderBlue()
{
    static const auto color = resolveNamed("borderBlue", std::nullopt);
    return color;
}

const std::optional<NamedColor>& NamedColors::borderGray()
{
    static const auto color = resolveNamed("borderGray", std::nullopt);
    return color;
}

} // namespace shell
