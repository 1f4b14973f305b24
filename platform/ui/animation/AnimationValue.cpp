/*
 * Converts, blends and adds the variant values that animations carry. Interpolation and addition
 * both pass their inputs through coerceAnimationValue() first, so the std::get calls that follow
 * can rely on the alternative the kind asks for. When a conversion fails, interpolation switches
 * between the raw inputs, while addition returns none.
 */
#include "platform/ui/animation/AnimationValue.h"

#include "platform/ui/animation/TransformDecomposition.h"

namespace ui {

namespace {

    // t is not clamped, so an overshooting progress goes past b: from 10 to 20 at 1.2 gives 22.
    double lerp(double a, double b, double t)
    {
        return a + (b - a) * t;
    }

    // Flags count as numbers, true as 1 and false as 0, so a flag can also stand for a point or a
    // size in the conversion below.
    std::optional<double> asScalar(const AnimationValue& value)
    {
        if (auto* number = std::get_if<double>(&value))
            return *number;
        if (auto* flag = std::get_if<bool>(&value))
            return *flag ? 1.0 : 0.0;
        return std::nullopt;
    }

} // namespace

std::optional<AnimationValue> coerceAnimationValue(const AnimationValue& value, AnimationValueKind kind)
{
    switch (kind) {
    case AnimationValueKind::Scalar:
        if (auto number = asScalar(value))
            return AnimationValue(*number);
        return std::nullopt;
    case AnimationValueKind::Point:
        if (std::holds_alternative<gfx::Point>(value))
            return value;
        // Width becomes x and height becomes y; the Size case does the reverse.
        if (auto* size = std::get_if<gfx::Size>(&value))
            return AnimationValue(gfx::Point(size->width, size->height));
        if (auto number = asScalar(value))
            return AnimationValue(gfx::Point(*number, *number));
        return std::nullopt;
    case AnimationValueKind::Size:
        if (std::holds_alternative<gfx::Size>(value))
            return value;
        if (auto* point = std::get_if<gfx::Point>(&value))
            return AnimationValue(gfx::Size(point->x, point->y));
        if (auto number = asScalar(value))
            return AnimationValue(gfx::Size(*number, *number));
        return std::nullopt;
    case AnimationValueKind::Rect:
        if (std::holds_alternative<gfx::Rect>(value))
            return value;
        return std::nullopt;
    case AnimationValueKind::Color:
        // No value is a legal colour and passes through unchanged, so callers must be ready for
        // either alternative after a successful conversion.
        if (std::holds_alternative<gfx::Color>(value) || std::holds_alternative<std::monostate>(value))
            return value;
        return std::nullopt;
    case AnimationValueKind::Transform:
        if (std::holds_alternative<gfx::Transform3D>(value))
            return value;
        return std::nullopt;
    case AnimationValueKind::Image:
        if (std::holds_alternative<Ref<gfx::Image>>(value))
            return value;
        // No value turns into a null image reference, so a successful result holds the image
        // alternative.
        if (std::holds_alternative<std::monostate>(value))
            return AnimationValue(Ref<gfx::Image>());
        return std::nullopt;
    case AnimationValueKind::Boolean:
        if (std::holds_alternative<bool>(value))
            return value;
        // Any number other than 0 means true, so 0.5 does as well.
        if (auto* number = std::get_if<double>(&value))
            return AnimationValue(*number != 0);
        return std::nullopt;
    }
    // Every enumerator returns inside the switch, so this is reached only by a kind outside the
    // enumeration.
    return std::nullopt;
}

AnimationValue interpolateAnimationValues(
    const AnimationValue& from, const AnimationValue& to, double progress, AnimationValueKind kind)
{
    auto a = coerceAnimationValue(from, kind);
    auto b = coerceAnimationValue(to, kind);
    // The inputs come back unconverted here, so the result may hold another alternative than the
    // kind asks for. Progress 0.4 returns `from`, 0.5 already returns `to`.
    if (!a || !b)
        return progress < 0.5 ? from : to;

    switch (kind) {
    case AnimationValueKind::Scalar:
        return lerp(std::get<double>(*a), std::get<double>(*b), progress);
    case AnimationValueKind::Point: {
        auto p = std::get<gfx::Point>(*a);
        auto q = std::get<gfx::Point>(*b);
        return gfx::Point(lerp(p.x, q.x, progress), lerp(p.y, q.y, progress));
    }
    case AnimationValueKind::Size: {
        auto p = std::get<gfx::Size>(*a);
        auto q = std::get<gfx::Size>(*b);
        return gfx::Size(lerp(p.width, q.width, progress), lerp(p.height, q.height, progress));
    }
    case AnimationValueKind::Rect: {
        auto p = std::get<gfx::Rect>(*a);
        auto q = std::get<gfx::Rect>(*b);
        return gfx::Rect(lerp(p.origin.x, q.origin.x, progress), lerp(p.origin.y, q.origin.y, progress),
            lerp(p.size.width, q.size.width, progress), lerp(p.size.height, q.size.height, progress));
    }
    case AnimationValueKind::Color: {
        // An unset colour fades as clear of the other colour's hue, which avoids a flash through black.
        auto* p = std::get_if<gfx::Color>(&*a);
        auto* q = std::get_if<gfx::Color>(&*b);
        if (!p && !q)
            return std::monostate {};
        // From no colour to an opaque red, the start is red with alpha 0, so progress 0.5 gives
        // red at alpha 0.5. The check above guarantees that at least one of p and q is set, which
        // makes both dereferences valid.
        gfx::Color start = p ? *p : q->withAlpha(0);
        gfx::Color end = q ? *q : p->withAlpha(0);
        gfx::Color result(lerp(start.red, end.red, progress), lerp(start.green, end.green, progress),
            lerp(start.blue, end.blue, progress), lerp(start.alpha, end.alpha, progress));
        // The result is marked gray only when both ends are; one end in another space is enough to
        // leave the space the constructor gave it.
        if (start.space == gfx::ColorSpace::Gray && end.space == gfx::ColorSpace::Gray)
            result.space = gfx::ColorSpace::Gray;
        // A fade to no colour ends as no value again, not as a colour with alpha 0, so the
        // property returns to being unset.
        if (progress >= 1 && !q)
            return std::monostate {};
        return result;
    }
    case AnimationValueKind::Transform:
        return interpolateTransforms(std::get<gfx::Transform3D>(*a), std::get<gfx::Transform3D>(*b), progress);
    case AnimationValueKind::Image:
    case AnimationValueKind::Boolean:
        // The converted values are returned, so a number given for a flag arrives as a bool.
        return progress < 0.5 ? *a : *b;
    }
    return *b;
}

std::optional<AnimationValue> addAnimationValues(
    const AnimationValue& from, const AnimationValue& by, AnimationValueKind kind)
{
    auto a = coerceAnimationValue(from, kind);
    auto b = coerceAnimationValue(by, kind);
    if (!a || !b)
        return std::nullopt;
    switch (kind) {
    case AnimationValueKind::Scalar:
        return AnimationValue(std::get<double>(*a) + std::get<double>(*b));
    case AnimationValueKind::Point:
        return AnimationValue(std::get<gfx::Point>(*a) + std::get<gfx::Point>(*b));
    case AnimationValueKind::Size: {
        auto p = std::get<gfx::Size>(*a);
        auto q = std::get<gfx::Size>(*b);
        return AnimationValue(gfx::Size(p.width + q.width, p.height + q.height));
    }
    case AnimationValueKind::Transform:
        // Adding transforms applies the "by" transform after the start value.
        return AnimationValue(std::get<gfx::Transform3D>(*a).concatenating(std::get<gfx::Transform3D>(*b)));
    // Rects, colours, images and flags have no sum, so callers need a fallback for none even when
    // both inputs convert.
    default:
        return std::nullopt;
    }
}

} // namespace ui
