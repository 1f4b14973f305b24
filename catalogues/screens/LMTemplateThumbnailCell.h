#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace kit {
class ImageLoadToken;
}
namespace shell {
struct LMTemplate;
}
namespace ui {
class ActivityIndicator;
class ImageView;
}

// The corner radius of a template's thumbnail in a cell `height` points high: app icons are rounded like
// an icon on the home screen, whatever the edition; other templates take `ordinary`.
double templateCornerRadius(double height, bool isAppIconTemplate, double ordinary);

// What the two template cells share: the thumbnail, fitted and clipped, loaded through the image cache
// under a grey activity indicator, and its corners set at every layout pass. Main thread only.
class LMTemplateThumbnailCell : public ui::CollectionViewCell {
public:
    ~LMTemplateThumbnailCell() override;

    bool isAppIconTemplate { false };

    // Loads the thumbnail (none when its text is no address); the corners follow at the next layout pass.
    void configure(const shell::LMTemplate&);

    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    LMTemplateThumbnailCell();
    // The radius of templates that are no app icons.
    virtual double ordinaryCornerRadius() const = 0;
    ui::ImageView& thumbnailView() const { return *m_imageView; }

private:
    WeakRef<ui::ImageView> imageView;

    void cancelLoad();

    Ref<ui::ImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_indicator;
    Ref<kit::ImageLoadToken> m_load;
};
