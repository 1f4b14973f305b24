#include "text/LMTextObjectView.h"

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "text/BubbleImage.h"

using ui::AutoresizingMask;

void LMTextObjectView::updateBubbleType()
{
    double g = globalInset;
    m_isTextOrBubble = m_bubbleType == LM_BUBBLE_TYPE::none;
    if (m_bubbleType == LM_BUBBLE_TYPE::none) {
        if (m_bubbleImageView)
            m_bubbleImageView->removeFromSuperview();
        m_bubbleImageView = nullptr;
        return;
    }
    auto box = bubbleInnerBox(m_bubbleType);
    m_insetsForBubble = std::vector<float>(box.begin(), box.end());
    if (!m_bubbleImageView) {
        m_bubbleImageView = ui::ImageView::create(gfx::Rect { 0, 0, 2 * g, 2 * g });
        m_bubbleImageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        m_bubbleImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
        m_bubbleImageView->setAccessibilityIdentifier("bubbleImageView");
        insertSubview(m_bubbleImageView, 0);
    }
    auto size = updateBubbleImage();
    if (size && size->width != 0) {
        auto rect = frame();
        setFrame({ rect.minX(), rect.minY(), rect.width() + 2 * g, rect.width() * size->height / size->width + 2 * g });
    }
    m_fillColor = gfx::Color::black();
    m_fillImage = nullptr;
    m_fillImageUrl.reset();
    updateFill();
    layoutTextContent();
}

std::optional<gfx::Size> LMTextObjectView::updateBubbleImage()
{
    if (m_bubbleImageView)
        m_bubbleImageView->setImage(nullptr);
    if (m_bubbleType == LM_BUBBLE_TYPE::none)
        return std::nullopt;
    auto image = bubble_image::makeBubbleImage(
        m_bubbleType, _bubbleColor, _outlineColor, _outlineWidth, ui::Screen::main().scale());
    if (!image)
        return std::nullopt;
    if (m_bubbleImageView)
        m_bubbleImageView->setImage(image);
    return image->size();
}
