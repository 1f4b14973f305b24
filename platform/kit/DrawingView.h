#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/IntSize.h"
#include "platform/kit/DrawingStroke.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}

namespace kit {

class DrawingView;

// Told when a finger (or a call) starts and finishes a stroke.
class DrawingViewDelegate {
public:
    virtual ~DrawingViewDelegate() = default;
    virtual void drawingViewDidBeginStroke(DrawingView&) { }
    virtual void drawingViewDidEndStroke(DrawingView&) { }
};

enum class DrawingMode {
    // A loaded picture is drawn at its own size from the top left.
    OriginalSize,
    // A loaded picture is drawn scaled to the board's bounds, whatever its pixel size.
    Scaled,
};

// A freehand drawing board (the freehand drawing view): one finger draws strokes with the current tool,
// colour and width over an optional loaded picture. Strokes are data (DrawingStroke); the board keeps a
// bitmap of everything finished and, while a stroke grows, draws each new piece into it (or into a
// coverage mask for pen and marker) and asks to redraw only the piece's rectangle. Undo and redo move
// whole strokes; they, clear and loading a picture tell the drawing-changed callback, as does the end of
// each stroke. Touches are taken only with user interaction on. Main thread only.
class DrawingView final : public ui::View {
public:
    static Ref<DrawingView> create(gfx::Rect frame);
    explicit DrawingView(gfx::Rect frame);
    ~DrawingView() override;

    DrawingTool tool() const { return m_tool; }
    void setTool(DrawingTool tool) { m_tool = tool; }
    gfx::Color lineColor() const { return m_lineColor; }
    void setLineColor(gfx::Color color) { m_lineColor = color; }
    // In points; strokes of width 0 or less draw nothing.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    void setDrawMode(DrawingMode);

    // Called after every change of the drawing.
    void setDrawingDidChange(std::function<void()> callback) { m_didChange = std::move(callback); }
    // Must outlive the view or clear itself first.
    DrawingViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DrawingViewDelegate* delegate) { m_delegate = delegate; }

    // Pointer input in board points (touches come here; scripts and tests may call them). A stroke that
    // has begun ends before a new one begins. A cancelled touch ends its stroke like a lifted one, so a
    // screen that wants it gone undoes it.
    void beginStroke(gfx::Point);
    void continueStroke(gfx::Point);
    void endStroke();
    // Drops the stroke in progress as if it was never drawn: no history, no delegate call. The finger that
    // drew it draws nothing more until it lifts.
    void cancelStroke();
    bool isDrawing() const { return m_active.has_value(); }

    const std::vector<DrawingStroke>& strokes() const { return m_strokes; }
    bool canUndo() const { return !m_strokes.empty(); }
    bool canRedo() const { return !m_redoStrokes.empty(); }
    void undo();
    void redo();
    // Empties the board: strokes, the loaded picture, and the undo and redo history.
    void clear();
    // A loaded picture or at least one stroke.
    bool holdsAnything() const { return m_picture || !m_strokes.empty(); }

    // The picture becomes the board's background; strokes and their history are dropped.
    void startFromPicture(Ref<gfx::Image>);
    const Ref<gfx::Image>& loadedPictureForTesting() const { return m_picture; }

    // The loaded picture with every stroke over it, at the board's size and scale, or rendered afresh at a
    // given pixel size (null for an empty size or a board without size).
    Ref<gfx::Image> image() const;
    Ref<gfx::Image> image(gfx::IntSize pixelSize) const;
    // The part of the drawing inside `rectInBoard` at `scale` pixels per point.
    Ref<gfx::Image> image(gfx::Rect rectInBoard, double scale) const;
    // What the strokes cover, as the alpha of a picture `pixelSize` over the board: each run of pen and marker
    // strokes is filled in one pass and the eraser strokes after it cut into it, so strokes that meet leave no
    // seam. The loaded picture plays no part. Null for an empty size, a board without size or no strokes.
    Ref<gfx::Image> coverage(gfx::IntSize pixelSize) const;
    // What the pen and marker strokes cover (null when none).
    gfx::Rect drawingBounds() const;

    // The part of the board that changed since it was last drawn, in board points.
    gfx::Rect pendingDirtyRectForTesting() const { return m_dirty; }

    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;

private:
    struct Surfaces;
    enum class SurfaceState {
        Missing,
        Kept,
        Rebuilt,
    };

    bool ensureSurfaces() const;
    SurfaceState prepareSurfaces() const;
    void rebuild() const;
    void renderInto(cairo_t*, cairo_surface_t* mask) const;
    void drawPiece(size_t piece);
    void markDirty(gfx::Rect);
    void notifyChange();

    DrawingTool m_tool { DrawingTool::Pen };
    gfx::Color m_lineColor { gfx::Color::black() };
    double m_lineWidth { 5 };
    DrawingMode m_drawMode { DrawingMode::OriginalSize };
    std::vector<DrawingStroke> m_strokes;
    std::vector<DrawingStroke> m_redoStrokes;
    std::optional<DrawingStroke> m_active;
    Ref<gfx::Image> m_picture;
    std::function<void()> m_didChange;
    DrawingViewDelegate* m_delegate { nullptr };
    // The finished drawing in pixels, made again from the data when the size changes or on undo.
    mutable std::unique_ptr<Surfaces> m_surfaces;
    gfx::Rect m_dirty { gfx::Rect::null() };
    const void* m_trackedTouch { nullptr };
};

} // namespace kit
