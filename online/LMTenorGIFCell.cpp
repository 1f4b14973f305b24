/*
 * Sets the identifier and a clear background on the animated view it inherits, and hands each GIF
 * to the inherited showTenor.
 */
#include "online/LMTenorGIFCell.h"

#include "platform/kit/AnimatedImageView.h"

LMTenorGIFCell::LMTenorGIFCell()
{
    animatedView().setAccessibilityIdentifier("gifImageView");
    gifImageView = std::static_pointer_cast<kit::AnimatedImageView>(animatedView().shared_from_this());
    animatedView().setBackgroundColor(gfx::Color::clear());
}

void LMTenorGIFCell::setGIF(const services::LMTenorObject& item)
{
    showTenor(item);
}
