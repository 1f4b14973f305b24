#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/animation/AnimationValue.h"

namespace ui {

struct LayerState;

// A named animatable property of a layer ("position", "opacity", "transform.rotation.z", "contents" ...): how
// to read it from a layer state and how to write it back. Sub-paths of "transform" work on the transform's
// decomposition, so animating "transform.rotation" keeps the scale and translation already there.
struct KeyPath {
    AnimationValueKind kind;
    AnimationValue (*get)(const LayerState&);
    void (*set)(LayerState&, const AnimationValue&);

    // None for names that are not animatable.
    static std::optional<KeyPath> find(std::string_view name);
};

} // namespace ui
