#include "extensions/messages/MEStickerViewCell.h"

#include <iostream>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/ImageView.h"

MEStickerViewCell::MEStickerViewCell(gfx::Rect frame)
    : ui::CollectionViewCell(frame)
    , stickerView(ui::ImageView::create(gfx::Rect { {}, frame.size }))
{
    stickerView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView().addSubview(stickerView);
}

void MEStickerViewCell::loadSticker(const std::filesystem::path& file)
{
    auto image = gfx::decodeImageFile(file);
    if (!image.hasValue()) {
        std::cerr << "vantor-messages: " << file.string() << ": " << image.error().toString() << std::endl;
        return;
    }
    m_file = file;
    stickerView->setImage(image.value());
}

void MEStickerViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    stickerView->setFrame(contentView().bounds());
}
