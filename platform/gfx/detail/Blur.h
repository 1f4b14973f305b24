#pragma once

#include <cstdint>

namespace gfx::detail {

// Blurs an 8-bit single-channel image in place with a Gaussian of the given standard deviation (pixels),
// approximated by three successive box blurs; values outside the image count as zero.
void gaussianBlurA8(uint8_t* data, int width, int height, int stride, double sigma);
// How many pixels past a non-zero value gaussianBlurA8 can spread it.
int gaussianBlurReach(double sigma);

} // namespace gfx::detail
