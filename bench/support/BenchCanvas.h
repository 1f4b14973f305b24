#pragma once

// Canvas content several editor benchmarks measure, made the same way so their figures compare.

#include <optional>
#include <random>
#include <vector>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace benchsupport {

// Sticker-like pictures: soft shapes on transparency, each different.
inline std::vector<Ref<gfx::Image>> stickerPictures(int count)
{
    std::vector<Ref<gfx::Image>> pictures;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int index = 0; index < count; ++index) {
        auto bitmap = gfx::BitmapContext::create({ 240, 240 }, 1).valueOrFixme();
        auto& context = bitmap->context();
        for (int shape = 0; shape < 8; ++shape) {
            context.setFillColor(gfx::Color(unit(random), unit(random), unit(random), 0.9));
            context.fillEllipseIn(gfx::Rect(unit(random) * 180, unit(random) * 180, 60 + unit(random) * 60, 60));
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
        object->delegate = canvas;
        canvas->imgView()->addSubview(object);
        object->setImage(pictures[index], std::nullopt, false);
        object->setCenter({ 40.0 + (index % 7) * 50, 40.0 + (index / 7) * 70 });
        canvas->objects().addToArrayObjects(object);
    }
}

} // namespace benchsupport
