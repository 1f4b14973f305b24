#pragma once

#include "platform/gfx/Rect.h"
#include "platform/ui/animation/Animation.h"

namespace gfx {
class Image;
}

namespace ui {

class Layer;

enum class TransitionType {
    // The old picture fades out while the new one fades in.
    Fade,
};

// A transition on a layer (the platform's layer transition): adding it captures what the layer shows at that
// moment, and for its duration that picture is cross-faded into whatever the layer shows after the changes
// that follow (a label's new font, say). It changes no property.
class TransitionAnimation final : public Animation {
public:
    static Ref<TransitionAnimation> create(TransitionType = TransitionType::Fade);
    explicit TransitionAnimation(TransitionType);

    Ref<Animation> clone() const override;

    TransitionType type() const { return m_type; }
    // The captured picture and where it goes in the layer's bounds space (null before it is added).
    const Ref<gfx::Image>& snapshot() const { return m_snapshot; }
    gfx::Rect snapshotRect() const { return m_snapshotRect; }
    void setSnapshot(base::PassKey<Layer>, Ref<gfx::Image>, gfx::Rect);

private:
    TransitionAnimation(const TransitionAnimation&) = default;
    void applyProgress(LayerState&, double, double) const override { }

    TransitionType m_type;
    Ref<gfx::Image> m_snapshot;
    gfx::Rect m_snapshotRect;
};

} // namespace ui
