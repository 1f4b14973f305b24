/*
 * Shows one sticker by decoding it on the global queue and handing the picture back to the main
 * queue, which sets it on the image view. Every load takes a number from m_load, and a finished
 * load must still hold the newest one to be shown. Both counters are plain integers, so
 * loadSticker belongs on the main queue.
 */
#include "extensions/messages/MEStickerViewCell.h"

#include "extensions/messages/MEAppData.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"

MEStickerViewCell::MEStickerViewCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , stickerView(ui::ImageView::create(gfx::Rect { {}, frame.size }))
{
    stickerView->setContentMode(ui::ContentMode::ScaleAspectFit);
    stickerView->setAccessibilityIdentifier("stickerView");
    contentView().addSubview(stickerView);
}

void MEStickerViewCell::loadSticker(const std::filesystem::path& file, int pixelSide)
{
    m_file = file;
    stickerView->setImage(nullptr);
    auto load = ++m_load;
    auto weakSelf = base::weakSelf(this);
    base::DispatchQueue::global().async([weakSelf, file, pixelSide, load] {
        auto image = MEAppData::loadSticker(file, pixelSide);
        base::DispatchQueue::main().async([weakSelf, image, load] {
            auto self = weakSelf.lock();
            // Two quick calls take numbers 1 and 2; the result of load 1 then finds m_load at 2
            // and is dropped, whichever decode ends first.
            if (!self || self->m_load != load)
                return;
            self->m_shown = load;
            self->stickerView->setImage(image);
        });
    });
}

void MEStickerViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    stickerView->setFrame(contentView().bounds());
}

void MEStickerViewCell::setSelected(bool selected)
{
    ui::CollectionViewCell::setSelected(selected);
    showRing(*this, selected);
}

void MEStickerViewCell::showRing(ui::CollectionViewCell& cell, bool shown)
{
    // Blue reads on the light and the dark ground alike.
    cell.layer().setBorderColor(gfx::Color { 0.0, 0.48, 1.0, 1.0 });
    cell.layer().setBorderWidth(shown ? 3 : 0);
    cell.layer().setCornerRadius(shown ? 12 : 0);
}
