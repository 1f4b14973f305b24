#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/text/Forward.h"

namespace text {

// Vertical metrics of a face for a size of one point; a font of size S has S times these. Descender is
// negative (below the baseline), as on the platform.
struct FontMetrics {
    double ascender { 0 };
    double descender { 0 };
    double leading { 0 };
    double capHeight { 0 };
    double xHeight { 0 };

    bool operator==(const FontMetrics&) const = default;
};

// One face of an installed or registered font file: its names, traits and unscaled metrics. Immutable and
// shared; made by the FontRegistry, which keeps every face for the life of the process. Metrics are read
// from the file on first use, from any thread.
class FontFace {
public:
    struct Description {
        std::string familyName;
        std::string styleName;
        std::string postScriptName;
        std::string fullName;
        std::filesystem::path file;
        int index { 0 };
        // OpenType weight, 100 (thin) to 900 (black).
        int weight { 400 };
        bool italic { false };
        // Fontconfig width: 100 is normal, 75 condensed.
        int width { 100 };
        bool color { false };
    };

    FontFace(base::PassKey<FontRegistry>, Description);

    // The family ("Liberation Sans"), the face's own style name ("Bold Italic", the descriptor's face
    // attribute), its PostScript name ("LiberationSans-BoldItalic") and full name.
    const std::string& familyName() const { return m_description.familyName; }
    const std::string& styleName() const { return m_description.styleName; }
    const std::string& postScriptName() const { return m_description.postScriptName; }
    const std::string& fullName() const { return m_description.fullName; }
    const std::filesystem::path& file() const { return m_description.file; }
    int index() const { return m_description.index; }
    int weight() const { return m_description.weight; }
    bool isItalic() const { return m_description.italic; }
    int width() const { return m_description.width; }
    // The platform's bold trait: semibold faces do not have it.
    bool isBold() const { return m_description.weight >= 700; }
    // Colour glyphs (emoji) have no outline to stroke.
    bool hasColorGlyphs() const { return m_description.color; }

    const FontMetrics& unitMetrics() const;

private:
    Description m_description;
    mutable std::once_flag m_metricsOnce;
    mutable FontMetrics m_metrics;
};

} // namespace text
