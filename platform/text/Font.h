#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Ref.h"
#include "platform/text/FontFace.h"

namespace text {

// Weights of the system font, as OpenType weights.
enum class FontWeight {
    UltraLight = 100,
    Thin = 200,
    Light = 300,
    Regular = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700,
    Heavy = 800,
    Black = 900,
};

// The symbolic traits a face can be asked for; asking replaces the traits, it does not add to them.
struct FontTraits {
    bool bold { false };
    bool italic { false };

    bool operator==(const FontTraits&) const = default;
};

// A face at a point size; stands in for UIFont. A small value (a shared face and a size), cheap to copy
// and compare. Metrics are the face's unhinted metrics times the size, so they scale linearly.
class Font {
public:
    Font(Ref<const FontFace>, double pointSize);

    // The face whose PostScript name or full name is `name` (letter case ignored), or the installed stand-in
    // the alias table names for it ("Arial-BoldMT", "IMPACT", system font names). None when unknown, so
    // callers can fall back.
    static std::optional<Font> named(std::string_view name, double pointSize);
    static Font systemFont(double pointSize, FontWeight = FontWeight::Regular);
    static Font boldSystemFont(double pointSize) { return systemFont(pointSize, FontWeight::Bold); }
    // The labels' default font: system 17.
    static Font defaultFont() { return systemFont(17); }

    const FontFace& face() const { return *m_face; }
    const Ref<const FontFace>& faceRef() const { return m_face; }
    const std::string& familyName() const { return m_face->familyName(); }
    // The PostScript name.
    const std::string& fontName() const { return m_face->postScriptName(); }
    // The face attribute ("Bold Italic").
    const std::string& faceName() const { return m_face->styleName(); }
    double pointSize() const { return m_pointSize; }
    FontTraits traits() const { return { m_face->isBold(), m_face->isItalic() }; }
    bool isBold() const { return m_face->isBold(); }
    bool isItalic() const { return m_face->isItalic(); }

    double ascender() const { return m_face->unitMetrics().ascender * m_pointSize; }
    // Negative: the distance below the baseline.
    double descender() const { return m_face->unitMetrics().descender * m_pointSize; }
    double leading() const { return m_face->unitMetrics().leading * m_pointSize; }
    // Ascender + |descender| + leading: the one definition of line height that layout uses as well.
    double lineHeight() const { return ascender() - descender() + leading(); }
    double capHeight() const { return m_face->unitMetrics().capHeight * m_pointSize; }
    double xHeight() const { return m_face->unitMetrics().xHeight * m_pointSize; }

    // The same face at another size.
    [[nodiscard]] Font withSize(double pointSize) const { return Font(m_face, pointSize); }
    // The face of the same family with exactly these traits, at the same size; none when the family has no
    // such face.
    [[nodiscard]] std::optional<Font> withTraits(FontTraits) const;

    bool operator==(const Font& other) const { return m_face == other.m_face && m_pointSize == other.m_pointSize; }

    std::string toString() const;

private:
    Ref<const FontFace> m_face;
    double m_pointSize { 0 };
};

} // namespace text
