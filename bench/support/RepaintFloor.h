#pragma once

// The floors of a frame measured in the app. The whole-window copy: the finished screen's picture copied once over a
// frame of the window's size with cairo alone, a strict lower bound on any frame that changes the whole window. The
// plain cairo repaint: the same screen drawn again from its layers by cairo alone, which a benchmark leaves to the
// performance table's peer (bench/peers/cairo-repaint-floor.c) by writing the screen as a scene when
// VANTOR_REPAINT_SCENE names a folder. Figures are CPU of the whole process (all threads), in milliseconds.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bench/support/RepaintScene.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"

namespace benchsupport {

inline double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median CPU of `runs` copies of the screen's picture over a frame of its size.
inline double wholeWindowCopyMs(const gfx::Image& screen, size_t runs)
{
    auto size = screen.pixelSize();
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(frame);
    std::vector<double> copies;
    for (size_t index = 0; index < runs; ++index) {
        double before = processCpuMs();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, screen.cairoSurface(), 0, 0);
        cairo_paint(cr);
        cairo_surface_flush(frame);
        copies.push_back(processCpuMs() - before);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(frame);
    return medianOf(copies);
}

// The median CPU of a benchmark's frames against the whole-window copy of the screen they ended on (the median of
// `copyRuns` copies), as its counters frame_cpu_ms, copy_cpu_ms and copy_ratio; the screen is written as a scene for
// the plain cairo repaint when asked.
inline void countFramesAgainstFloors(
    benchmark::State& state, const std::vector<double>& frames, ui::Compositor& compositor, double now, size_t copyRuns)
{
    double copyMs = wholeWindowCopyMs(*compositor.snapshot(), copyRuns);
    double frameMs = medianOf(frames);
    state.counters["frame_cpu_ms"] = frameMs;
    state.counters["copy_cpu_ms"] = copyMs;
    state.counters["copy_ratio"] = copyMs > 0 ? frameMs / copyMs : 0;
    if (const char* folder = std::getenv("VANTOR_REPAINT_SCENE")) {
        if (!writeRepaintScene(compositor.rootLayer(), compositor.size(), compositor.scale(), now, folder))
            state.SkipWithError("the scene could not be written");
    }
}

} // namespace benchsupport
