#include "platform/text/FontFace.h"

#include <algorithm>

#include <hb-ot.h>
#include <hb.h>

namespace text {

FontFace::FontFace(base::PassKey<FontRegistry>, Description description)
    : m_description(std::move(description))
{
}

const FontMetrics& FontFace::unitMetrics() const
{
    std::call_once(m_metricsOnce, [this] {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(m_description.file.c_str());
        if (!blob)
            return;
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(m_description.index));
        hb_font_t* font = hb_font_create(face);
        // With the font's scale left at units-per-em, positions come back in font units; dividing by the
        // em size gives exact per-point values, so metrics scale linearly with size (no hinting anywhere).
        double unitsPerEm = hb_face_get_upem(face);
        auto position = [&](hb_ot_metrics_tag_t tag) {
            hb_position_t value = 0;
            hb_ot_metrics_get_position_with_fallback(font, tag, &value);
            return unitsPerEm > 0 ? value / unitsPerEm : 0.0;
        };
        m_metrics.ascender = position(HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER);
        m_metrics.descender = position(HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER);
        m_metrics.leading = std::max(0.0, position(HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP));
        m_metrics.capHeight = position(HB_OT_METRICS_TAG_CAP_HEIGHT);
        m_metrics.xHeight = position(HB_OT_METRICS_TAG_X_HEIGHT);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    });
    return m_metrics;
}

} // namespace text
