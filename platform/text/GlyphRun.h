#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Path.h"
#include "platform/text/Font.h"
#include "platform/text/TextRange.h"

namespace text {

struct Glyph {
    uint32_t id { 0 };
    // Origin of the glyph on the baseline, in the coordinates of whoever made the run.
    gfx::Point position;
    // Typographic width: how far the pen moves.
    double advance { 0 };
    // First UTF-16 index of the characters the glyph shows.
    size_t characterIndex { 0 };
};

// Consecutive glyphs shaped with one font (a fallback font gets its own run), enough to draw text glyph by
// glyph, as text along an arc does. A value; the font data it needs is shared.
class GlyphRun {
public:
    struct Data;
    explicit GlyphRun(std::shared_ptr<const Data>);

    // The font the glyphs come from, which may be a fallback for the one asked for.
    const Font& font() const;
    const std::vector<Glyph>& glyphs() const;
    size_t glyphCount() const { return glyphs().size(); }
    TextRange characterRange() const;
    // Sum of the advances.
    double width() const;
    bool hasColorGlyphs() const;

    // Draw glyph `index` with its origin at `origin` in the context's user space (apply rotations and
    // flips to the context first). Colour glyphs keep their colours when filled and are not stroked.
    void fillGlyph(gfx::GraphicsContext&, size_t index, gfx::Point origin, gfx::Color) const;
    void strokeGlyph(gfx::GraphicsContext&, size_t index, gfx::Point origin, gfx::Color, double lineWidth) const;
    // The glyph's outline with its origin at `origin`; empty for colour and blank glyphs.
    gfx::Path glyphPath(size_t index, gfx::Point origin) const;

private:
    std::shared_ptr<const Data> m_data;
};

} // namespace text
