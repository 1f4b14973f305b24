#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <glib-object.h>
#include <pango/pangocairo.h>

#include "platform/text/Forward.h"

namespace text::detail {

// Pango's font map and its caches are not thread-safe; every use of Pango in this module holds this lock.
std::recursive_mutex& textLock();

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template<typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct FontDescriptionFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;

// The family name under which Pango asks for one exact face; the font map pins it to the face's file.
std::string pinnedFamilyName(const std::string& postScriptName);
// Returns the PostScript name when `family` is a pinned family name.
bool parsePinnedFamilyName(const char* family, std::string& postScriptName);

// A description of exactly this face at this size (in points of user space).
FontDescriptionPtr fontDescription(const Font&);

// A context on the registry's font map with hinting off and unrounded glyph positions, so that layout is
// the same at every scale and metrics grow linearly with size.
GObjectPtr<PangoContext> createContext();

constexpr double kPangoScale = PANGO_SCALE;
inline int toPango(double points)
{
    return static_cast<int>(points * PANGO_SCALE + (points < 0 ? -0.5 : 0.5));
}
inline double fromPango(int units)
{
    return units / kPangoScale;
}

// The advance of a shaped glyph in points, without the rounding to 1/PANGO_SCALE that Pango applies to the
// font's own advance: letter spacing, justification and kerning stay as Pango placed them. Summing these keeps
// widths linear in the point size. Call with the text lock held.
// `pointSize` is the size the text asked for, which Pango itself can only hold to 1/PANGO_SCALE.
double glyphWidth(PangoFont*, const PangoGlyphInfo&, double pointSize);
// The sum of glyphWidth over a glyph string (or over `count` glyphs from `first`).
double glyphStringWidth(PangoFont*, const PangoGlyphString*, double pointSize, int first = 0, int count = -1);

} // namespace text::detail
