#pragma once

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/platform/text/TextTestSupport.h"

namespace text_testing {

// Draws a view's layer tree at scale 1 into a bitmap of its bounds.
inline Ref<gfx::Image> renderView(ui::View& view, double scale = 1)
{
    auto bitmap = gfx::BitmapContext::create(view.bounds().size, scale);
    EXPECT_TRUE(bitmap.hasValue());
    ui::LayerRenderer renderer(0, ui::RenderTarget::Picture);
    renderer.render(view.layer(), bitmap.value()->context());
    return bitmap.value()->makeImage();
}

// Pixels with some alpha, in a rectangle of pixels.
inline int coveredPixels(const gfx::Image& image, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(y1, image.pixelHeight()); ++y) {
        for (int x = std::max(0, x0); x < std::min(x1, image.pixelWidth()); ++x)
            count += image.pixelAt(x, y).a > 0 ? 1 : 0;
    }
    return count;
}

} // namespace text_testing
