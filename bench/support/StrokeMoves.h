#pragma once

// A finger moving on a drawing board, one pointer move an iteration, as the cut-out and kit benchmarks measure
// it: the board adds the sample and draws the new piece, then redraws onto a same-size target, as a frame
// would.

#include <benchmark/benchmark.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/kit/DrawingView.h"

namespace benchsupport {

// The target is redrawn at its dirty rectangle, or whole when `wholeView`. Every `movesPerStroke` moves the
// stroke ends, is undone and a new one begins, outside the timing, so strokes stay as long as a finger's.
template<typename Sample>
void strokeMoves(benchmark::State& state, kit::DrawingView& board, gfx::BitmapContext& target, int movesPerStroke,
    Sample sample, bool wholeView = false)
{
    board.draw(target.context(), board.bounds());
    int index = 0;
    board.beginStroke(sample(index++));
    for (auto _ : state) {
        if (index % movesPerStroke == 0) {
            state.PauseTiming();
            board.endStroke();
            board.undo();
            board.draw(target.context(), board.bounds());
            board.beginStroke(sample(index));
            state.ResumeTiming();
        }
        board.continueStroke(sample(index++));
        board.draw(target.context(), wholeView ? board.bounds() : board.pendingDirtyRectForTesting());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace benchsupport
