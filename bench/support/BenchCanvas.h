#pragma once

// Canvas content several editor benchmarks measure, made the same way so their figures compare.

#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/collage/CollageView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/SvgDocument.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/ShrunkImage.h"

namespace benchsupport {

// Five columns and four rows of rectangles in a group, as the catalogue's grid layouts are drawn.
inline std::string twentyCellLayout()
{
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='500' height='400'><g id='cells'>";
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column)
            svg += "<rect x='" + std::to_string(column * 100) + "' y='" + std::to_string(row * 100)
                + "' width='100' height='100'/>";
    }
    return svg + "</g></svg>";
}

// The layout parsed once an iteration: what a collage tick must not pay.
inline void parseTwentyCellLayout(benchmark::State& state)
{
    auto svg = twentyCellLayout();
    for (auto _ : state) {
        auto document = gfx::SvgDocument::parse(std::string_view(svg));
        benchmark::DoNotOptimize(document.hasValue());
    }
}

// The same flat photo in every cell of a collage.
inline void fillCollageCells(CollageView& collage)
{
    auto bitmap = gfx::BitmapContext::create({ 120, 90 }, 1).value();
    bitmap->context().setFillColor(gfx::Color(0.3, 0.6, 0.9));
    bitmap->context().fillRect({ 0, 0, 120, 90 });
    auto picture = bitmap->makeImage();
    for (auto& cell : collage.arrayMaskViews())
        cell->setImage(picture, std::nullopt, true);
}

// The side of a sticker picture, in points at scale 1.
constexpr double kStickerPictureSide = 240;

// One filled ellipse of a sticker picture, in the picture's points.
struct StickerEllipse {
    gfx::Color color;
    gfx::Rect bounds;
};

// What each of `count` sticker pictures is drawn from: eight ellipses, in the order they are drawn.
inline std::vector<std::vector<StickerEllipse>> stickerEllipses(int count)
{
    std::vector<std::vector<StickerEllipse>> pictures;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int index = 0; index < count; ++index) {
        auto& ellipses = pictures.emplace_back();
        for (int shape = 0; shape < 8; ++shape) {
            gfx::Color color(unit(random), unit(random), unit(random), 0.9);
            gfx::Rect bounds(unit(random) * 180, unit(random) * 180, 60 + unit(random) * 60, 60);
            ellipses.push_back({ color, bounds });
        }
    }
    return pictures;
}

// Sticker-like pictures: soft shapes on transparency, each different.
inline std::vector<Ref<gfx::Image>> stickerPictures(int count)
{
    std::vector<Ref<gfx::Image>> pictures;
    for (const auto& ellipses : stickerEllipses(count)) {
        auto bitmap = gfx::BitmapContext::create({ kStickerPictureSide, kStickerPictureSide }, 1).valueOrFixme();
        auto& context = bitmap->context();
        for (const auto& ellipse : ellipses) {
            context.setFillColor(ellipse.color);
            context.fillEllipseIn(ellipse.bounds);
        }
        pictures.push_back(bitmap->makeImage());
    }
    return pictures;
}

// One image object per picture on the canvas, laid out in rows of seven.
inline void addImageObjects(const Ref<LMEditorView>& canvas, const std::vector<Ref<gfx::Image>>& pictures)
{
    for (size_t index = 0; index < pictures.size(); ++index) {
        auto object = LMImageObjectView::create({ 0, 0, 90, 90 });
        object->setDelegate(canvas);
        canvas->imgView()->addSubview(object);
        object->setImage(pictures[index], std::nullopt, false);
        object->setCenter({ 40.0 + (index % 7) * 50, 40.0 + (index / 7) * 70 });
        canvas->objects().addToArrayObjects(object);
    }
}

// The PNG encodes a project save cannot avoid: every object picture, the thumbnail and the sticker picture
// (the thumbnail's own encoding is the sticker's first round, then it is shrunk and encoded again while it is
// too large), each once, as the save makes them.
inline void encodeAsProjectSaveDoes(const std::vector<Ref<gfx::Image>>& pictures, const Ref<gfx::Image>& thumbnail)
{
    for (const auto& picture : pictures)
        benchmark::DoNotOptimize(gfx::encodePng(*picture));
    auto png = gfx::encodePng(*thumbnail);
    auto sticker = shrinkImageBelowPngBytes(thumbnail, LMProjectManager::kStickerByteLimit, std::move(png).value());
    benchmark::DoNotOptimize(sticker);
}

} // namespace benchsupport
