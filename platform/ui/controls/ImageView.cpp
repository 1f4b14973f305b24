#include "platform/ui/controls/ImageView.h"

#include "platform/ui/Layer.h"

namespace ui {

Ref<ImageView> ImageView::create(Ref<gfx::Image> image)
{
    auto view = base::makeRef<ImageView>(gfx::Rect {});
    if (image) {
        gfx::Size size = image->size();
        view->setImage(std::move(image));
        view->setFrame({ { 0, 0 }, size });
    }
    return view;
}

Ref<ImageView> ImageView::create(gfx::Rect frame)
{
    return base::makeRef<ImageView>(frame);
}

ImageView::ImageView(gfx::Rect frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void ImageView::setImage(Ref<gfx::Image> image)
{
    if (m_image == image)
        return;
    m_image = std::move(image);
    updateContents();
    invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(Ref<gfx::Image> image)
{
    m_highlightedImage = std::move(image);
    updateContents();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateContents();
}

void ImageView::updateContents()
{
    const Ref<gfx::Image>& shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    layer().setContents(shown);
    if (shown)
        layer().setContentsScale(shown->scale());
}

gfx::Size ImageView::intrinsicContentSize() const
{
    if (!m_image)
        return { kNoIntrinsicMetric, kNoIntrinsicMetric };
    return m_image->size();
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const
{
    return m_image ? m_image->size() : gfx::Size {};
}

} // namespace ui
