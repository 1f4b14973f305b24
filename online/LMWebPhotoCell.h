#pragma once

#include <functional>
#include <optional>
#include <string>

#include "controls/SpinnerImageLoad.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace ui {
class Label;
}

// The "PhotoCell" of the picture grids: a picture (the image view tagged 100) loaded through the image cache
// under a grey activity indicator, and an optional credit line (the label tagged 105). A reused cell calls
// off the load it no longer shows. Main thread only.
class LMWebPhotoCell final : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "PhotoCell";
    static constexpr int kImageTag = 100;
    static constexpr int kCreditTag = 105;

    LMWebPhotoCell();
    ~LMWebPhotoCell() override;

    ui::ImageView& imageView() const { return *m_imageView; }
    ui::Label& creditLabelForTesting() const { return *m_credit; }
    // Shows the credit line at the bottom (hidden otherwise).
    void setShowsCredit(bool);
    // The credit line's text, laid out on the lines it needs.
    void setCredit(const std::string&);

    // `loaded` runs with the picture once it arrives (not after a failure, nor once the cell moved on).
    void setImage(const std::optional<std::string>& url, std::function<void(const Ref<gfx::Image>&)> loaded = {});
    void clear();

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    Ref<ui::ImageView> m_imageView;
    Ref<ui::Label> m_credit;
    controls::SpinnerImageSlot m_picture;
};
