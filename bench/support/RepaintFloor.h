#pragma once

// The floor of a frame measured in the app: the screen's picture painted whole over a frame of the window's size
// with cairo alone, as a plain whole-window repaint of the same screen costs at least. Figures are CPU of the whole
// process (all threads), in milliseconds.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ctime>
#include <vector>

#include "platform/gfx/Image.h"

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

// The median CPU of `runs` whole-window repaints of the screen's picture.
inline double wholeWindowRepaintMs(const gfx::Image& screen, size_t runs)
{
    auto size = screen.pixelSize();
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(frame);
    std::vector<double> floors;
    for (size_t index = 0; index < runs; ++index) {
        double before = processCpuMs();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, screen.cairoSurface(), 0, 0);
        cairo_paint(cr);
        cairo_surface_flush(frame);
        floors.push_back(processCpuMs() - before);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(frame);
    return medianOf(floors);
}

// The median CPU of a benchmark's frames against the floor of the screen they ended on (the median of
// `floorRuns` repaints), as its counters frame_cpu_ms, floor_cpu_ms and ratio.
inline void countFramesAgainstRepaint(
    benchmark::State& state, const std::vector<double>& frames, const gfx::Image& screen, size_t floorRuns)
{
    double floorMs = wholeWindowRepaintMs(screen, floorRuns);
    double frameMs = medianOf(frames);
    state.counters["frame_cpu_ms"] = frameMs;
    state.counters["floor_cpu_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0 ? frameMs / floorMs : 0;
}

} // namespace benchsupport
