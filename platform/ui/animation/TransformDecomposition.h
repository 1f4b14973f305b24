#pragma once

#include <array>
#include <optional>

#include "platform/gfx/Transform3D.h"

namespace ui {

// A layer transform split into parts that can be interpolated one by one: translation, scale, shear,
// perspective and a rotation quaternion. Animating between two transforms moves each part separately and
// turns the rotation along the shortest arc, so a turn about an axis stays a turn instead of squashing
// through element-wise interpolation.
struct TransformDecomposition {
    std::array<double, 3> translation { 0, 0, 0 };
    std::array<double, 3> scale { 1, 1, 1 };
    // xy, xz, yz shear factors.
    std::array<double, 3> skew { 0, 0, 0 };
    std::array<double, 4> perspective { 0, 0, 0, 1 };
    // (x, y, z, w) of a unit quaternion.
    std::array<double, 4> quaternion { 0, 0, 0, 1 };

    // None for singular transforms (a zero scale, or m44 = 0), which have no unique parts.
    static std::optional<TransformDecomposition> decompose(const gfx::Transform3D&);
    gfx::Transform3D recompose() const;

    // The turn about the z axis, in radians, for a rotation that has no x or y part.
    double rotationZ() const;
    // Replaces the rotation with a turn of `angle` radians about the given axis.
    void setRotation(double angle, double x, double y, double z);

    static TransformDecomposition interpolate(
        const TransformDecomposition& from, const TransformDecomposition& to, double progress);
};

// Interpolates two transforms through their decompositions; singular ends fall back to element-wise.
gfx::Transform3D interpolateTransforms(const gfx::Transform3D& from, const gfx::Transform3D& to, double progress);

} // namespace ui
