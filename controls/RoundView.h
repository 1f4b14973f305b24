#pragma once

#include <optional>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"

namespace controls {

// The corner radius, border width and border colour of a view's layer as settable properties, applied at
// once. Set up with clipping on, no rounding, no border and a white border colour.
template<typename Base> class RoundLayerProperties : public Base {
public:
    using Base::Base;

    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius)
    {
        m_cornerRadius = radius;
        this->layer().setCornerRadius(radius);
    }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width)
    {
        m_borderWidth = width;
        this->layer().setBorderWidth(width);
    }
    std::optional<gfx::Color> borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<gfx::Color> color)
    {
        m_borderColor = color;
        this->layer().setBorderColor(color.value_or(gfx::Color::clear()));
    }

    void setupRoundLayer()
    {
        this->setClipsToBounds(true);
        setCornerRadius(0);
        setBorderWidth(0);
        setBorderColor(gfx::Color::white());
    }

private:
    double m_cornerRadius { 0 };
    double m_borderWidth { 0 };
    std::optional<gfx::Color> m_borderColor;
};

class RoundView : public RoundLayerProperties<ui::View> {
public:
    static Ref<RoundView> create(gfx::Rect frame = {});
    explicit RoundView(gfx::Rect frame = {});
};

class RoundButton : public RoundLayerProperties<ui::Button> {
public:
    static Ref<RoundButton> create(gfx::Rect frame = {});
    explicit RoundButton(gfx::Rect frame = {});
    // The design-time preview hook: the button is set up afresh, as at construction.
    void prepareForInterfaceBuilder() { setupRoundLayer(); }
};

} // namespace controls
