#pragma once

#include <optional>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "shell/CustomCanvasSize.h"

// The home's canvas row ("lmDesignListCell"): a strip of the canvas sizes of the start-screen catalogue.
// A size opens the editing screen on a blank design of it; the entry that allows a custom size asks for one
// first; "See all" presents the design chooser. Main thread.
class LMDesignListCell final : public LMOnlineListCell, public LMCustomeCanvasSizeVCDelegate {
public:
    static constexpr const char* kItemIdentifier = "lmDesignItemCell";

    static Ref<LMDesignListCell> create();
    LMDesignListCell();

    std::optional<base::Url> designBaseURL;
    std::vector<base::Json> designList;

    // Reads the start-screen catalogue of AppData unless a test hands one in.
    void loadItems() override;
    void loadItems(const base::Json& catalogue);
    void onSeeAll() override;
    void openCanvasSize(size_t index);
    void didSetCustomCanvasSize(gfx::Size) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override { return designList.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    void openEditor(const base::Json& designItem, gfx::Size);
};
