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

inline void addObjectMix(const Ref<LMEditorView>& canvas, int count)
{
    auto pictures = stickerPictures(12);
    auto& objects = canvas->objects();
    for (int index = 0; index < count; ++index) {
        gfx::Point centre { 20.0 + (index * 37) % 350, 20.0 + (index * 53) % 560 };
        gfx::Rect place { centre.x - 30, centre.y - 30, 60, 60 };
        switch (index % 4) {
        case 0:
        case 1:
            objects.addGraphicImage(pictures[size_t(index) % pictures.size()], false, false, std::nullopt, place);
            break;
        case 2:
            if (auto shape = objects.addGraphicImage(pictures[0], false, true, std::nullopt, place))
                shape->updateFill(gfx::Color((index % 7) / 7.0, 0.5, 0.8), nullptr, std::nullopt);
            break;
        default: {
            auto text = LMTextObjectView::create({ centre.x - 60, centre.y - 20, 120, 40 });
            text->setSuperViewSize(canvas->imgView()->bounds().size);
            text->setFont(text::Font::systemFont(18));
            text->setText("Sale " + std::to_string(index));
            canvas->imgView()->addSubview(text);
            objects.addToArrayObjects(text);
            break;
        }
        }
    }
    canvas->deselectAll();
}

} // namespace benchsupport
