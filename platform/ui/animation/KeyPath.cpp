/*
 * Maps key path names to a value kind and a pair of functions that read and write a LayerState.
 * The table is built on first use and afterwards only searched, and KeyPath::find() hands out a
 * copy of the entry. Plain fields are accessed directly, while parts of the transform go through a
 * decomposition that is changed and recomposed. A value that cannot be converted usually leaves
 * the field as it was, but colours and some transform parts fall back to a fixed value instead.
 */
#include "platform/ui/animation/KeyPath.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/ui/LayerState.h"
#include "platform/ui/animation/TransformDecomposition.h"

namespace ui {

namespace {

    using Kind = AnimationValueKind;

    // Converts the value to the kind and takes the T out of it. T is deduced from the fallback, so
    // a field passed as fallback must have the type of one of the variant's alternatives. Setters
    // pass the current field, which turns an unusable value into no change.
    template<typename T> T valueAs(const AnimationValue& value, Kind kind, T fallback)
    {
        auto coerced = coerceAnimationValue(value, kind);
        if (!coerced)
            return fallback;
        if (auto* result = std::get_if<T>(&*coerced))
            return *result;
        return fallback;
    }

    double scalar(const AnimationValue& value, double fallback)
    {
        return valueAs<double>(value, Kind::Scalar, fallback);
    }

    // An unset colour is read as std::monostate, which interpolateAnimationValues() knows how to
    // fade from and to.
    AnimationValue optionalColor(const std::optional<gfx::Color>& color)
    {
        if (color)
            return *color;
        return std::monostate {};
    }

    // Only a gfx::Color counts. Anything else, std::monostate included, gives none, so the setters
    // for optional colours clear the field instead of keeping it.
    std::optional<gfx::Color> toOptionalColor(const AnimationValue& value)
    {
        if (auto* color = std::get_if<gfx::Color>(&value))
            return *color;
        return std::nullopt;
    }

    // A transform that cannot be decomposed is replaced by a default decomposition. Writing one
    // part after that recomposes from the defaults, so whatever else the old transform held is
    // lost.
    TransformDecomposition decomposition(const gfx::Transform3D& transform)
    {
        return TransformDecomposition::decompose(transform).value_or(TransformDecomposition {});
    }

    // Reads and writes one part of the transform through its decomposition.
    // A turn about the x (0) or y (1) axis. Setting one replaces the whole rotation; reading it back is only exact
    // for a pure turn.
    template<int Axis> struct Turn {
        AnimationValue operator()(const TransformDecomposition& d) const
        {
            // For a pure turn by an angle a, the quaternion holds sin(a/2) on its axis and
            // cos(a/2) in the last place, so twice the arctangent gives a back. A quarter turn
            // holds about 0.707 in both, and 2 * atan2(0.707, 0.707) is about 1.571 radians.
            return 2 * std::atan2(d.quaternion[Axis], d.quaternion[3]);
        }
    };
    template<int Axis> struct SetTurn {
        void operator()(TransformDecomposition& d, const AnimationValue& v) const
        {
            // An unusable value means angle 0 and so removes the rotation, unlike SetRotationZ,
            // which falls back to the current z angle.
            d.setRotation(scalar(v, 0), Axis == 0 ? 1 : 0, Axis == 1 ? 1 : 0, 0);
        }
    };

    // The Read and Write arguments only carry their types. The lambdas capture nothing and create
    // a fresh functor on each call, so functors passed here must be default-constructible and
    // cannot hold state.
    template<typename Read, typename Write> KeyPath transformPart(Kind kind, Read, Write)
    {
        return KeyPath {
            kind,
            [](const LayerState& state) -> AnimationValue { return Read {}(decomposition(state.transform)); },
            [](LayerState& state, const AnimationValue& value) {
                // Decomposing anew on each write lets several part animations build on one
                // another: a scale written first survives a translation written next, as long as
                // the transform can be decomposed.
                auto parts = decomposition(state.transform);
                Write {}(parts, value);
                state.transform = parts.recompose();
            },
        };
    }

    const std::unordered_map<std::string, KeyPath>& keyPaths()
    {
        // A function-local static is initialised once, on the first call, so no order of static
        // initialisation between source files matters.
        static const std::unordered_map<std::string, KeyPath> table = [] {
            std::unordered_map<std::string, KeyPath> map;
// The getter and setter are pasted into the lambdas as text, so they must call the state s and the
// incoming value v.
#define VANTOR_KEY_PATH(name, kind, getter, setter)                                                                    \
    map.emplace(name,                                                                                                  \
        KeyPath { kind, [](const LayerState& s) -> AnimationValue { return getter; },                                  \
            [](LayerState& s, const AnimationValue& v) { setter; } })

            VANTOR_KEY_PATH("position", Kind::Point, s.position, s.position = valueAs(v, Kind::Point, s.position));
            // Writing one axis leaves the other alone, so separate animations of x and y can act
            // on the same state. The bounds parts below work in the same way.
            VANTOR_KEY_PATH("position.x", Kind::Scalar, s.position.x, s.position.x = scalar(v, s.position.x));
            VANTOR_KEY_PATH("position.y", Kind::Scalar, s.position.y, s.position.y = scalar(v, s.position.y));
            VANTOR_KEY_PATH("bounds", Kind::Rect, s.bounds, s.bounds = valueAs(v, Kind::Rect, s.bounds));
            VANTOR_KEY_PATH("bounds.origin", Kind::Point, s.bounds.origin,
                s.bounds.origin = valueAs(v, Kind::Point, s.bounds.origin));
            VANTOR_KEY_PATH(
                "bounds.size", Kind::Size, s.bounds.size, s.bounds.size = valueAs(v, Kind::Size, s.bounds.size));
            VANTOR_KEY_PATH("bounds.size.width", Kind::Scalar, s.bounds.size.width,
                s.bounds.size.width = scalar(v, s.bounds.size.width));
            VANTOR_KEY_PATH("bounds.size.height", Kind::Scalar, s.bounds.size.height,
                s.bounds.size.height = scalar(v, s.bounds.size.height));
            VANTOR_KEY_PATH(
                "anchorPoint", Kind::Point, s.anchorPoint, s.anchorPoint = valueAs(v, Kind::Point, s.anchorPoint));
            VANTOR_KEY_PATH(
                "transform", Kind::Transform, s.transform, s.transform = valueAs(v, Kind::Transform, s.transform));
            VANTOR_KEY_PATH("sublayerTransform", Kind::Transform, s.sublayerTransform,
                s.sublayerTransform = valueAs(v, Kind::Transform, s.sublayerTransform));
            VANTOR_KEY_PATH("opacity", Kind::Scalar, s.opacity, s.opacity = scalar(v, s.opacity));
            VANTOR_KEY_PATH("hidden", Kind::Boolean, s.hidden, s.hidden = valueAs(v, Kind::Boolean, s.hidden));
            VANTOR_KEY_PATH("backgroundColor", Kind::Color, optionalColor(s.backgroundColor),
                s.backgroundColor = toOptionalColor(v));
            VANTOR_KEY_PATH("cornerRadius", Kind::Scalar, s.cornerRadius, s.cornerRadius = scalar(v, s.cornerRadius));
            VANTOR_KEY_PATH("borderWidth", Kind::Scalar, s.borderWidth, s.borderWidth = scalar(v, s.borderWidth));
            // This colour is stored without an optional, so it cannot be unset: a missing or
            // unusable value is written as the clear colour.
            VANTOR_KEY_PATH("borderColor", Kind::Color, s.borderColor,
                s.borderColor = toOptionalColor(v).value_or(gfx::Color::clear()));
            // No value converts to a null image and clears the contents, while a value of an
            // unrelated kind keeps the current image.
            VANTOR_KEY_PATH("contents", Kind::Image, s.contents, s.contents = valueAs(v, Kind::Image, s.contents));
            VANTOR_KEY_PATH(
                "shadowColor", Kind::Color, optionalColor(s.shadowColor), s.shadowColor = toOptionalColor(v));
            VANTOR_KEY_PATH(
                "shadowOpacity", Kind::Scalar, s.shadowOpacity, s.shadowOpacity = scalar(v, s.shadowOpacity));
            VANTOR_KEY_PATH(
                "shadowOffset", Kind::Size, s.shadowOffset, s.shadowOffset = valueAs(v, Kind::Size, s.shadowOffset));
            VANTOR_KEY_PATH("shadowRadius", Kind::Scalar, s.shadowRadius, s.shadowRadius = scalar(v, s.shadowRadius));
            VANTOR_KEY_PATH("fillColor", Kind::Color, optionalColor(s.fillColor), s.fillColor = toOptionalColor(v));
            VANTOR_KEY_PATH(
                "strokeColor", Kind::Color, optionalColor(s.strokeColor), s.strokeColor = toOptionalColor(v));
            VANTOR_KEY_PATH("lineWidth", Kind::Scalar, s.lineWidth, s.lineWidth = scalar(v, s.lineWidth));
            VANTOR_KEY_PATH(
                "lineDashPhase", Kind::Scalar, s.lineDashPhase, s.lineDashPhase = scalar(v, s.lineDashPhase));
            VANTOR_KEY_PATH(
                "startPoint", Kind::Point, s.startPoint, s.startPoint = valueAs(v, Kind::Point, s.startPoint));
            VANTOR_KEY_PATH("endPoint", Kind::Point, s.endPoint, s.endPoint = valueAs(v, Kind::Point, s.endPoint));
#undef VANTOR_KEY_PATH

            struct RotationZ {
                AnimationValue operator()(const TransformDecomposition& d) const { return d.rotationZ(); }
            };
            struct SetRotationZ {
                void operator()(TransformDecomposition& d, const AnimationValue& v) const
                {
                    // The axis is fixed to z, so even writing back the angle just read drops any
                    // turn about x or y.
                    d.setRotation(scalar(v, d.rotationZ()), 0, 0, 1);
                }
            };
            // Both names get the same accessors: a rotation without an axis is a turn about z.
            map.emplace("transform.rotation", transformPart(Kind::Scalar, RotationZ {}, SetRotationZ {}));
            map.emplace("transform.rotation.z", transformPart(Kind::Scalar, RotationZ {}, SetRotationZ {}));

            map.emplace("transform.rotation.x", transformPart(Kind::Scalar, Turn<0> {}, SetTurn<0> {}));
            map.emplace("transform.rotation.y", transformPart(Kind::Scalar, Turn<1> {}, SetTurn<1> {}));

            struct Scale {
                AnimationValue operator()(const TransformDecomposition& d) const
                {
                    // The average stands for the whole scale, so 1, 2 and 3 read as 2. Writing
                    // that back sets all three axes to 2, and the differences between them are
                    // lost.
                    return (d.scale[0] + d.scale[1] + d.scale[2]) / 3;
                }
            };
            struct SetScale {
                void operator()(TransformDecomposition& d, const AnimationValue& v) const
                {
                    // An unusable value means factor 1, which resets the scale instead of keeping
                    // it.
                    double factor = scalar(v, 1);
                    d.scale = { factor, factor, factor };
                }
            };
            map.emplace("transform.scale", transformPart(Kind::Scalar, Scale {}, SetScale {}));

            struct Translation {
                AnimationValue operator()(const TransformDecomposition& d) const
                {
                    return gfx::Size(d.translation[0], d.translation[1]);
                }
            };
            struct SetTranslation {
                void operator()(TransformDecomposition& d, const AnimationValue& v) const
                {
                    // A single number converts to the same amount on both axes, so 10 moves by 10
                    // in x and in y. The z translation is not touched.
                    auto size = valueAs(v, Kind::Size, gfx::Size(d.translation[0], d.translation[1]));
                    d.translation[0] = size.width;
                    d.translation[1] = size.height;
                }
            };
            map.emplace("transform.translation", transformPart(Kind::Size, Translation {}, SetTranslation {}));

            // One axis of the scale or the translation.
            auto addAxisPaths = [&map]<int Axis>() {
                // Axis indexes this list as well as the scale and translation arrays, so the order
                // of the names has to match theirs.
                static constexpr const char* axisNames[] = { "x", "y", "z" };
                struct ScaleAxis {
                    AnimationValue operator()(const TransformDecomposition& d) const { return d.scale[Axis]; }
                };
                struct SetScaleAxis {
                    void operator()(TransformDecomposition& d, const AnimationValue& v) const
                    {
                        // The other two axes keep their scale, unlike with "transform.scale", and
                        // an unusable value changes nothing.
                        d.scale[Axis] = scalar(v, d.scale[Axis]);
                    }
                };
                struct TranslationAxis {
                    AnimationValue operator()(const TransformDecomposition& d) const { return d.translation[Axis]; }
                };
                struct SetTranslationAxis {
                    void operator()(TransformDecomposition& d, const AnimationValue& v) const
                    {
                        d.translation[Axis] = scalar(v, d.translation[Axis]);
                    }
                };
                map.emplace(std::string("transform.scale.") + axisNames[Axis],
                    transformPart(Kind::Scalar, ScaleAxis {}, SetScaleAxis {}));
                map.emplace(std::string("transform.translation.") + axisNames[Axis],
                    transformPart(Kind::Scalar, TranslationAxis {}, SetTranslationAxis {}));
            };
            // The axis cannot be deduced from a call without arguments, so operator() is named
            // with its template argument. Each call adds one scale and one translation entry, six
            // in all.
            addAxisPaths.template operator()<0>();
            addAxisPaths.template operator()<1>();
            addAxisPaths.template operator()<2>();
            return map;
        }();
        return table;
    }

} // namespace

std::optional<KeyPath> KeyPath::find(std::string_view name)
{
    auto& table = keyPaths();
    // The keys are std::string, so the view is copied for the lookup. The whole name has to match
    // exactly; paths are not split at their dots, so a part works only if it has its own entry.
    auto it = table.find(std::string(name));
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

} // namespace ui
