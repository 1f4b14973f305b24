#pragma once

#include <optional>
#include <variant>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Transform3D.h"

namespace gfx {
class Image;
}

namespace ui {

// A value an animation moves a property through. std::monostate stands for "no value" (an unset colour).
using AnimationValue = std::variant<std::monostate, double, gfx::Point, gfx::Size, gfx::Rect, gfx::Color,
    gfx::Transform3D, Ref<gfx::Image>, bool>;

// What kind of value a property holds; values given as another kind are converted to it (a number given for
// a point property means that number on both axes).
enum class AnimationValueKind {
    Scalar,
    Point,
    Size,
    Rect,
    Color,
    Transform,
    Image,
    Boolean,
};

// Converts to the kind, or none when the value cannot stand for it.
std::optional<AnimationValue> coerceAnimationValue(const AnimationValue&, AnimationValueKind);

// Interpolates two values of the same kind at a progress that may leave 0..1 (springs overshoot). Kinds
// with no in-between (images, flags, a missing colour) switch from `from` to `to` halfway.
AnimationValue interpolateAnimationValues(
    const AnimationValue& from, const AnimationValue& to, double progress, AnimationValueKind);

// from + by, for the "by" form of a basic animation.
std::optional<AnimationValue> addAnimationValues(
    const AnimationValue& from, const AnimationValue& by, AnimationValueKind);

} // namespace ui
