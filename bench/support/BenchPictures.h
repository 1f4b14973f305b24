#pragma once

// The pictures several benchmark programs measure, drawn the same way everywhere so their figures compare.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>

#include <cairo.h>

#include "platform/gfx/Image.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"

namespace benchsupport {

// An RGBA texture the filter kernels can read and write.
inline Ref<metal::Texture> makeTexture(size_t width, size_t height)
{
    return metal::Device::systemDefault()->makeTexture(
        metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm, width, height,
            metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
}

// An opaque photo-like texture: smooth gradients with a little noise (the one bench/peers/vips-peer builds).
inline Ref<metal::Texture> makePhotoTexture(size_t width, size_t height)
{
    auto texture = makeTexture(width, height);
    uint32_t state = 12345;
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = texture->row(y);
        for (size_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            int noise = int(state >> 28) - 8;
            row[x * 4 + 0] = uint8_t(std::clamp(int(x * 255 / width) + noise, 0, 255));
            row[x * 4 + 1] = uint8_t(std::clamp(int(y * 255 / height) + noise, 0, 255));
            row[x * 4 + 2] = uint8_t(std::clamp(int((x + y) * 255 / (width + height)) + noise, 0, 255));
            row[x * 4 + 3] = 255;
        }
    }
    return texture;
}

// Smooth gradients, hard-edged discs and fine grain, so codecs meet both flat and busy areas.
inline Ref<gfx::Image> drawPicture(int width, int height, bool withAlpha)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgba(sky, 0, 0.2, 0.4, 0.8, withAlpha ? 0.4 : 1);
    cairo_pattern_add_color_stop_rgba(sky, 1, 0.9, 0.6, 0.3, 1);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 60; ++i) {
        cairo_set_source_rgba(cr, unit(random), unit(random), unit(random), 0.5 + unit(random) / 2);
        cairo_arc(cr, unit(random) * width, unit(random) * height, (0.02 + unit(random) * 0.1) * width, 0,
            2 * std::numbers::pi);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Grain of a few levels, as a photograph has.
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x];
            int a = int(p >> 24);
            auto channel
                = [&](int shift) { return uint32_t(std::clamp(int((p >> shift) & 0xFF) + grain(random), 0, a)); };
            row[x] = (uint32_t(a) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
    cairo_surface_mark_dirty(surface);
    return gfx::Image::adoptSurface(surface, 1, gfx::ImageOrientation::Up, withAlpha);
}

} // namespace benchsupport
