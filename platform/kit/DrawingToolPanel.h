#pragma once

#include <functional>
#include <vector>

#include "platform/kit/DrawingStroke.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}

namespace kit {

class DrawingView;
class RangeSlider;

// The small tool picker of a drawing view: pen, marker and eraser, a row of colours and a width slider. It
// drives the drawing view it is given (held weakly) and sits along the bottom of the view it is shown in.
// It reports whether it shows and which part of a view it covers, and tells a callback when either
// changes. Main thread only.
class DrawingToolPanel final : public ui::View {
public:
    static constexpr double kHeight = 112;
    static constexpr double kMinimumWidth = 1;
    static constexpr double kMaximumWidth = 40;

    static Ref<DrawingToolPanel> create();
    DrawingToolPanel();
    ~DrawingToolPanel() override;

    // The colours on offer, left to right.
    static const std::vector<gfx::Color>& colors();

    DrawingView* drawingView() const { return m_drawingView.lock().get(); }
    // Takes the board's current tool, colour and width.
    void setDrawingView(const Ref<DrawingView>&);

    void showIn(ui::View& container);
    void hide();
    bool isShown() const { return superview() && !isHidden(); }
    // The part of `view` the panel covers, in that view's space; null while hidden.
    gfx::Rect coveredFrame(const ui::View& view) const;
    void setVisibilityDidChange(std::function<void(DrawingToolPanel&)> callback)
    {
        m_visibilityDidChange = std::move(callback);
    }

    void selectTool(DrawingTool);
    void selectColor(size_t index);
    void selectWidth(double);
    DrawingTool selectedTool() const { return m_tool; }
    gfx::Color selectedColor() const { return m_color; }
    double selectedWidth() const;

    ui::Button& toolButton(DrawingTool) const;
    ui::Button& colorButton(size_t index) const { return *m_colorButtons.at(index); }
    RangeSlider& widthSliderForTesting() const { return *m_widthSlider; }

    void layoutSubviews() override;

private:
    void apply();
    void refreshSelection();

    WeakRef<DrawingView> m_drawingView;
    std::vector<Ref<ui::Button>> m_toolButtons;
    std::vector<Ref<ui::Button>> m_colorButtons;
    Ref<RangeSlider> m_widthSlider;
    std::function<void(DrawingToolPanel&)> m_visibilityDidChange;
    DrawingTool m_tool { DrawingTool::Pen };
    gfx::Color m_color { gfx::Color::black() };
};

} // namespace kit
