#pragma once

#include <functional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "platform/kit/DrawingStroke.h"

namespace kit {
class DrawingView;
}
namespace ui {
class Button;
class View;
} // namespace ui

// The drawing tools of free drawing mode: a palette docked along the bottom of the screen that sets the
// tool, colour and width of the drawing surfaces it serves. While shown it covers the part of the screen
// its frame says (frameObscuredInView); the screen fits the canvas above it. Main thread.
class LMDrawingToolPicker final {
public:
    static constexpr double kPaletteHeight = 100;
    static const std::vector<gfx::Color>& paletteColors();

    static Ref<LMDrawingToolPicker> create();
    ~LMDrawingToolPicker();

    // The surface takes the palette's tool, colour and width now and on every change.
    void addObserver(const Ref<kit::DrawingView>&);
    // Told after the palette is shown or hidden and when the frame it covers changes (a new host size).
    void setVisibilityObserver(std::function<void(LMDrawingToolPicker&)> observer) { m_observer = std::move(observer); }

    // Docks the palette along the bottom of `host` (or takes it away).
    void setVisible(bool visible, ui::View& host);
    bool isVisible() const;
    // The part of `view` the palette covers; null while it is hidden.
    gfx::Rect frameObscuredInView(const ui::View& view) const;

    kit::DrawingTool tool() const { return m_tool; }
    void setTool(kit::DrawingTool);
    gfx::Color color() const { return m_color; }
    void setColor(gfx::Color);
    double lineWidth() const { return m_width; }
    void setLineWidth(double);

    const Ref<ui::View>& paletteViewForTesting() const { return m_palette; }

private:
    LMDrawingToolPicker();
    void build();
    void applyToSurfaces();
    void refreshButtons();
    void layoutIn(ui::View& host);

    Ref<ui::View> m_palette;
    std::vector<Ref<ui::Button>> m_toolButtons;
    std::vector<Ref<ui::Button>> m_colorButtons;
    std::vector<Ref<ui::Button>> m_widthButtons;
    std::vector<Ref<ui::View>> m_widthDots;
    std::vector<WeakRef<kit::DrawingView>> m_surfaces;
    std::function<void(LMDrawingToolPicker&)> m_observer;
    kit::DrawingTool m_tool { kit::DrawingTool::Pen };
    gfx::Color m_color { gfx::Color::black() };
    double m_width { 5 };
};
