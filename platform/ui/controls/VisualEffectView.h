#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

// The blur styles of the platform's blur effect; the system-material ones follow the interface style.
enum class BlurStyle {
    ExtraLight,
    Light,
    Dark,
    Regular,
    Prominent,
};

// A frosted-glass backdrop (the platform's visual effect view with a blur effect): what lies under the view is
// blurred and tinted for its style; no effect draws nothing. Content goes into contentView, drawn above the
// effect. The blur reads back the pixels already drawn under the view, so it shows where the view is drawn
// straight into the frame without rotation; elsewhere only the tint shows. Main thread only.
class VisualEffectView final : public View {
public:
    // Blur radius in points.
    static constexpr double kBlurRadius = 20;

    static Ref<VisualEffectView> create(std::optional<BlurStyle> effect, gfx::Rect frame = {});
    VisualEffectView(std::optional<BlurStyle> effect, gfx::Rect frame);

    std::optional<BlurStyle> effect() const { return m_effect; }
    // None removes the effect.
    void setEffect(std::optional<BlurStyle>);
    View& contentView() const { return *m_contentView; }

    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    Ref<View> m_contentView;
    std::optional<BlurStyle> m_effect;
};

} // namespace ui
