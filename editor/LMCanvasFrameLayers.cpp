/*
 * Draws a double border as two nested image views inside the canvas's imgView. A border setter
 * stores its value, then updates its layer if there is one. setupLayers puts widths and colours
 * back to its defaults, so values meant to last are set after it. The corner radius goes to
 * imgView itself and outlives a new setup.
 */
#include "editor/LMCanvasFrameLayers.h"

#include "editor/LMEditorView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"

LMCanvasFrameLayers::LMCanvasFrameLayers(LMEditorView& canvas)
    : m_canvas(canvas)
{
}

LMCanvasFrameLayers::~LMCanvasFrameLayers() = default;

void LMCanvasFrameLayers::setupLayers(gfx::Rect rect)
{
    constexpr auto flexibleSize = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;
    // The earlier inner layer leaves with the outer one, being its subview.
    if (m_imgBorderLayer)
        m_imgBorderLayer->removeFromSuperview();
    m_imgBorderLayer = ui::ImageView::create(rect);
    m_imgBorderLayer->setAccessibilityIdentifier("imgBorderLayer");
    m_imgBorderLayer->setAutoresizingMask(flexibleSize);
    m_imgBorderLayer->setAutoresizesSubviews(true);
    m_imgBorderLayer->setUserInteractionEnabled(false);
    m_imgInnerBorderLayer = ui::ImageView::create(rect.insetBy(2 * m_outerBorderWidth, 2 * m_outerBorderWidth));
    m_imgInnerBorderLayer->setAccessibilityIdentifier("imgInnerBorderLayer");
    m_imgInnerBorderLayer->setAutoresizingMask(flexibleSize);
    m_imgBorderLayer->addSubview(m_imgInnerBorderLayer);
    // As a subview of imgView, the frame is also drawn by the animated export, in its place among
    // the subviews.
    m_canvas.imgView()->addSubview(m_imgBorderLayer);

    m_outerBorderColor = gfx::Color { 0, 0, 0, 1 };
    m_imgBorderLayer->layer().setBorderColor(*m_outerBorderColor);
    // The setter also resets the inner layer's frame to the outer's full bounds, whatever width an
    // earlier setup left.
    setOuterBorderWidth(0);
    m_innerBorderColor = gfx::Color { 1, 1, 1, 1 };
    m_imgInnerBorderLayer->layer().setBorderColor(*m_innerBorderColor);
    m_innerBorderWidth = 0;
    m_imgInnerBorderLayer->layer().setBorderWidth(0);
}

void LMCanvasFrameLayers::setOuterBorderWidth(double width)
{
    m_outerBorderWidth = width;
    if (!m_imgBorderLayer)
        return;
    m_imgBorderLayer->layer().setBorderWidth(width);
    // The inner border starts where the outer ends: width 4 on a 100 by 80 outer layer gives a 92
    // by 72 frame at (4, 4).
    if (m_imgInnerBorderLayer)
        m_imgInnerBorderLayer->setFrame(m_imgBorderLayer->bounds().insetBy(width, width));
}

void LMCanvasFrameLayers::setOuterBorderColor(std::optional<gfx::Color> color)
{
    m_outerBorderColor = color;
    // No colour is drawn as clear, while the getter still returns none.
    if (m_imgBorderLayer)
        m_imgBorderLayer->layer().setBorderColor(color.value_or(gfx::Color::clear()));
}

void LMCanvasFrameLayers::setInnerBorderWidth(double width)
{
    m_innerBorderWidth = width;
    if (m_imgInnerBorderLayer)
        m_imgInnerBorderLayer->layer().setBorderWidth(width);
}

void LMCanvasFrameLayers::setInnerBorderColor(std::optional<gfx::Color> color)
{
    m_innerBorderColor = color;
    if (m_imgInnerBorderLayer)
        m_imgInnerBorderLayer->layer().setBorderColor(color.value_or(gfx::Color::clear()));
}

void LMCanvasFrameLayers::setBorderCornerRadius(double radius)
{
    m_borderCornerRadius = radius;
    if (const auto& canvasView = m_canvas.imgView())
        canvasView->layer().setCornerRadius(radius);
}
