#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// An on/off toggle (the platform's switch), always 51 x 31 points. A tap flips it and sends value-changed;
// setting it from code sends nothing. Main thread only.
class Switch final : public Control {
public:
    static constexpr gfx::Size kSize { 51, 31 };

    static Ref<Switch> create(gfx::Point origin = {});
    explicit Switch(gfx::Rect frame = {});

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);

    DynamicColor thumbTintColor() const { return m_thumbTintColor; }
    void setThumbTintColor(DynamicColor);

    void setEnabled(bool) override;
    void endTracking(const Touch*, const Event*) override;
    gfx::Size intrinsicContentSize() const override { return kSize; }
    gfx::Size sizeThatFits(gfx::Size) const override { return kSize; }
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    bool m_on { false };
    DynamicColor m_onTintColor { DynamicColor::systemGreen() };
    DynamicColor m_thumbTintColor { gfx::Color::white() };
};

} // namespace ui
