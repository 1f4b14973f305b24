#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/collage/MaskView.h"
#include "platform/base/Json.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/Size.h"
#include "platform/ui/View.h"
#include "shell/DesignBounds.h"

namespace gfx {
class SvgDocument;
}
namespace ui {
class ImageView;
class Layer;
class ShapeLayer;
}
class LMEditorView;

// A photo cell waiting for a cell after a layout change.
struct CollageImage {
    Ref<gfx::Image> image;
    std::string url;
};

// The collage layer of the canvas: the shapes of a layout SVG as photo cells (MaskView), laid out again on
// every layout pass with the spacing and corner values, one selected cell, photos moved and swapped by
// dragging, and an optional background picture behind the cells. Owned by the canvas; holds it weakly.
// Main thread.
class CollageView final : public ui::View, public MaskViewDelegate {
public:
    static Ref<CollageView> create(gfx::Rect frame);
    ~CollageView() override;

    // Shapes narrower or lower than this after fitting take no cell.
    static constexpr double kMinimumCellSide = 15;
    // A layout takes at most this many cells, in layout order; the shapes past them take none, and the person is
    // told once for the layout (shell/DesignBounds.h says why).
    static constexpr std::size_t kMaximumCells = design_bounds::kMaxCollageCells;
    // The cells of the layout shown that took none, past kMaximumCells.
    std::size_t cellsLeftOut() const { return m_cellsLeftOut; }
    // What the person is told of them.
    static std::string cellsLeftOutMessage(std::size_t cells);

    // The cells in layout order (a cell's tag is its index).
    const std::vector<Ref<MaskView>>& arrayMaskViews() const { return m_arrayMaskViews; }
    const Ref<MaskView>& selectedMaskView() const { return _selectedMaskView; }
    // Drops the selection without deselecting the cell or telling anyone (for a caller that has done both).
    void forgetSelectedMaskView() { _selectedMaskView = nullptr; }
    // The background picture behind the cells, and whether one is shown or on its way.
    const Ref<ui::ImageView>& imageBG() const { return m_imageBG; }
    bool hasBackgroundImage() const { return _hasBackgroundImage; }
    void setHasBackgroundImage(bool has) { _hasBackgroundImage = has; }
    // Shows a picture behind the cells (none clears it).
    void showBackgroundPicture(Ref<gfx::Image>);
    // The parsed layout and the bytes it came from (none before a layout is set or after a bad one).
    const Ref<gfx::SvgDocument>& svgImage() const { return m_svgImage; }
    const std::optional<std::string>& svgImageData() const { return m_svgImageData; }
    void setContainerView(WeakRef<LMEditorView> canvas) { containerView = std::move(canvas); }
    void setEditableLayout(bool editable) { isEditableLayout = editable; }
    // The canvas's observer of the cell selection, removed with this view (it lives as long as the canvas).
    void setCanvasSelectionObserver(std::uint64_t observer) { canvasSelectionObserver = observer; }
    // Keeps the cells' photos for the cells of the next layout, in order.
    void keepCurrentImages();

    double spacingValue() const { return m_spacingValue; }
    double cornerValue() const { return m_cornerValue; }
    // Both kept within [0, 1]; a layout pass follows.
    void setSpacingValue(double);
    void setCornerValue(double);

    // Sets the layout from SVG bytes; false (and no layout) when they do not parse or a side is zero.
    bool setLayoutData(const std::string& svgBytes);

    void layoutCells();
    void clearCells();
    void assignImages();
    void selectCell(const Ref<MaskView>&);
    void deselectCell();
    void setBackgroundImage(const std::string& projectId, const std::optional<std::string>& path);
    base::Json cellRecords(const std::string& projectId, bool isLocal);
    // Restores the cells from a project's cell records (matched by their 1-based "hotspot"), sizes scaled by
    // `importScale`.
    void restoreCells(const base::Json& items, const std::string& projectId, double importScale, bool isLocalProject);

    // The cell under a point in this view's coordinates (by the names of the hit layers), -1 for none.
    int cellIndexAtPoint(gfx::Point pointInView);
    MaskView* cellAt(int index) const;
    // The drop of a drag from cell a to cell b (move or swap); true when photos changed place.
    bool dropPhoto(int from, int to);

    // How many photos the chooser opened for the empty cells may pick: the empty cells, at most the app's
    // collage selection limit.
    int multiSelectionCount() const;
    // Photo chooser results.
    void didChooseImage(Ref<gfx::Image>, std::optional<std::string> url);
    void didChooseMultiImages(const std::vector<Ref<gfx::Image>>&);

    void pannedSelf(ui::GestureRecognizer&);

    // ui::View.
    void layoutSubviews() override;
    ui::View* hitTest(gfx::Point, const ui::Event*) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;

    // MaskViewDelegate.
    void maskViewDidSelectAddPhoto(MaskView&) override;
    void maskViewOutsidePanGestureWithPoint(MaskView&, gfx::Point pointInSuperview) override;
    void maskViewWillShowDeleteButton(MaskView&) override;
    void maskViewWillRemoveDeleteButton(MaskView&) override;

private:
    explicit CollageView(gfx::Rect frame);

    std::vector<Ref<MaskView>> m_arrayMaskViews;
    std::vector<Ref<ui::Layer>> arrayMaskTouchLayers;
    Ref<ui::Layer> mainLayer;
    Ref<MaskView> maskViewForPhoto;
    int nPanStartMaskIndex { -1 };
    int nPanEndMaskIndex { -1 };
    int mUpdateCounter { 0 };
    Ref<ui::ImageView> m_imageBG;
    bool _hasBackgroundImage { false };
    Ref<MaskView> _selectedMaskView;
    WeakRef<LMEditorView> containerView;
    Ref<gfx::SvgDocument> m_svgImage;
    std::optional<std::string> m_svgImageData;
    bool isEditableLayout { false };
    std::vector<CollageImage> mCurrentCollageImages;
    std::optional<std::uint64_t> canvasSelectionObserver;

    void setup();
    Ref<MaskView> cellRef(const MaskView&) const;

    // A cell's outline in one layout pass: its frame in the collage and its path in its own space (none for a
    // cell-level layer that is no shape, which makes no cell).
    struct CellOutline {
        bool isShape { false };
        gfx::Rect frame;
        std::optional<gfx::Path> path;
        gfx::FillRule fillRule { gfx::FillRule::NonZero };
    };
    CellOutline outlineAt(const ui::Layer& candidate, double scale) const;
    static Ref<ui::ShapeLayer> makeShapeLayer(const CellOutline&);
    void placeTouchLayer(size_t index, const CellOutline&, gfx::Rect frame);

    // The layout's cell-level layers at one fitted size (frames in the root's space), kept for the document and
    // size they were drawn for.
    struct CellGeometry {
        Ref<gfx::SvgDocument> document;
        gfx::Size fittedSize;
        Ref<ui::Layer> container;
        std::vector<Ref<ui::Layer>> candidates;
    };
    std::optional<CellGeometry> m_geometry;
    size_t m_touchLayersPlaced { 0 };
    // The last touch went down in the cell that was already selected (a touch that selects a cell is the
    // collage's own).
    bool m_touchInSelectedCell { false };
    double m_spacingValue { 0 };
    double m_cornerValue { 0 };
    std::size_t m_cellsLeftOut { 0 };
    // The layout whose cells left out the person was told of.
    Ref<gfx::SvgDocument> m_cellsLeftOutTold;
};
