#include "editor/hotspot/LMHotspotView.h"

#include <cmath>

#include "editor/GifContentsAnimation.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/SvgLayerTree.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/KeyframeAnimation.h"

bool LMHotspotView::isAnimatedForExport() const
{
    // A slot in GIF mode whose GIF has nothing to play counts for nothing.
    return m_isGIFMode && gifPlaysInExport(gifImage);
}

std::optional<double> LMHotspotView::exportAnimationLength() const
{
    return gifExportLength(gifImage);
}

void LMHotspotView::stopAnimating()
{
    if (gifImageView)
        gifImageView->stopAnimating();
}

void LMHotspotView::resumeAnimating()
{
    if (gifImageView)
        gifImageView->startAnimating();
}

Ref<ui::Layer> LMHotspotView::maskLayerCopy() const
{
    if (!contentView() || !contentView()->layer().mask() || !maskSVGImage)
        return nullptr;
    // The same tree the slot masks with, made anew from its SVG at the slot's size and placed as it is.
    auto copy = gfx::SvgDocument::parse(std::string_view(maskSVG.value_or(std::string())));
    if (!copy.hasValue())
        return nullptr;
    copy.value()->setSize(bounds().size);
    auto layer = kit::makeLayerTree(copy.value()->layerTree());
    if (layer)
        layer->setFrame(contentView()->layer().mask()->frame());
    return layer;
}

void LMHotspotView::fillExportLayer(ui::Layer& objectLayer, double s)
{
    if (!gifImageView || !gifImage)
        return;
    auto inner = ui::Layer::create();
    auto center = gifImageView->center();
    auto size = gifImageView->bounds().size;
    // The GIF's place in the slot at the video's pixels: its centre and size scaled, then its own turn.
    inner->setBounds({ 0, 0, size.width, size.height });
    inner->setPosition({ s * center.x, s * center.y });
    inner->setAffineTransform(gifImageView->transform().concatenating(gfx::AffineTransform::makeScale(s, s)));
    inner->removeAllAnimations();
    if (auto animation = gifContentsAnimation(gifImage->data()))
        inner->addAnimation(animation, "contents");
    objectLayer.addSublayer(inner);
    if (auto mask = maskLayerCopy()) {
        if (s != 1) {
            auto frame = mask->frame();
            mask->setAffineTransform(gfx::AffineTransform::makeScale(s, s));
            mask->setPosition({ s * frame.midX(), s * frame.midY() });
        }
        objectLayer.setMask(mask);
    }
    objectLayer.setMasksToBounds(true);
    objectLayer.setBackgroundColor(gfx::Color::clear());
}
