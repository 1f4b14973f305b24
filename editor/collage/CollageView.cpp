/*
 * Turns an SVG layout into photo cells and lets the user pick, drag, swap and restore the photos
 * in them. setLayoutData parses the document, and the next layout pass cuts its shapes into cell
 * frames, masks and invisible touch layers, with spacing and corner applied to the outlines.
 * Touches and drags find a cell through the decimal index that names its layers, which is also its
 * position in m_arrayMaskViews. Selection is announced by notification, while picker, alert and
 * delete button are reached through the weakly held canvas. Photos can be put back only after a
 * layout pass has made the cells.
 */
#include "editor/collage/CollageView.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentPaths.h"
#include "editor/LMEditorHost.h"
#include "editor/LMEditorView.h"
#include "editor/ViewGeometry.h"
#include "editor/collage/LMCanvasCollage.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/SvgLayerTree.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/NotificationNames.h"

namespace {

// A collage as the receiver of a pick for its selected cell, or for every empty cell at once.
class CollagePhotoReceiver final : public LMPhotoPickReceiver {
public:
    // Holds the collage weakly, so a picker that stays open does not keep a removed collage alive;
    // a pick that arrives after the collage is gone does nothing.
    explicit CollagePhotoReceiver(WeakRef<CollageView> collage)
        : m_collage(std::move(collage))
    {
    }
    void didChooseImage(const Ref<gfx::Image>& picture, const std::optional<std::string>& url) override
    {
        if (auto collage = m_collage.lock())
            collage->didChooseImage(picture, url);
    }
    bool takesImages() const override { return true; }
    void didChooseImages(const std::vector<Ref<gfx::Image>>& pictures) override
    {
        if (auto collage = m_collage.lock())
            collage->didChooseMultiImages(pictures);
    }

private:
    WeakRef<CollageView> m_collage;
};

// The cell container of a layer tree: down from the root while a layer has exactly one sublayer.
ui::Layer& cellContainer(ui::Layer& root)
{
    // Wrapper groups with a single child are passed through. A chain of single children ends at
    // its last layer, which has no sublayers; cellCandidates then takes that layer itself as the
    // one cell.
    ui::Layer* layer = &root;
    while (layer->sublayers().size() == 1)
        layer = layer->sublayers().front().get();
    return *layer;
}

// Every layer at the cell level with its frame in the root's space, in order, without the size filter (each
// pass applies it to its own size).
std::vector<Ref<ui::Layer>> cellCandidates(const Ref<ui::Layer>& root, Ref<ui::Layer>* containerOut)
{
    std::vector<Ref<ui::Layer>> kept;
    auto& container = cellContainer(*root);
    Ref<ui::Layer> containerRef = container.shared_from_this();
    if (containerOut)
        *containerOut = containerRef;
    // A copy of the list, because the loop below takes these layers out of the container while it
    // walks them.
    std::vector<Ref<ui::Layer>> candidates = container.sublayers();
    if (candidates.empty())
        candidates.push_back(containerRef);
    for (auto& candidate : candidates) {
        // The frame must be converted while the layer still has its parent, since detaching it
        // loses the coordinate space the frame is given in. The root stays as it is: its frame has
        // no outer space to be converted from here.
        if (auto* parent = candidate->superlayer(); parent && candidate != root) {
            auto frameInRoot = parent->convertRectToLayer(candidate->frame(), root.get());
            candidate->removeFromSuperlayer();
            candidate->setFrame(frameInRoot);
        }
        kept.push_back(candidate);
    }
    return kept;
}

// The rounded rectangle that replaces a cell's outline while the corner value is above 0, in a layer of that
// frame and bounds.
gfx::Path roundedCellPath(gfx::Rect frame, gfx::Rect bounds, double corner)
{
    // Corner 1 gives half the shorter side: a 100 by 60 cell has radius 30 at corner 1 and 15 at
    // 0.5. At 1 the straight pieces along the shorter side shrink to nothing, so corner must not
    // exceed 1 or the arcs would overlap.
    double radius = corner * std::min(frame.width(), frame.height()) * 0.5;
    double width = bounds.width(), height = bounds.height();
    constexpr double pi = std::numbers::pi;
    gfx::Path path;
    // Starts just after the top left corner and runs clockwise with y pointing down; the last arc
    // ends at this same point, which closes the outline.
    path.moveTo({ radius, 0 });
    path.lineTo({ width - radius, 0 });
    path.addArc({ width - radius, radius }, radius, -pi / 2, 0, gfx::ArcDirection::Clockwise);
    path.lineTo({ width, height - radius });
    path.addArc({ width - radius, height - radius }, radius, 0, pi / 2, gfx::ArcDirection::Clockwise);
    path.lineTo({ radius, height });
    path.addArc({ radius, height - radius }, radius, pi / 2, pi, gfx::ArcDirection::Clockwise);
    path.lineTo({ 0, radius });
    path.addArc({ radius, radius }, radius, pi, 3 * pi / 2, gfx::ArcDirection::Clockwise);
    return path;
}

// Reads a layer name as a cell index. The whole name has to be a number: "12" gives 12, while an
// empty name, "12a", "-1" or a number too large for int gives nothing, so layers with other names
// are not taken for cells.
std::optional<int> decimalIndex(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (error != std::errc() || end != name.data() + name.size() || value < 0)
        return std::nullopt;
    return value;
}

// Keeps slider values between 0 and 1. Not-a-number would pass through std::clamp unchanged and
// spoil the frames computed from it, so it becomes 0, as does either infinity.
double clampUnit(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

}

// setup runs on an object that a Ref already owns, because it calls weak_from_this, which has
// nothing to point to inside the constructor.
Ref<CollageView> CollageView::create(gfx::Rect frame)
{
    return setUpAfterMaking(Ref<CollageView>(new CollageView(frame)), &CollageView::setup);
}

CollageView::CollageView(gfx::Rect frame)
    : ui::View(frame)
{
}

CollageView::~CollageView()
{
    if (canvasSelectionObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*canvasSelectionObserver);
}

void CollageView::setup()
{
    setBackgroundColor(gfx::Color::white());
    setClipsToBounds(true);
    setAccessibilityIdentifier("collageView");
    // The background lies at index 0, below the cells that layoutCells adds later, and takes no
    // touches of its own.
    m_imageBG = ui::ImageView::create(bounds());
    m_imageBG->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageBG->setUserInteractionEnabled(false);
    insertSubview(m_imageBG, 0);

    // The recognizer belongs to this view, so a strong reference in its handler would form a cycle
    // and keep the view alive.
    WeakRef<ui::View> weak = weak_from_this();
    auto pan = ui::PanGestureRecognizer::create([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock())
            static_cast<CollageView&>(*view).pannedSelf(recognizer);
    });
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    addGestureRecognizer(pan);
    addGestureRecognizer(ui::TapGestureRecognizer::create([](ui::GestureRecognizer&) {}));
}

// Stores the amount by which layoutCells shrinks the outlines: 0 leaves them at full size, 1 draws
// them at half size. The work waits for the next layout pass, so several changes in a row can
// share one.
void CollageView::setSpacingValue(double value)
{
    m_spacingValue = clampUnit(value);
    setNeedsLayout();
}

void CollageView::setCornerValue(double value)
{
    m_cornerValue = clampUnit(value);
    setNeedsLayout();
}

// Returns false and forgets the earlier layout when the bytes do not parse or have no usable size.
// Cells already made stay in place then, as layoutCells returns at once without a document. On
// success the bytes are kept beside the parsed document, so the two change together.
bool CollageView::setLayoutData(const std::string& svgBytes)
{
    auto parsed = gfx::SvgDocument::parse(std::string_view(svgBytes));
    if (!parsed.hasValue()) {
        m_svgImage = nullptr;
        m_svgImageData.reset();
        return false;
    }
    auto size = parsed.value()->naturalSize();
    // A side of zero cannot be fitted into the view; such a document is no layout.
    if (!(size.width > 0 && size.height > 0)) {
        m_svgImage = nullptr;
        m_svgImageData.reset();
        return false;
    }
    m_svgImage = parsed.value();
    m_svgImageData = svgBytes;
    setNeedsLayout();
    return true;
}

// Needs more cells than kMaximumCells, since the unsigned subtraction would wrap otherwise. One
// cell too many reads "the last one was left out", three read "the last 3 were left out".
std::string CollageView::cellsLeftOutMessage(std::size_t cells)
{
    using design_bounds::grouped;
    return "This collage layout has " + grouped(cells) + " cells, more than the " + grouped(kMaximumCells)
        + " a collage can hold: "
        + (cells - kMaximumCells == 1 ? std::string("the last one was")
                                      : "the last " + grouped(cells - kMaximumCells) + " were")
        + " left out.";
}

void CollageView::layoutSubviews()
{
    ui::View::layoutSubviews();
    layoutCells();
}

// Brings cells, masks and touch layers in line with the document, the view's size and the two
// slider values. Existing cells are reused by index, so their photos survive a pass; missing ones
// are made. The early returns come before a touch layer is placed, so m_touchLayersPlaced is still
// 0 when the next pass starts.
void CollageView::layoutCells()
{
    if (!m_svgImage)
        return;
    auto natural = m_svgImage->naturalSize();
    if (!(natural.width > 0 && natural.height > 0))
        return;
    // The document's longer side is matched to the same side of the view and the other follows in
    // proportion: a 200 by 100 document in a 400 by 400 view has fit 2 and becomes 400 by 200. A
    // square document is matched by height.
    auto viewBounds = bounds();
    double fit
        = natural.width > natural.height ? viewBounds.width() / natural.width : viewBounds.height() / natural.height;
    if (m_imageBG)
        m_imageBG->setFrame(viewBounds);
    // A view without a size yet gives 0 here; waiting for a later pass avoids building cells from
    // empty geometry.
    if (!(fit > 0))
        return;
    gfx::Size fitted { natural.width * fit, natural.height * fit };

    // The layout's shapes are drawn once per document and fitted size; the spacing pass is the same tree scaled
    // about the origin, so a slider tick re-frames cells from the kept geometry instead of drawing the SVG again.
    if (!m_geometry || m_geometry->document != m_svgImage || m_geometry->fittedSize != fitted) {
        // The size has to be set before the layer tree is made, because the candidates' frames are
        // taken from that tree in fitted units.
        m_svgImage->setSize(fitted);
        auto root = kit::makeLayerTree(m_svgImage->layerTree());
        CellGeometry geometry { m_svgImage, fitted, nullptr, {} };
        geometry.candidates = cellCandidates(root, &geometry.container);
        m_geometry = std::move(geometry);
    }
    mainLayer = m_geometry->container;
    // Spacing 0 gives scale 1 and spacing 1 gives 0.5. Cell frames keep full size and just the
    // outlines shrink, which opens the gaps between cells.
    double spacing = 1 - m_spacingValue * 0.5;
    // Points into m_geometry->candidates, which must not be changed until this pass has finished
    // with the list.
    std::vector<const Ref<ui::Layer>*> frames;
    std::vector<CellOutline> outlines;
    for (auto& candidate : m_geometry->candidates) {
        auto size = candidate->bounds().size;
        if (size.width >= kMinimumCellSide && size.height >= kMinimumCellSide)
            frames.push_back(&candidate);
        if (size.width * spacing >= kMinimumCellSide && size.height * spacing >= kMinimumCellSide)
            outlines.push_back(outlineAt(*candidate, spacing));
    }

    // Cells are numbered by list position; only shape layers become cells, and a position without a frame
    // of the first pass (possible only if the passes disagree) makes none.
    size_t cellIndex = 0;
    bool madeCells = false;
    size_t i = 0;
    for (; i < outlines.size() && i < frames.size() && cellIndex < kMaximumCells; ++i) {
        auto& outline = outlines[i];
        if (!outline.isShape)
            continue;
        auto frame = (*frames[i])->frame();
        std::string name = std::to_string(cellIndex);

        Ref<MaskView> cell;
        if (cellIndex < m_arrayMaskViews.size()) {
            cell = m_arrayMaskViews[cellIndex];
            // A spacing or corner change keeps the frames; only the outlines change, and the photo stays laid
            // out.
            bool moved = cell->frame() != frame;
            if (moved)
                cell->setFrame(frame);
            // The mask in place is changed where possible; when the cell reports that it could not
            // do so, a new mask layer replaces it.
            if (!cell->reshapeMask(outline.path, outline.frame.size))
                cell->applyShapeMask(makeShapeLayer(outline));
            if (moved && cell->imageView())
                cell->imageView()->setNeedsLayout();
        } else {
            cell = MaskView::create(frame);
            // Objects raise small frames to their minimum side; a cell is exactly its shape's frame.
            cell->setFrame(frame);
            // Name and tag both carry the position in m_arrayMaskViews: cellIndexAtPoint reads the
            // name, and maskViewOutsidePanGestureWithPoint reads the tag. Reordering the array
            // without renewing both would send drags to the wrong cell.
            cell->layer().setName(name);
            cell->setTag(static_cast<int>(cellIndex));
            // Two casts are needed, as shared_from_this yields the base view, which is not itself
            // a MaskViewDelegate. The cell holds its delegate weakly, so parent and cell do not
            // keep each other alive.
            cell->maskViewDelegate
                = std::static_pointer_cast<MaskViewDelegate>(std::static_pointer_cast<CollageView>(shared_from_this()));
            cell->applyShapeMask(makeShapeLayer(outline));
            cell->setUserInteractionEnabled(false);
            m_arrayMaskViews.push_back(cell);
            addSubview(cell);
            madeCells = true;
        }
        cell->setNeedsDisplay();
        if (!cell->clipsToBounds())
            cell->setClipsToBounds(true);
        placeTouchLayer(cellIndex, outline, frame);
        ++cellIndex;
    }
    // Shapes past the last cell the layout may have take none, and the person hears of it once for the layout.
    m_cellsLeftOut = 0;
    // Goes on from the position where the cell limit stopped the first loop, and counts shapes
    // alone. If that loop ran to the end of a list, nothing is left and the count stays 0.
    for (; i < outlines.size() && i < frames.size(); ++i)
        m_cellsLeftOut += outlines[i].isShape ? 1 : 0;
    if (m_cellsLeftOut > 0 && m_cellsLeftOutTold != m_svgImage) {
        m_cellsLeftOutTold = m_svgImage;
        auto canvas = containerView.lock();
        if (auto* screen = canvas ? canvas->host() : nullptr)
            screen->showObjectRefusedAlert(cellsLeftOutMessage(kMaximumCells + m_cellsLeftOut));
    }
    // Touch layers of cells this layout no longer has go; new cells were added above the touch layers, which
    // must stay the top sublayers.
    while (arrayMaskTouchLayers.size() > m_touchLayersPlaced) {
        arrayMaskTouchLayers.back()->removeFromSuperlayer();
        arrayMaskTouchLayers.pop_back();
    }
    if (madeCells) {
        // Taking the layers out and adding them again in list order puts them above the new cells
        // and keeps their order among themselves.
        for (auto& touchLayer : arrayMaskTouchLayers) {
            touchLayer->removeFromSuperlayer();
            layer().addSublayer(touchLayer);
        }
    }
    // The count is the next free slot for placeTouchLayer, so it has to be back at 0 before
    // another pass.
    m_touchLayersPlaced = 0;
}

// Gives a candidate's outline at the spacing scale: a frame of (100, 50, 200, 100) at 0.75 becomes
// (75, 37.5, 150, 75). A layer that is not a shape returns with isShape unset, which makes
// layoutCells pass over it.
CollageView::CellOutline CollageView::outlineAt(const ui::Layer& candidate, double scale) const
{
    CellOutline outline;
    auto* shapeLayer = dynamic_cast<const ui::ShapeLayer*>(&candidate);
    if (!shapeLayer)
        return outline;
    outline.isShape = true;
    outline.fillRule = shapeLayer->fillRule();
    auto frame = candidate.frame();
    // The layout drawn `scale` times as large: the frame and the outline scaled about the document's origin.
    outline.frame = { frame.minX() * scale, frame.minY() * scale, frame.width() * scale, frame.height() * scale };
    if (m_cornerValue > 0)
        outline.path = roundedCellPath(outline.frame, { { 0, 0 }, outline.frame.size }, m_cornerValue);
    else if (shapeLayer->path())
        outline.path = shapeLayer->path()->transformed(gfx::AffineTransform::makeScale(scale, scale));
    return outline;
}

// Serves both as a cell's mask and as the start of a touch layer, which placeTouchLayer then makes
// clear. The two need separate layers, since a mask cannot also sit in the sublayer list.
Ref<ui::ShapeLayer> CollageView::makeShapeLayer(const CellOutline& outline)
{
    // Opaque black fill, which a mask needs, is a new shape layer's own.
    auto shape = ui::ShapeLayer::create();
    shape->setFrame(outline.frame);
    if (shape->fillRule() != outline.fillRule)
        shape->setFillRule(outline.fillRule);
    shape->setPath(outline.path);
    return shape;
}

// Fills the next slot of arrayMaskTouchLayers, so calls must come in cell order within a pass.
// With a cell at x 100, 100 wide, and an outline 80 wide, the touch layer starts at x 110.
void CollageView::placeTouchLayer(size_t index, const CellOutline& outline, gfx::Rect frame)
{
    // A touch layer keeps its outline's size and is centred on the cell.
    auto touchSize = outline.frame.size;
    gfx::Rect touchFrame { frame.minX() + (frame.width() - touchSize.width) * 0.5,
        frame.minY() + (frame.height() - touchSize.height) * 0.5, touchSize.width, touchSize.height };
    Ref<ui::ShapeLayer> touchLayer;
    if (m_touchLayersPlaced < arrayMaskTouchLayers.size()) {
        // The layer of an earlier layout takes the new outline in place: adding and removing sublayers on every
        // slider tick would cost more than the whole layout.
        touchLayer = std::dynamic_pointer_cast<ui::ShapeLayer>(arrayMaskTouchLayers[m_touchLayersPlaced]);
    }
    if (!touchLayer) {
        touchLayer = makeShapeLayer(outline);
        // The layer shows nothing; it is there for cellIndexAtPoint to hit, with the cell's index
        // as its name.
        touchLayer->setFillColor(gfx::Color::clear());
        touchLayer->setStrokeColor(gfx::Color::clear());
        touchLayer->setLineWidth(3);
        touchLayer->setOpacity(0.1);
        if (m_touchLayersPlaced < arrayMaskTouchLayers.size()) {
            arrayMaskTouchLayers[m_touchLayersPlaced]->removeFromSuperlayer();
            arrayMaskTouchLayers[m_touchLayersPlaced] = touchLayer;
        } else {
            arrayMaskTouchLayers.push_back(touchLayer);
        }
        layer().addSublayer(touchLayer);
    } else {
        touchLayer->setPath(outline.path);
    }
    // Frame and name are written just when they differ, which spares the layer needless changes
    // while a slider moves.
    if (touchLayer->frame() != touchFrame)
        touchLayer->setFrame(touchFrame);
    if (auto name = std::to_string(index); touchLayer->name() != name)
        touchLayer->setName(name);
    ++m_touchLayersPlaced;
}

// Removes the cells and sets spacing and corner back to 0. layoutCells reuses and adds cells but
// removes none, so going to a layout with fewer cells needs this call first. Deselecting comes
// first so that the cell is made inactive and the notification goes out while it is still in the
// view.
void CollageView::clearCells()
{
    if (_selectedMaskView)
        deselectCell();
    for (auto& cell : m_arrayMaskViews)
        cell->removeFromSuperview();
    m_arrayMaskViews.clear();
    maskViewForPhoto = nullptr;
    m_spacingValue = 0;
    m_cornerValue = 0;
}

// Puts the pictures from keepCurrentImages into the cells by position. The list is emptied
// whatever the number of cells: with five pictures and three cells the last two are dropped, and
// before the cells exist all are lost. Call it after the layout pass.
void CollageView::assignImages()
{
    for (size_t i = 0; i < mCurrentCollageImages.size() && i < m_arrayMaskViews.size(); ++i) {
        auto& entry = mCurrentCollageImages[i];
        m_arrayMaskViews[i]->setImage(entry.image, entry.url, true);
    }
    mCurrentCollageImages.clear();
}

// Null for an index outside the list, including the -1 by which cellIndexAtPoint reports no cell.
// The list keeps ownership, so the pointer is good only while the cell stays in it.
MaskView* CollageView::cellAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_arrayMaskViews.size())
        return nullptr;
    return m_arrayMaskViews[static_cast<size_t>(index)].get();
}

// Turns the plain reference a cell passes to its delegate into an owning one; null if the cell is
// not in this collage.
Ref<MaskView> CollageView::cellRef(const MaskView& cell) const
{
    for (auto& candidate : m_arrayMaskViews) {
        if (candidate.get() == &cell)
            return candidate;
    }
    return nullptr;
}

// Makes this the one selected cell; null just clears the selection, and the cell already selected
// changes nothing. Moving from one cell to another posts twice: first without a cell, then with
// the new one.
void CollageView::selectCell(const Ref<MaskView>& cell)
{
    auto& center = base::NotificationCenter::defaultCenter();
    if (_selectedMaskView) {
        if (_selectedMaskView == cell)
            return;
        auto previous = _selectedMaskView;
        // Cleared before setActive and the post, so code that either of them runs does not find
        // the old cell still selected.
        _selectedMaskView = nullptr;
        previous->setActive(false);
        center.post(shell::changeSelectedMaskInCollageNotification);
        if (!cell)
            return;
    }
    if (!cell)
        return;
    // Handles, popup and edit state of the canvas's other objects are put away before the cell
    // becomes active, so that two things are not being edited at once.
    if (auto canvas = containerView.lock()) {
        for (auto& object : canvas->objects().arrayObjects()) {
            if (auto* objectView = dynamic_cast<LMObjectView*>(object.get()))
                objectView->hideEditingHandles(true);
        }
        if (auto* host = canvas->host()) {
            host->resetObjectEditState();
            host->hideInstructionPopup();
        }
        canvas->setMainEditingActive(false, false);
    }
    if (!cell->isActiveState())
        cell->setActive(true);
    _selectedMaskView = cell;
    center.post(shell::changeSelectedMaskInCollageNotification, std::any(cell));
}

void CollageView::deselectCell()
{
    if (!_selectedMaskView)
        return;
    auto previous = _selectedMaskView;
    _selectedMaskView = nullptr;
    previous->setActive(false);
    base::NotificationCenter::defaultCenter().post(shell::changeSelectedMaskInCollageNotification);
}

// Index of the cell under the point, or -1. The hit may be a touch layer or something deep inside
// a cell, so the search climbs until a name reads as a number: a hit on an unnamed layer inside
// the layer "2" gives 2.
int CollageView::cellIndexAtPoint(gfx::Point pointInView)
{
    // The view's own layer is the root of the search: the point is in its bounds space, so lift it into the
    // superlayer's space first.
    auto& own = layer();
    gfx::Point pointInSuperlayer = own.presentation().transformToSuperlayer().apply(pointInView);
    ui::Layer* hit = own.hitTest(pointInSuperlayer);
    // Layers inside a cell carry no index of their own; the nearest named ancestor up to this view decides.
    for (ui::Layer* layer = hit; layer && layer != &own; layer = layer->superlayer()) {
        if (auto index = decimalIndex(layer->name())) {
            if (cellAt(*index))
                return *index;
            // A number without a cell ends the search; an outer layer is not tried instead.
            return -1;
        }
    }
    return -1;
}

// Selection happens here, while the touch's target is being sought, so a call has side effects.
// Outside the cells it deselects; in the selected cell the touch goes on to the cell's own views;
// in another cell that has a photo it selects the cell and keeps the touch for this view, whose
// pan can then drag the photo.
ui::View* CollageView::hitTest(gfx::Point point, const ui::Event* event)
{
    if (isHidden() || !isUserInteractionEnabled() || !pointInside(point, event))
        return ui::View::hitTest(point, event);
    int index = cellIndexAtPoint(point);
    auto* cell = cellAt(index);
    m_touchInSelectedCell = cell && _selectedMaskView.get() == cell;
    if (!cell) {
        deselectCell();
        return ui::View::hitTest(point, event);
    }
    if (m_touchInSelectedCell)
        return ui::View::hitTest(point, event);
    selectCell(m_arrayMaskViews[static_cast<size_t>(index)]);
    // An empty cell shows "Tap to add photo": the touch that selects it goes on to that button, so one tap opens
    // the photos instead of the panel for a photo the cell does not have.
    if (!cell->image()) {
        m_touchInSelectedCell = true;
        return ui::View::hitTest(point, event);
    }
    return this;
}

// Relies on the flag hitTest set for the current touch: when the selected cell's add-photo button
// is to take the tap, recognizers asking here must not begin and take it away.
bool CollageView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    if (m_touchInSelectedCell && _selectedMaskView && _selectedMaskView->addPhotoButtonTakesTap(recognizer))
        return false;
    return ui::View::gestureRecognizerShouldBegin(recognizer);
}

// The start cell is noted when the pan begins and the photo is dropped when it ends; a cancelled
// pan moves nothing. A pan begun outside the cells has start -1, which dropPhoto refuses.
void CollageView::pannedSelf(ui::GestureRecognizer& recognizer)
{
    // The lookup runs in this view's own coordinates, the space the cells and touch layers live in.
    auto location = recognizer.location(this);
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        base::log("PAN GESTURE STARTED");
        nPanStartMaskIndex = cellIndexAtPoint(location);
        break;
    case ui::GestureRecognizerState::Ended: {
        base::log("PAN GESTURE ENDED");
        int index = cellIndexAtPoint(location);
        if (index < 0)
            return;
        base::log("PAN GESTURE END INDEX : " + std::to_string(index));
        nPanEndMaskIndex = index;
        dropPhoto(nPanStartMaskIndex, nPanEndMaskIndex);
        break;
    }
    default:
        break;
    }
}

// Moves the photo into an empty target or swaps two photos; true means that something changed. The
// start and end members are reset on each path, which is harmless to from and to because they are
// passed by value.
bool CollageView::dropPhoto(int from, int to)
{
    auto* source = cellAt(from);
    auto* target = cellAt(to);
    nPanStartMaskIndex = -1;
    nPanEndMaskIndex = -1;
    if (!source || !target || from == to || !source->image())
        return false;
    if (!target->image()) {
        target->setImage(source->image(), source->imageWebUrl(), true);
        source->deleteImage();
        // The source cell is empty now, so the delete button shown for its photo is hidden.
        if (auto cellDelegate = source->maskViewDelegate.lock())
            cellDelegate->maskViewWillRemoveDeleteButton(*source);
        return true;
    }
    // Both values are held here first, because the next call replaces the source's picture and
    // address.
    auto sourceImage = source->image();
    auto sourceUrl = source->imageWebUrl();
    source->setImage(target->image(), target->imageWebUrl(), true);
    target->setImage(sourceImage, sourceUrl, true);
    return true;
}

// Handles a drag that a cell reports itself rather than this view's own pan. The cell's tag gives
// the start, and selection follows the photo to its new cell; when nothing was dropped the
// selection stays as it was.
void CollageView::maskViewOutsidePanGestureWithPoint(MaskView& cell, gfx::Point pointInSuperview)
{
    nPanStartMaskIndex = cell.tag();
    // The cells' superview is this view, so the point is already in its coordinates.
    int index = cellIndexAtPoint(pointInSuperview);
    if (index < 0)
        return;
    base::log("PAN GESTURE END INDEX : " + std::to_string(index));
    nPanEndMaskIndex = index;
    if (dropPhoto(nPanStartMaskIndex, index))
        selectCell(m_arrayMaskViews[static_cast<size_t>(index)]);
}

void CollageView::maskViewWillShowDeleteButton(MaskView& cell)
{
    auto canvas = containerView.lock();
    if (!canvas || !canvas->collage().btnDelete())
        return;
    auto& button = *canvas->collage().btnDelete();
    button.setHidden(false);
    auto frame = cell.frame();
    // Middle of the cell's top edge, on which the delete button is centred.
    gfx::Point top { frame.midX(), frame.midY() - cell.bounds().height() * 0.5 };
    if (canvas->imgView())
        top = canvas->imgView()->convertPointToView(top, canvas.get());
    // Keeps the button's upper edge inside the canvas: with a button 40 high and a cell top at 5,
    // the centre goes to 20.
    button.setCenter({ top.x, std::max(top.y, button.bounds().height() * 0.5) });
}

void CollageView::maskViewWillRemoveDeleteButton(MaskView&)
{
    if (auto canvas = containerView.lock(); canvas && canvas->collage().btnDelete())
        canvas->collage().btnDelete()->setHidden(true);
}

void CollageView::maskViewDidSelectAddPhoto(MaskView& cell)
{
    // Set before the picker opens, because the picture arrives later and didChooseImage has no
    // other way to know which cell asked for it.
    maskViewForPhoto = cellRef(cell);
    if (auto canvas = containerView.lock()) {
        if (auto* host = canvas->host()) {
            LMPhotoPickRequest request;
            request.receiver = std::make_shared<CollagePhotoReceiver>(base::weakSelf(this));
            // Photos for every empty cell may be picked at once.
            request.selectionLimit = multiSelectionCount();
            host->presentPhotoPickerFor(std::move(request));
        }
    }
}

// The smaller of the app's limit and the number of empty cells: limit 10 with three empty cells
// gives 3, and a full collage gives 0.
int CollageView::multiSelectionCount() const
{
    auto empty = std::count_if(
        m_arrayMaskViews.begin(), m_arrayMaskViews.end(), [](const Ref<MaskView>& cell) { return !cell->image(); });
    auto limit = shell::AppData::shared().collageImageSelectionLimit();
    return static_cast<int>(std::min<std::int64_t>(limit, empty));
}

// A missing picture, or one that cannot be redrawn upright, leaves photo, selection and canvas
// untouched.
void CollageView::didChooseImage(Ref<gfx::Image> picture, std::optional<std::string> url)
{
    if (!picture)
        return;
    auto upright = picture->redrawnUpright();
    if (!upright)
        return;
    if (maskViewForPhoto)
        maskViewForPhoto->setImage(upright, std::move(url), true);
    selectCell(maskViewForPhoto);
    if (auto canvas = containerView.lock())
        markCanvasEdited(*canvas);
}

// The first picture goes to the cell that asked, even over a photo there; the others fill empty
// cells in order. With a photo in cell 0 of four and cell 2 asking, pictures A, B and C go to
// cells 2, 1 and 3. Pictures beyond the empty cells are dropped.
void CollageView::didChooseMultiImages(const std::vector<Ref<gfx::Image>>& pictures)
{
    if (pictures.empty())
        return;
    if (!maskViewForPhoto && !m_arrayMaskViews.empty())
        maskViewForPhoto = m_arrayMaskViews.front();
    if (maskViewForPhoto && pictures.front()) {
        if (auto upright = pictures.front()->redrawnUpright())
            maskViewForPhoto->setImage(upright, std::nullopt, true);
    }
    size_t next = 0;
    for (size_t i = 1; i < pictures.size(); ++i) {
        while (next < m_arrayMaskViews.size() && m_arrayMaskViews[next]->image())
            ++next;
        if (next >= m_arrayMaskViews.size())
            break;
        if (pictures[i]) {
            if (auto upright = pictures[i]->redrawnUpright())
                m_arrayMaskViews[next]->setImage(upright, std::nullopt, true);
        }
        // Moves on even when the picture could not be used, so that cell stays empty and the next
        // picture goes to a later one.
        ++next;
    }
    selectCell(maskViewForPhoto);
    if (auto canvas = containerView.lock())
        markCanvasEdited(*canvas);
}

// No path, an inline SVG or an unknown kind leaves the background as it is. A web picture arrives
// later, but the flag is set at once; for a project file the flag tells whether the picture was
// really loaded.
void CollageView::setBackgroundImage(const std::string& projectId, const std::optional<std::string>& path)
{
    if (!path)
        return;
    switch (imagePathKind(*path)) {
    case LMImagePathKind::web: {
        auto url = base::Url::parse(*path);
        if (!url)
            return;
        if (m_imageBG) {
            // The download may outlast this view, so it holds the image view weakly; without a
            // picture the present background stays.
            WeakRef<ui::View> weakImage = m_imageBG;
            kit::ImageDownloader::shared().loadImage(url->absoluteString(),
                [weakImage](Ref<gfx::Image> picture, std::optional<base::Error>, const std::string&) {
                    if (auto view = weakImage.lock(); view && picture)
                        static_cast<ui::ImageView&>(*view).setImage(picture);
                });
        }
        _hasBackgroundImage = true;
        return;
    }
    case LMImagePathKind::dataFile: {
        Ref<gfx::Image> picture;
        // A path that is no project data reference is not loaded; the picture stays null, which
        // clears the background and the flag.
        if (isProjectDataReference(*path))
            picture = LMProjectManager::shared().loadAssetImage(projectId, *path);
        if (m_imageBG)
            m_imageBG->setImage(picture);
        _hasBackgroundImage = picture != nullptr;
        return;
    }
    default:
        return;
    }
}

// Takes a picture that is already loaded; null removes the background.
void CollageView::showBackgroundPicture(Ref<gfx::Image> picture)
{
    if (m_imageBG)
        m_imageBG->setImage(picture);
    _hasBackgroundImage = picture != nullptr;
}

// Saves the photos for assignImages across a change of layout. Empty cells are skipped, so photos
// from cells 0 and 2 come back in cells 0 and 1.
void CollageView::keepCurrentImages()
{
    mCurrentCollageImages.clear();
    for (auto& cell : m_arrayMaskViews) {
        if (cell->image())
            mCurrentCollageImages.push_back({ cell->image(), cell->imageWebUrl() });
    }
}

// One record per cell, empty ones included, numbered from 1; restoreCells takes the 1 off again
// when it reads "hotspot".
base::Json CollageView::cellRecords(const std::string& projectId, bool isLocal)
{
    base::Json records = base::Json::array();
    for (size_t i = 0; i < m_arrayMaskViews.size(); ++i)
        records.push_back(m_arrayMaskViews[i]->toDictionary(projectId, static_cast<int>(i) + 1, isLocal));
    return records;
}

// Needs the cells of a finished layout pass and does nothing without them. Records are matched by
// "hotspot", not by order: 1 means the first cell. A record that is no object, lacks a whole
// number there or names no cell is skipped, and the rest are still restored.
void CollageView::restoreCells(
    const base::Json& items, const std::string& projectId, double importScale, bool isLocalProject)
{
    if (m_arrayMaskViews.empty() || !items.is_array())
        return;
    for (const auto& item : items) {
        if (!item.is_object())
            continue;
        auto* hotspot = base::member(item, "hotspot");
        if (!hotspot || !hotspot->is_number_integer())
            continue;
        auto* cell = cellAt(static_cast<int>(hotspot->get<std::int64_t>() - 1));
        if (!cell)
            continue;
        cell->restore(projectId, item, isLocalProject, importScale);
    }
}
