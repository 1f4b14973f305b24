#pragma once

#include <optional>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

// The home row of featured collages ("lmCollageListCell", the row kind _collage): thumbnails of the app bundle
// for the layouts the start-screen catalogue lists under "Collages". A tap opens the layout in a new collage
// editor through the collage lists' one opening path; "See all" presents the collage chooser, on a meme home
// the meme collage list, whose layouts the editor's layout change then offers too. Main thread only.
class LMCollageListCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmCollageListCell";

    static Ref<LMCollageListCell> create();
    LMCollageListCell();

    std::optional<base::Url> collageBaseURL;
    std::vector<base::Json> collageList;

    // Reads the start-screen catalogue of AppData, or the one a test hands in.
    void loadItems() override;
    void loadItems(const base::Json& catalogue);
    void onSeeAll() override { showAllCollages(); }
    void showAllCollages();
    // The collage information of a featured item before its layout is fetched, and its SVG address; none when
    // the item has no "SVG_Path" or the row no base address.
    struct FeaturedLayout {
        std::string svgAddress;
        base::Json collageInfo;
    };
    std::optional<FeaturedLayout> featuredLayout(size_t item) const;
    void openFeaturedCollage(size_t item);

    size_t numberOfItems(ui::CollectionView&, size_t) override { return collageList.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};
