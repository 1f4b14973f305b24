#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace ui {
class AnimationGroup;
class Layer;
} // namespace ui

// The entrance effects of a text object; raw values are the names stored in project documents.
enum class LM_Text_EFFECT_Type {
    _none,
    _chain,
    _chime_bell,
    _curtain,
    _drop,
    _hang,
    _paper,
    _random_typo,
    _spring,
    _twist,
    _typo,
    _blur,
    _bottom_top,
    _offset,
    _opacity,
    _rotate,
    _scale,
    _slide,
    _top_bottom,
};

std::string_view rawValue(LM_Text_EFFECT_Type);
// Exact, case-sensitive match; none for any other text.
std::optional<LM_Text_EFFECT_Type> textEffectTypeFromRawValue(std::string_view);

// One entry of the effect picker.
class LMTextEffectItem {
public:
    LM_Text_EFFECT_Type type { LM_Text_EFFECT_Type::_none };
    Ref<gfx::Image> icon;
    std::string title;

    // The sixteen picker entries, new on every call.
    static std::vector<Ref<LMTextEffectItem>> effectList();
};

// The entrance animation of one text object: one group of a fade and the kind's transform members, attached
// to a layer at once or 300 ms later. Members without a duration run over the group's duration; springs are
// cut off at the group's end; 3D turns are drawn with an orthographic projection. Main thread only.
class LMTextAnimation {
public:
    LMTextAnimation(LM_Text_EFFECT_Type, bool isLoop, double duration);

    LM_Text_EFFECT_Type type;
    double value { 1.0 };
    bool isLoop { false };
    double duration { 1.0 };
    Ref<ui::Layer> contentLayer;
    Ref<ui::AnimationGroup> animation;
    static constexpr std::string_view kAnimationName = "TextAnimation";

    // Same kind, loop flag and duration, value 1, no layer and no group.
    Ref<LMTextAnimation> copy() const;
    // `startAtZeroTime` starts the group at time zero of a video composition (export copies).
    void apply(const Ref<ui::Layer>&, bool addAfterDelay, bool startAtZeroTime);
    // Detaches the stored group and attaches it again under kAnimationName.
    void replay();
};
