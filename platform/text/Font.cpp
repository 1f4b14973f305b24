#include "platform/text/Font.h"

#include <cstdio>

#include "platform/base/Assert.h"
#include "platform/text/FontRegistry.h"

namespace text {

Font::Font(Ref<const FontFace> face, double pointSize)
    : m_face(std::move(face))
    , m_pointSize(pointSize)
{
    VANTOR_ASSERT(m_face);
}

std::optional<Font> Font::named(std::string_view name, double pointSize)
{
    if (auto face = FontRegistry::the().faceNamed(name))
        return Font(std::move(face), pointSize);
    return std::nullopt;
}

Font Font::systemFont(double pointSize, FontWeight weight)
{
    // A machine without a single scalable font cannot show any text; there is nothing to fall back to.
    return Font(FontRegistry::the().systemFace(weight), pointSize);
}

std::optional<Font> Font::withTraits(FontTraits traits) const
{
    if (auto face = FontRegistry::the().faceWithTraits(familyName(), traits))
        return Font(std::move(face), m_pointSize);
    return std::nullopt;
}

std::string Font::toString() const
{
    char size[32];
    std::snprintf(size, sizeof(size), "%g", m_pointSize);
    return fontName() + " " + size + "pt";
}

} // namespace text
