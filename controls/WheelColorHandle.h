#pragma once

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Path.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace ui {
class ShapeLayer;
}

namespace controls {

// The controls of the colour wheel share a border, a border colour and a soft shadow; each change lays the
// control out again at once.
class WheelControlStylable {
public:
    explicit WheelControlStylable(double borderWidth)
        : m_borderWidth(borderWidth)
    {
    }
    virtual ~WheelControlStylable() = default;
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    gfx::Color borderColor() const { return m_borderColor; }
    void setBorderColor(gfx::Color);
    bool showsShadow() const { return m_showsShadow; }
    void setShowsShadowForTesting(bool);
    virtual void updateShadowIfNeeded() = 0;

protected:
    virtual void styleDidChange() = 0;

private:
    double m_borderWidth;
    gfx::Color m_borderColor { gfx::Color::white() };
    bool m_showsShadow { true };
};

// The point-down teardrop handle of the colour wheel, filled with its colour and ringed with its border.
// Every write lays it out again at once. Main thread only.
class WheelColorHandle : public ui::View, public WheelControlStylable {
public:
    static Ref<WheelColorHandle> create(gfx::Rect frame = {});
    static Ref<WheelColorHandle> create(gfx::Color);
    explicit WheelColorHandle(gfx::Rect frame = {});

    gfx::Color color() const { return m_color; }
    void setColor(gfx::Color);
    // A view in the round head of the handle, clipped to a circle; a new one takes the old one's place.
    ui::View* accessoryView() const { return m_accessoryView.get(); }
    void setAccessoryView(Ref<ui::View>);
    // Shown aspect-fit in a new image view that becomes the accessory view.
    void setAccessoryImageForTesting(Ref<gfx::Image>);
    gfx::EdgeInsets accessoryViewEdgeInsets() const { return m_accessoryInsets; }
    void setAccessoryViewEdgeInsets(gfx::EdgeInsets);
    ui::ShapeLayer& handleShapeForTesting() const { return *m_handleShape; }

    void updateShadowIfNeeded() override;
    void layoutHandleShape();
    void layoutAccessoryView();
    void layoutSubviews() override;

    static gfx::Path makeTeardropPath(gfx::Rect);

private:
    void relayout();
    void styleDidChange() override { relayout(); }

    gfx::Color m_color { gfx::Color::black() };
    Ref<ui::View> m_accessoryView;
    gfx::EdgeInsets m_accessoryInsets;
    Ref<ui::ShapeLayer> m_handleShape;
};

// A second handle class with the same fields, drawing and behaviour; nothing in the app makes one.
class LMColorHandle : public WheelColorHandle {
public:
    using WheelColorHandle::WheelColorHandle;
};

// The triangular handle of the brightness slider: a rounded triangle pointing up, filled with its colour.
class SliderHandleView : public ui::View {
public:
    static Ref<SliderHandleView> create(gfx::Rect frame = {});
    explicit SliderHandleView(gfx::Rect frame = {});

    gfx::Color handleColor() const { return m_handleColor; }
    void setHandleColor(gfx::Color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double);
    gfx::Color borderColor() const { return m_borderColor; }
    void setBorderColor(gfx::Color);

    void layoutSubviews() override;

private:
    gfx::Color m_handleColor { gfx::Color::black() };
    double m_borderWidth { 3.0 };
    gfx::Color m_borderColor { gfx::Color::white() };
    Ref<ui::ShapeLayer> m_handleLayer;
};

} // namespace controls
