#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "services/LMUnsplashAPI.h"

namespace ui {
class ImageView;
class Label;
class ActivityIndicator;
}

namespace kit {
class ImageLoadToken;
}

namespace services {

// The grid cell of a stock photo: the thumbnail and the photographer's name, which opens the
// photographer's page when tapped. Made by the collection view from its registered factory. Main thread.
class LMUnsplashPhotoCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LMUnsplashPhotoCell";
    static Ref<LMUnsplashPhotoCell> create(gfx::Rect frame = {});
    explicit LMUnsplashPhotoCell(gfx::Rect frame = {});

    ui::ImageView* igvPhoto() const { return m_igvPhoto.get(); }
    ui::Label* lblTitle() const { return m_lblTitle.get(); }

    const Ref<LMUnsplashObject>& unsplashObject() const { return m_unsplashObject; }
    void setUnsplashObject(Ref<LMUnsplashObject>);

    // Attaches the name's tap recogniser (the cell's views come from its factory, then this runs).
    void awakeFromNib();
    void didTapForTitle();

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    Ref<ui::ImageView> m_igvPhoto;
    Ref<ui::Label> m_lblTitle;
    Ref<ui::ActivityIndicator> m_indicator;
    Ref<kit::ImageLoadToken> m_load;
    Ref<LMUnsplashObject> m_unsplashObject;
};

} // namespace services
