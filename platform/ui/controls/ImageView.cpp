/*
 * Shows an image in one of two ways. Without a tint the image is handed to the layer as its
 * contents; with a tint the contents are cleared and draw fills the image's shape with the
 * resolved colour. Changes to the image, highlight or tint go through updateContents, which
 * chooses between the two. Both ways take the picture from shownImage, so highlighting works the
 * same in each.
 */
#include "platform/ui/controls/ImageView.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/Layer.h"

namespace ui {

Ref<ImageView> ImageView::create(Ref<gfx::Image> image)
{
    auto view = base::makeRef<ImageView>(gfx::Rect {});
    if (image) {
        // The size is read before the image is moved into the view, as the reference must not be
        // used afterwards.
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
    // Compares references, not pixels: a different image object with equal content still counts as
    // a change.
    if (m_image == image)
        return;
    m_image = std::move(image);
    updateContents();
    invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(Ref<gfx::Image> image)
{
    m_highlightedImage = std::move(image);
    // The intrinsic size follows the normal image alone, so it needs no refresh here.
    updateContents();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateContents();
}

void ImageView::setTintColor(std::optional<DynamicColor> color)
{
    if (m_tintColor == color)
        return;
    m_tintColor = color;
    updateContents();
}

const Ref<gfx::Image>& ImageView::shownImage() const
{
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

void ImageView::updateContents()
{
    // A tinted image is drawn, so that its colour is resolved again whenever the appearance changes.
    if (m_tintColor) {
        // Without this the untinted picture set earlier would remain as the layer's contents.
        layer().setContents(nullptr);
        setNeedsDisplay();
        return;
    }
    const Ref<gfx::Image>& shown = shownImage();
    layer().setContents(shown);
    // The scale goes along with the image, so that its pixels are matched to points.
    if (shown)
        layer().setContentsScale(shown->scale());
}

void ImageView::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    const Ref<gfx::Image>& shown = shownImage();
    // An untinted image is already shown through the layer's contents, so there is nothing to
    // draw.
    if (!m_tintColor || !shown)
        return;
    gfx::Rect area = bounds();
    gfx::Size natural = shown->size();
    // An image without area has no proportions to place by.
    if (natural.width <= 0 || natural.height <= 0)
        return;
    // Placed as the layer places its contents.
    gfx::Rect rect = placeContents(area, natural, contentsGravityFor(contentMode()));
    // The mask has to be in place before the fill; the colour then reaches only the image's shape
    // rather than the whole rectangle.
    context.clipToMask(rect, *shown);
    context.setFillColor(m_tintColor->resolved());
    context.fillRect(rect);
}

// Without an image this reports that there is no natural size, whereas sizeThatFits reports zero.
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
