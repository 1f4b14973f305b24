/*
 * Sets the inherited animated view up once, at construction, and passes each service's item on to
 * the base cell to show; the picture keeps its proportions and is clipped to the cell.
 */
#include "services/screens/LMGifItemCell.h"

#include "platform/kit/AnimatedImageView.h"

LMGifItemCell::LMGifItemCell()
{
    animatedView().setAccessibilityIdentifier("imageView");
    imageView = std::static_pointer_cast<kit::AnimatedImageView>(animatedView().shared_from_this());
    animatedView().setContentMode(ui::ContentMode::ScaleAspectFit);
    animatedView().setClipsToBounds(true);
    animatedView().setBackgroundColor(gfx::Color::clear());
}

void LMGifItemCell::configure(const services::LMGiphyObject& item, size_t index)
{
    showGiphy(item, index);
}

void LMGifItemCell::configure(const services::LMTenorObject& item)
{
    showTenor(item);
}
