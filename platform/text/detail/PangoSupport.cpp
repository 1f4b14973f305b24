#include "platform/text/detail/PangoSupport.h"

#include <cstring>

#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"

namespace text::detail {

namespace {

    constexpr std::string_view kPinnedPrefix = "vantor-face:";

} // namespace

std::recursive_mutex& textLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::string pinnedFamilyName(const std::string& postScriptName)
{
    return std::string(kPinnedPrefix) + postScriptName;
}

bool parsePinnedFamilyName(const char* family, std::string& postScriptName)
{
    if (!family || std::strncmp(family, kPinnedPrefix.data(), kPinnedPrefix.size()) != 0)
        return false;
    postScriptName = family + kPinnedPrefix.size();
    return true;
}

FontDescriptionPtr fontDescription(const Font& font)
{
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), pinnedFamilyName(font.fontName()).c_str());
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.face().weight()));
    pango_font_description_set_style(description.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    return description;
}

GObjectPtr<PangoContext> createContext()
{
    std::lock_guard lock(textLock());
    GObjectPtr<PangoContext> context(pango_font_map_create_context(FontRegistry::the().fontMap()));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    return context;
}

} // namespace text::detail
