#pragma once

#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/IndexPath.h"
#include "projects/screens/ProjectThumbViews.h"
#include "projects/store/Forward.h"

namespace ui {
class CollectionView;
class ImageView;
class View;
}

class LMProjectCell;

class LMProjectCellDelegate {
public:
    virtual ~LMProjectCellDelegate() = default;
    virtual void didTapMore(LMProjectCell&, const Ref<LMLocalProject>&, ui::View& sender) = 0;
};

// The thumbnail cell of the project grids ("cell"): thumbnail, more button, favourite badge and, in select
// mode, a checkmark over a dimming overlay. Keeps its badge current through the favourite notification.
class LMProjectCell : public projectscreens::ProjectThumbCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    LMProjectCell();
    ~LMProjectCell() override;

    // A grid of these cells ("projectsCollectionView") on a waterfall layout, growing with its superview.
    static Ref<ui::CollectionView> makeGrid(gfx::Rect frame);
    // Flips the project's selection and shows it on its cell in the grid, when that cell is on screen.
    static void toggleSelection(LMLocalProject&, ui::CollectionView&, ui::IndexPath);

    Ref<LMLocalProject> project;
    // Must outlive the cell or clear itself (the grid screens own their cells through the grid).
    LMProjectCellDelegate* delegate { nullptr };

    void configure(const Ref<LMLocalProject>&, bool isSelectMode);
    void onMore() override;
    void didUpdateFavorite(const base::Notification&);
    void layoutSubviews() override;

private:
    WeakRef<ui::ImageView> igvFavorite;

    Ref<ui::ImageView> m_favorite;
    base::ObserverId m_favoriteObserver { 0 };
};
