#pragma once

// A moving gradient with a bouncing disc: smooth areas and sharp edges, different in every frame. The video and
// GIF benchmarks encode frames of it; each keeps its own disc so its figures stay comparable with earlier runs.

#include <cairo.h>
#include <cmath>
#include <numbers>

#include "platform/gfx/Image.h"

namespace benchsupport {

struct Disc {
    // How far the disc's centre swings from the middle, across and down.
    double travelX;
    double travelY;
    double radius;
};

// Frame `index` of `frameCount` in one loop of the motion.
inline Ref<gfx::Image> movingFrame(gfx::IntSize size, int index, int frameCount, Disc disc)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    double phase = 2 * std::numbers::pi * index / frameCount;
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, size.width, size.height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.5 + 0.5 * std::sin(phase), 0.2, 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.5 + 0.5 * std::cos(phase), 0.3);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 1, 0.85, 0.1);
    cairo_arc(cr, size.width / 2 + disc.travelX * std::cos(phase), size.height / 2 + disc.travelY * std::sin(2 * phase),
        disc.radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, false);
}

} // namespace benchsupport
