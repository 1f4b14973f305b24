#pragma once

#include <filesystem>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// One sticker of the grid: the sticker file shown whole.
class MEStickerViewCell : public ui::CollectionViewCell {
public:
    explicit MEStickerViewCell(gfx::Rect frame = {});

    // Shows the sticker file. A file that does not decode leaves the cell as it was and says so on the console.
    void loadSticker(const std::filesystem::path& file);
    const std::filesystem::path& stickerFile() const { return m_file; }

    void layoutSubviews() override;

    Ref<ui::ImageView> stickerView;

private:
    std::filesystem::path m_file;
};
