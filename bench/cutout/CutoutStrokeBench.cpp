// Painting on the cut-out screen with a 4000 x 3000 photo: each pointer move adds a segment to the stroke
// and the board is drawn onto a target as a frame would, either only where the new segment changed it
// (what the board asks for) or whole. Once on the board the screen uses (the photo fitted on a phone, at the
// screen's 3 pixels per point) and once on a board as large as the photo itself.
#include <benchmark/benchmark.h>
#include <cmath>

#include "bench/support/StrokeMoves.h"
#include "cutout/screens/LMCutoutDisplaySizes.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/kit/DrawingView.h"

namespace {

constexpr gfx::Size kPhoto { 4000, 3000 };
constexpr int kMovesPerStroke = 1500;

enum class Redraw {
    Incremental,
    Full,
};

// A finger sweeping loops over the board, about 0.2 % of its width per sample.
gfx::Point samplePoint(gfx::Size board, int index)
{
    double t = index * 0.004;
    return { board.width * (0.5 + 0.4 * std::sin(t * 1.3)), board.height * (0.5 + 0.4 * std::sin(t * 1.7 + 0.5)) };
}

void paint(benchmark::State& state, gfx::Size board, double scale, double lineWidth, Redraw redraw)
{
    auto view = kit::DrawingView::create({ 0, 0, board.width, board.height });
    view->setContentScaleFactor(scale);
    view->setLineWidth(lineWidth);
    view->setLineColor(gfx::Color(0.2, 0.78, 0.35));
    auto target = gfx::BitmapContext::create(board, scale).value();
    benchsupport::strokeMoves(
        state, *view, *target, kMovesPerStroke, [&](int index) { return samplePoint(board, index); },
        redraw == Redraw::Full);
}

gfx::Size screenBoard()
{
    return LMCutoutDisplaySizes::fit(kPhoto, { 390, 844 }, false, 34).portrait;
}

void BM_CutoutStrokeScreenBoardIncremental(benchmark::State& state)
{
    paint(state, screenBoard(), 3, LMCutoutMainVC::kInitialLineWidth, Redraw::Incremental);
}
BENCHMARK(BM_CutoutStrokeScreenBoardIncremental);

void BM_CutoutStrokeScreenBoardFullRedraw(benchmark::State& state)
{
    paint(state, screenBoard(), 3, LMCutoutMainVC::kInitialLineWidth, Redraw::Full);
}
BENCHMARK(BM_CutoutStrokeScreenBoardFullRedraw);

// The brush keeps its width on screen, so on the photo-size board it is as wide as it would be there.
void BM_CutoutStrokePhotoBoardIncremental(benchmark::State& state)
{
    double width = LMCutoutMainVC::kInitialLineWidth * kPhoto.width / screenBoard().width;
    paint(state, kPhoto, 1, width, Redraw::Incremental);
}
BENCHMARK(BM_CutoutStrokePhotoBoardIncremental);

void BM_CutoutStrokePhotoBoardFullRedraw(benchmark::State& state)
{
    double width = LMCutoutMainVC::kInitialLineWidth * kPhoto.width / screenBoard().width;
    paint(state, kPhoto, 1, width, Redraw::Full);
}
BENCHMARK(BM_CutoutStrokePhotoBoardFullRedraw);

} // namespace
