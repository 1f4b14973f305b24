#include "text/LMTextObjectView.h"

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "text/BubbleImage.h"

using ui::AutoresizingMask;

void LMTextObjectView::updateBubbleType()
{
    double g = globalInset;
    isTextOrBubble = bubbleType == LM_BUBBLE_TYPE::none;
    if (bubbleType == LM_BUBBLE_TYPE::none) {
        if (bubbleImageView)
            bubbleImageView->removeFromSuperview();
        bubbleImageView = nullptr;
        return;
    }
    auto box = bubbleInnerBox(bubbleType);
    insetsForBubble = std::vector<float>(box.begin(), box.end());
    if (!bubbleImageView) {
        bubbleImageView = ui::ImageView::create(gfx::Rect { 0, 0, 2 * g, 2 * g });
        bubbleImageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        bubbleImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        bubbleImageView->setAccessibilityIdentifier("bubbleImageView");
        insertSubview(bubbleImageView, 0);
    }
    auto size = updateBubbleImage();
    if (size && size->width != 0) {
        auto rect = frame();
        setFrame({ rect.minX(), rect.minY(), rect.width() + 2 * g, rect.width() * size->height / size->width + 2 * g });
    }
    fillColor = gfx::Color::black();
    fillImage = nullptr;
    fillImageUrl.reset();
    updateFill();
    layoutTextContent();
}

std::optional<gfx::Size> LMTextObjectView::updateBubbleImage()
{
    if (bubbleImageView)
        bubbleImageView->setImage(nullptr);
    if (bubbleType == LM_BUBBLE_TYPE::none)
        return std::nullopt;
    auto image = bubble_image::makeBubbleImage(
        bubbleType, _bubbleColor, _outlineColor, _outlineWidth, ui::Screen::main().scale());
    if (!image)
        return std::nullopt;
    if (bubbleImageView)
        bubbleImageView->setImage(image);
    return image->size();
}
