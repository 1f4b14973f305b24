/*
 * Merges, removes and prints the optional attributes of a text run. Merging and removing walk one
 * table that pairs each key with its field, while toString() names the fields by hand, so a new
 * attribute has to be added in both places.
 */
#include "platform/text/TextAttributes.h"

#include <tuple>
#include <utility>

namespace text {

namespace {

    // Every attribute with its key: merging and removing treat them all alike.
    constexpr auto kAttributes = std::tuple {
        std::pair { AttributeKey::Font, &TextAttributes::font },
        std::pair { AttributeKey::ForegroundColor, &TextAttributes::foregroundColor },
        std::pair { AttributeKey::BackgroundColor, &TextAttributes::backgroundColor },
        std::pair { AttributeKey::Kern, &TextAttributes::kern },
        std::pair { AttributeKey::StrokeColor, &TextAttributes::strokeColor },
        std::pair { AttributeKey::StrokeWidth, &TextAttributes::strokeWidth },
        std::pair { AttributeKey::UnderlineStyle, &TextAttributes::underlineStyle },
        std::pair { AttributeKey::ParagraphStyle, &TextAttributes::paragraphStyle },
    };

    // Calls the visitor once per pair, in table order. The field pointers differ in type, so the
    // visitor must take them as auto.
    template<typename Visit> void forEachAttribute(Visit&& visit)
    {
        std::apply([&](const auto&... attribute) { (visit(attribute.first, attribute.second), ...); }, kAttributes);
    }

} // namespace

void TextAttributes::merge(const TextAttributes& other)
{
    forEachAttribute([&](AttributeKey, auto field) {
        // Tests whether the attribute is set, not its value: a kern of 0 in the other set replaces
        // a kern of 2 here.
        if (other.*field)
            this->*field = other.*field;
    });
}

void TextAttributes::remove(AttributeKey key)
{
    forEachAttribute([&](AttributeKey named, auto field) {
        if (named == key)
            (this->*field).reset();
    });
}

std::string TextAttributes::toString() const
{
    std::string result = "{";
    auto add = [&](const char* name, const std::string& value) {
        // Anything beyond the opening brace means an entry came before: none gives "{}", two give
        // "{kern: 1.500000, underline: 1}".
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
    // Only the alignment is printed, so styles that differ just in line spacing read the same.
    if (paragraphStyle)
        add("paragraph", "alignment " + std::to_string(static_cast<int>(paragraphStyle->alignment)));
    return result + "}";
}

} // namespace text
