#pragma once

#include <vector>

#include "platform/text/GlyphRun.h"
#include "platform/text/detail/PangoSupport.h"

namespace text {

namespace detail {

    // Releases a Pango object under the text lock, for objects that can outlive the layout that made them.
    struct LockedUnref {
        void operator()(void* object) const
        {
            std::lock_guard lock(textLock());
            g_object_unref(object);
        }
    };

} // namespace detail

struct GlyphRun::Data {
    explicit Data(Font font)
        : font(std::move(font))
    {
    }

    Font font;
    std::unique_ptr<PangoFont, detail::LockedUnref> pangoFont;
    std::vector<Glyph> glyphs;
    TextRange range;
};

} // namespace text
