#include "platform/text/detail/PangoSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <hb-ot.h>
#include <hb.h>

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
    // Pango refuses a negative size and keeps a default one; a font of no size draws nothing.
    pango_font_description_set_absolute_size(description.get(), std::max(0.0, font.pointSize()) * PANGO_SCALE);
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

namespace {

    // A font of the face at its design units, where advances are exact integers.
    hb_font_t* unitFontOf(hb_face_t* face)
    {
        // Never destroyed, like the faces it points into: fonts are asked for until the process ends.
        static auto& fonts = *new std::unordered_map<hb_face_t*, hb_font_t*>;
        auto it = fonts.find(face);
        if (it != fonts.end())
            return it->second;
        hb_font_t* font = hb_font_create(face);
        hb_ot_font_set_funcs(font);
        // The face is kept alive by the font; faces of the font map live as long as the process.
        fonts.emplace(face, font);
        return font;
    }

} // namespace

double glyphWidth(PangoFont* font, const PangoGlyphInfo& info, double pointSize)
{
    double width = fromPango(info.geometry.width);
    if (!font || info.geometry.width == 0 || (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        return width;
    hb_font_t* scaled = pango_font_get_hb_font(font);
    if (!scaled)
        return width;
    hb_face_t* face = hb_font_get_face(scaled);
    unsigned upem = hb_face_get_upem(face);
    int xScale = 0;
    int yScale = 0;
    hb_font_get_scale(scaled, &xScale, &yScale);
    if (upem == 0 || xScale == 0)
        return width;
    hb_position_t rounded = hb_font_get_glyph_h_advance(scaled, info.glyph);
    hb_position_t units = hb_font_get_glyph_h_advance(unitFontOf(face), info.glyph);
    // Pango's hb font works in Pango units at a size rounded to them; only the rounding of the nominal advance
    // is taken back, spacing and justification stay.
    double size = std::abs(xScale / kPangoScale - pointSize) < 1 ? pointSize : xScale / kPangoScale;
    double exact = static_cast<double>(units) * size / upem;
    return exact + (info.geometry.width - rounded) / kPangoScale;
}

double glyphStringWidth(PangoFont* font, const PangoGlyphString* glyphs, double pointSize, int first, int count)
{
    int end = count < 0 ? glyphs->num_glyphs : std::min(glyphs->num_glyphs, first + count);
    double width = 0;
    for (int i = first; i < end; ++i)
        width += glyphWidth(font, glyphs->glyphs[i], pointSize);
    return width;
}

} // namespace text::detail
