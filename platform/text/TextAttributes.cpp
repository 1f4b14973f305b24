#include "platform/text/TextAttributes.h"

namespace text {

void TextAttributes::merge(const TextAttributes& other)
{
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs)
            mine = theirs;
    };
    take(font, other.font);
    take(foregroundColor, other.foregroundColor);
    take(backgroundColor, other.backgroundColor);
    take(kern, other.kern);
    take(strokeColor, other.strokeColor);
    take(strokeWidth, other.strokeWidth);
    take(underlineStyle, other.underlineStyle);
    take(paragraphStyle, other.paragraphStyle);
}

void TextAttributes::remove(AttributeKey key)
{
    switch (key) {
    case AttributeKey::Font:
        font.reset();
        break;
    case AttributeKey::ForegroundColor:
        foregroundColor.reset();
        break;
    case AttributeKey::BackgroundColor:
        backgroundColor.reset();
        break;
    case AttributeKey::Kern:
        kern.reset();
        break;
    case AttributeKey::StrokeColor:
        strokeColor.reset();
        break;
    case AttributeKey::StrokeWidth:
        strokeWidth.reset();
        break;
    case AttributeKey::UnderlineStyle:
        underlineStyle.reset();
        break;
    case AttributeKey::ParagraphStyle:
        paragraphStyle.reset();
        break;
    }
}

std::string TextAttributes::toString() const
{
    std::string result = "{";
    auto add = [&](const char* name, const std::string& value) {
        if (result.size() > 1)
            result += ", ";
        result += std::string(name) + ": " + value;
    };
    if (font)
        add("font", font->toString());
    if (foregroundColor)
        add("foreground", foregroundColor->toString());
    if (backgroundColor)
        add("background", backgroundColor->toString());
    if (kern)
        add("kern", std::to_string(*kern));
    if (strokeColor)
        add("stroke", strokeColor->toString());
    if (strokeWidth)
        add("strokeWidth", std::to_string(*strokeWidth));
    if (underlineStyle)
        add("underline", std::to_string(static_cast<int>(*underlineStyle)));
    if (paragraphStyle)
        add("paragraph", "alignment " + std::to_string(static_cast<int>(paragraphStyle->alignment)));
    return result + "}";
}

} // namespace text
