#pragma once

// Header only: JPEGs written by the encoder library itself, for the decoder's tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace gfx::testing {

// A JPEG of width by height in the colour space, `components` samples a pixel, each row's samples filled by
// `fillRow(y, row)`; progressive or baseline.
inline std::vector<uint8_t> libjpegEncoded(int width, int height, J_COLOR_SPACE space, int components, int quality,
    bool progressive, const std::function<void(int y, std::vector<JSAMPLE>& row)>& fillRow)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * static_cast<size_t>(components));
    for (int y = 0; y < height; ++y) {
        fillRow(y, row);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

} // namespace gfx::testing
