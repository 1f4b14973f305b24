#pragma once

#include <optional>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/photos/PhotoPickerResult.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

namespace photos {

// One square of the photo picker's grid: the thumbnail, a "GIF" or "Video" tag, and the pick number (1 for the
// first item picked) while the item is picked.
class PhotoPickerCell final : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoPickerCell";

    PhotoPickerCell();

    void configure(const Ref<gfx::Image>& thumbnail, PickedMediaKind, std::optional<size_t> pickNumber);

    ui::ImageView& imageView() const { return *m_imageView; }
    ui::Label& kindLabelForTesting() const { return *m_kindLabel; }
    ui::Label& numberLabelForTesting() const { return *m_numberLabel; }

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    Ref<ui::ImageView> m_imageView;
    Ref<ui::Label> m_kindLabel;
    Ref<ui::Label> m_numberLabel;
};

} // namespace photos
