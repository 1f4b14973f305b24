// The sticker outline of an image object as the outline-width slider moves: each width change stamps the
// cached base picture again (20 directions up to 10 points, 30 beyond). Compared with the same stamping done
// directly on the base picture, and with the first outline, which also draws the base picture.
#include <benchmark/benchmark.h>

#include "editor/LMImageObjectView.h"
#include "photoedit/UIImageMasking.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/View.h"
#include "platform/ui/window/Screen.h"

namespace {

// A 300-point sticker (a star-like blob on a transparent ground) at the phone's scale of 3.
Ref<gfx::Image> stickerPicture()
{
    auto bitmap = gfx::BitmapContext::create({ 300, 300 }, 3).value();
    auto& context = bitmap->context();
    context.setFillColor(gfx::Color(0.9, 0.4, 0.1));
    context.fillPath(gfx::Path::ellipseIn({ 30, 60, 240, 180 }));
    context.fillPath(gfx::Path::ellipseIn({ 100, 20, 100, 260 }));
    return bitmap->makeImage();
}

struct OutlineScene {
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
    Ref<ui::View> container = ui::View::create({ 0, 0, 390, 600 });
    Ref<LMImageObjectView> object = LMImageObjectView::create({ 30, 100, 330, 330 });

    OutlineScene()
    {
        container->addSubview(object);
        object->setImage(stickerPicture(), std::nullopt, false);
        object->setOutlineColor(gfx::Color(1, 1, 1));
    }
};

// The slider's widths: a drag from 2 to 24 points.
double widthAt(int64_t step)
{
    return 2 + double(step % 23);
}

void BM_OutlinePerWidthChange(benchmark::State& state)
{
    OutlineScene scene;
    scene.object->setOutlineWidth(1);
    scene.object->updateOutline();
    int64_t step = 0;
    for (auto _ : state) {
        scene.object->setOutlineWidth(widthAt(step++));
        scene.object->updateOutline();
        benchmark::DoNotOptimize(scene.object->outlineImageView().get());
    }
}
BENCHMARK(BM_OutlinePerWidthChange)->Unit(benchmark::kMillisecond);

// The stamping alone on the same base picture: what a width change costs at least.
void BM_StampingAlone(benchmark::State& state)
{
    OutlineScene scene;
    scene.object->setOutlineWidth(1);
    scene.object->updateOutline();
    auto base = scene.object->lastOutlineBaseImageForTesting();
    int64_t step = 0;
    for (auto _ : state) {
        double width = widthAt(step++);
        auto outline = photoedit::drawBlended(*base, gfx::Color(1, 1, 1), true, width > 10 ? 30 : 20, 1, width);
        benchmark::DoNotOptimize(outline.get());
    }
}
BENCHMARK(BM_StampingAlone)->Unit(benchmark::kMillisecond);

// A content size change: the base picture is drawn again before the stamping.
void BM_OutlineAfterResize(benchmark::State& state)
{
    OutlineScene scene;
    scene.object->setOutlineWidth(6);
    int64_t step = 0;
    for (auto _ : state) {
        double side = 320 + double(step++ % 2) * 10;
        scene.object->setBounds({ 0, 0, side, side });
        scene.object->layoutIfNeeded();
        benchmark::DoNotOptimize(scene.object->outlineImageView().get());
    }
}
BENCHMARK(BM_OutlineAfterResize)->Unit(benchmark::kMillisecond);

} // namespace
