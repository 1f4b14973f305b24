/*
 * Passes each item to the base class for display and keeps a weak, typed reference to the base's
 * animated view.
 */
#include "online/LMGiphyGIFCell.h"

#include "platform/kit/AnimatedImageView.h"

LMGiphyGIFCell::LMGiphyGIFCell()
{
    animatedView().setAccessibilityIdentifier("gifImageView");
    gifImageView = std::static_pointer_cast<kit::AnimatedImageView>(animatedView().shared_from_this());
}

void LMGiphyGIFCell::configure(const services::LMGiphyObject& item, size_t index)
{
    showGiphy(item, index);
}
