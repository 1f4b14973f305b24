/*
 * Draws a colour swatch from two layers, the ring and a round swatch above it. Both setters store
 * their value and go through updateColorLayer, which lets a picture win over the colour;
 * layoutSubviews centres both layers in the bounds without scaling them to the button.
 */
#include "controls/LMColorButton.h"

#include "platform/base/Bundle.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"

namespace controls {

namespace {

    // Every button shows the same ring: decoded once, not with each panel that builds a row of them.
    const Ref<gfx::Image>& ringImage()
    {
        // A missing or unreadable file leaves null here for the rest of the process, as the
        // initialiser runs once.
        static const Ref<gfx::Image> ring = []() -> Ref<gfx::Image> {
            auto path = base::Bundle::main().pathForResource("color_ring", "png", "images");
            if (!path)
                return nullptr;
            auto image = gfx::decodeImageFile(*path);
            return image.hasValue() ? image.value() : nullptr;
        }();
        return ring;
    }

} // namespace

Ref<LMColorButton> LMColorButton::create(gfx::Rect frame)
{
    return base::makeRef<LMColorButton>(frame);
}

LMColorButton::LMColorButton(gfx::Rect frame)
    : ui::Control(frame)
{
    setupLayers();
}

void LMColorButton::setupLayers()
{
    setBackgroundColor(gfx::Color::clear());
    m_ringLayer = ui::Layer::create();
    m_ringLayer->setBackgroundColor(gfx::Color::clear());
    m_ringLayer->setContents(ringImage());
    m_ringLayer->setContentsGravity(ui::ContentsGravity::ResizeAspect);
    layer().addSublayer(m_ringLayer);
    m_colorLayer = ui::Layer::create();
    m_colorLayer->setBackgroundColor(m_color);
    m_colorLayer->setContentsGravity(ui::ContentsGravity::ResizeAspect);
    // Clips a picture fill to the circle made by the corner radius set in layout.
    m_colorLayer->setMasksToBounds(true);
    m_colorLayer->setBorderWidth(2.0);
    m_colorLayer->setBorderColor(gfx::Color::black().withAlpha(0.15));
    layer().addSublayer(m_colorLayer);
    updateColorLayer();
}

void LMColorButton::setColor(std::optional<gfx::Color> color)
{
    m_color = color;
    updateColorLayer();
}

void LMColorButton::setColorImage(Ref<gfx::Image> image)
{
    m_colorImage = std::move(image);
    updateColorLayer();
}

void LMColorButton::updateColorLayer()
{
    if (!m_colorLayer)
        return;
    // The colour stays in m_color while a picture hides it, so setting a null picture brings it
    // back.
    if (m_colorImage) {
        m_colorLayer->setBackgroundColor(gfx::Color::clear());
        m_colorLayer->setContents(m_colorImage);
    } else {
        m_colorLayer->setBackgroundColor(m_color);
        m_colorLayer->setContents(nullptr);
    }
}

void LMColorButton::layoutSubviews()
{
    ui::Control::layoutSubviews();
    gfx::Point center { bounds().midX(), bounds().midY() };
    m_ringLayer->setFrame({ center.x - m_ringWidth / 2, center.y - m_ringWidth / 2, m_ringWidth, m_ringWidth });
    // The ring width is a double and comes first, so the arithmetic is not integer: 34 * 276 / 442
    // is about 21.2, whereas 276 / 442 alone would be 0.
    double side = m_ringWidth * 276 / 442;
    m_colorLayer->setFrame({ center.x - side / 2, center.y - side / 2, side, side });
    m_colorLayer->setCornerRadius(side / 2);
}

} // namespace controls
