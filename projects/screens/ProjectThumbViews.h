#pragma once

#include <functional>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace kit {
class WaterfallLayout;
class WaterfallLayoutDelegate;
}
namespace ui {
class Button;
class ImageView;
class View;
}

namespace projectscreens {

// The views every project grid cell is built from: the thumbnail, the dimming overlay and checkmark of
// select mode, and the more button. Main thread.
struct ProjectThumbViews {
    Ref<ui::ImageView> imageView;
    Ref<ui::View> overlay;
    Ref<ui::ImageView> checkmark;
    Ref<ui::Button> btnMore;

    // Adds the views to `content` in that order (thumbnail lowest, more button on top).
    static ProjectThumbViews add(ui::View& content, std::function<void()> onMore);
    // Thumbnail and overlay fill `bounds`; checkmark top right, more button bottom right.
    void layout(gfx::Rect bounds) const;
    void setChecked(bool) const;
};

// The base of the project grid cells: the thumbnail views, laid out over the whole cell, and the checked
// state of select mode. The more button calls onMore().
class ProjectThumbCell : public ui::CollectionViewCell {
public:
    WeakRef<ui::ImageView> imageView;
    WeakRef<ui::Button> btnMore;
    bool isChecked { false };

    // Shows the cell as (un)checked: checkmark and overlay.
    void setChecked(bool);
    virtual void onMore() = 0;
    void layoutSubviews() override;

protected:
    ProjectThumbCell();

    ProjectThumbViews m_thumb;

private:
    WeakRef<ui::View> viewSelectOverlay;
    WeakRef<ui::ImageView> igvCheckmark;
};

// The waterfall layout of the project grids: 10 points between items and at the sides, `bottomInset` below.
Ref<kit::WaterfallLayout> makeProjectsWaterfall(kit::WaterfallLayoutDelegate*, double bottomInset);

} // namespace projectscreens
