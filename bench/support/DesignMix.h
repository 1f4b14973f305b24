#pragma once

// A design of many objects as people make them: stickers (a few pictures used again and again), basic shapes
// filled with a colour and short texts, over the whole canvas. Shared by the benchmarks that save and open such
// designs, so their figures compare.

#include <optional>
#include <string>

#include "bench/support/BenchCanvas.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/text/Font.h"
#include "text/LMTextObjectView.h"

namespace benchsupport {

// The pictures the mix's stickers take turns with; its shapes are the first one's outline.
constexpr int kMixPictures = 12;
// A sticker's or shape's side, in canvas points.
constexpr double kMixObjectSide = 60;
constexpr double kMixTextPoints = 18;

// One object of the mix as it is added.
struct MixObject {
    enum class Kind { Sticker, Shape, Text };
    Kind kind { Kind::Sticker };
    gfx::Point centre;
    // A sticker's picture.
    size_t picture { 0 };
    // A shape's fill.
    gfx::Color fill;
    // A text's words; its frame is 120 x 40 points around the centre.
    std::string text;
};

inline MixObject mixObject(int index)
{
    MixObject object;
    object.centre = { 20.0 + (index * 37) % 350, 20.0 + (index * 53) % 560 };
    switch (index % 4) {
    case 0:
    case 1:
        object.picture = size_t(index) % kMixPictures;
        break;
    case 2:
        object.kind = MixObject::Kind::Shape;
        object.fill = gfx::Color((index % 7) / 7.0, 0.5, 0.8);
        break;
    default:
        object.kind = MixObject::Kind::Text;
        object.text = "Sale " + std::to_string(index);
        break;
    }
    return object;
}

inline void addObjectMix(const Ref<LMEditorView>& canvas, int count)
{
    auto pictures = stickerPictures(kMixPictures);
    auto& objects = canvas->objects();
    for (int index = 0; index < count; ++index) {
        auto object = mixObject(index);
        auto centre = object.centre;
        gfx::Rect place { centre.x - kMixObjectSide / 2, centre.y - kMixObjectSide / 2, kMixObjectSide,
            kMixObjectSide };
        switch (object.kind) {
        case MixObject::Kind::Sticker:
            objects.addGraphicImage(pictures[object.picture], false, false, std::nullopt, place);
            break;
        case MixObject::Kind::Shape:
            if (auto shape = objects.addGraphicImage(pictures[0], false, true, std::nullopt, place))
                shape->updateFill(object.fill, nullptr, std::nullopt);
            break;
        case MixObject::Kind::Text: {
            auto text = LMTextObjectView::create({ centre.x - 60, centre.y - 20, 120, 40 });
            text->setSuperViewSize(canvas->imgView()->bounds().size);
            text->setFont(text::Font::systemFont(kMixTextPoints));
            text->setText(object.text);
            canvas->imgView()->addSubview(text);
            objects.addToArrayObjects(text);
            break;
        }
        }
    }
    canvas->deselectAll();
}

} // namespace benchsupport
