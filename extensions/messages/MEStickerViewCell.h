#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
}

// One sticker of the grid: the sticker file shown whole, drawn at the cell's size.
class MEStickerViewCell : public ui::CollectionViewCell {
public:
    explicit MEStickerViewCell(gfx::Rect frame = {});

    // Shows the sticker file drawn `pixelSide` pixels at most on its longer side. The cell is blank at once and
    // the file is decoded on a worker queue (within the sticker limits, see MEAppData::loadSticker), so a bad or
    // huge file never holds the list: it leaves the cell blank and says so on the console. A newer call
    // replaces a load in flight.
    void loadSticker(const std::filesystem::path& file, int pixelSide);
    const std::filesystem::path& stickerFileForTesting() const { return m_file; }
    // True from loadSticker until what it loaded (or nothing, for a bad file) is shown.
    bool isLoading() const { return m_shown != m_load; }

    void layoutSubviews() override;
    void setSelected(bool) override;
    // The ring around the cell the keyboard is on (the selected one), over what the cell shows.
    static void showRing(ui::CollectionViewCell&, bool shown);

private:
    Ref<ui::ImageView> stickerView;

    std::filesystem::path m_file;
    std::uint64_t m_load { 0 };
    std::uint64_t m_shown { 0 };
};
