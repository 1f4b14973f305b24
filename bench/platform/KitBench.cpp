#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <vector>

#include "bench/support/StrokeMoves.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/kit/DrawingView.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace {

constexpr double kBoard = 2000;
constexpr double kLineWidth = 8;
constexpr int kMovesPerStroke = 2000;

// A finger sweeping the board in loops: 3-point steps, like pointer samples at 60 Hz on a slow stroke.
gfx::Point samplePoint(int index)
{
    double t = index * 0.004;
    return { 1000 + 800 * std::sin(t * 1.3), 1000 + 800 * std::sin(t * 1.7 + 0.5) };
}

// One pointer move on a 2000 x 2000 board: the board adds the sample, draws the new piece and then redraws
// its dirty rectangle onto a same-size target, as a frame would.
void drawingView(benchmark::State& state, kit::DrawingTool tool)
{
    auto board = kit::DrawingView::create({ 0, 0, kBoard, kBoard });
    board->setContentScaleFactor(1);
    board->setLineWidth(kLineWidth);
    board->setTool(tool);
    board->setLineColor(gfx::Color(0.1, 0.4, 0.9));
    auto target = gfx::BitmapContext::create({ kBoard, kBoard }, 1).value();
    benchsupport::strokeMoves(state, *board, *target, kMovesPerStroke, samplePoint);
}

void BM_DrawingViewMovePen(benchmark::State& state)
{
    drawingView(state, kit::DrawingTool::Pen);
}
BENCHMARK(BM_DrawingViewMovePen);

void BM_DrawingViewMoveMarker(benchmark::State& state)
{
    drawingView(state, kit::DrawingTool::Marker);
}
BENCHMARK(BM_DrawingViewMoveMarker);

// The same segment stroked alone with Cairo on a surface of the same size: the floor for one move.
void BM_CairoStrokeSegment(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kBoard), int(kBoard));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.1, 0.4, 0.9, 1);
    cairo_set_line_width(cr, kLineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    int index = 1;
    for (auto _ : state) {
        gfx::Point from = samplePoint(index - 1);
        gfx::Point to = samplePoint(index++);
        cairo_move_to(cr, from.x, from.y);
        cairo_line_to(cr, to.x, to.y);
        cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CairoStrokeSegment);

constexpr size_t kItems = 10'000;
constexpr double kGridWidth = 390;

gfx::Size itemSize(size_t item)
{
    // Photo-like proportions between 1:2 and 2:1.
    double aspect = 0.5 + double((item * 7919) % 1000) / 666.0;
    return { 100, 100 / aspect };
}

// The same items for both layouts: the waterfall scales each to its column; the flow layout is given each
// item already at the column width with its aspect.
class Items final : public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegate,
                    public kit::WaterfallLayoutDelegate {
public:
    size_t numberOfItems(ui::CollectionView&, size_t) override { return kItems; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath indexPath) override
    {
        return view.dequeueReusableCell("cell", indexPath);
    }
    gfx::Size collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath indexPath) override
    {
        return itemSize(indexPath.item);
    }
};

class FlowItems final : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    size_t numberOfItems(ui::CollectionView&, size_t) override { return kItems; }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView& view, ui::IndexPath indexPath) override
    {
        return view.dequeueReusableCell("cell", indexPath);
    }
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath indexPath) override
    {
        gfx::Size size = itemSize(indexPath.item);
        double width = (kGridWidth - 30) / 2;
        return gfx::Size { width, size.height * width / size.width };
    }
};

template<typename Layout, typename Source> void layoutPass(benchmark::State& state, Ref<Layout> layout, Source& items)
{
    Ref<ui::CollectionView> view = ui::CollectionView::create({ 0, 0, kGridWidth, 844 }, layout);
    view->registerClass<ui::CollectionViewCell>("cell");
    view->setDataSource(&items);
    view->setDelegate(&items);
    view->layoutIfNeeded();
    for (auto _ : state) {
        layout->prepare();
        benchmark::DoNotOptimize(layout->collectionViewContentSize());
    }
    view->setDataSource(nullptr);
    view->setDelegate(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kItems));
}

void BM_WaterfallLayout10k(benchmark::State& state)
{
    Items items;
    auto layout = kit::WaterfallLayout::create();
    layout->setMinimumColumnSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset({ 10, 10, 0, 10 });
    layoutPass(state, layout, items);
}
BENCHMARK(BM_WaterfallLayout10k);

void BM_FlowLayout10k(benchmark::State& state)
{
    FlowItems items;
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumInteritemSpacing(10);
    layout->setMinimumLineSpacing(10);
    layout->setSectionInset({ 10, 10, 0, 10 });
    layoutPass(state, layout, items);
}
BENCHMARK(BM_FlowLayout10k);

} // namespace
