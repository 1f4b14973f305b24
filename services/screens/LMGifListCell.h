#pragma once

#include <optional>
#include <string>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "services/screens/LMSelectGIFDelegate.h"

class LMGifItemCell;
class LMGifPickerBaseVC;

// What the home GIF rows share: a strip of at most kMaxGIFCount GIF items sized by their aspect, a tap that
// fetches the GIF (one pick at a time), and the picker "See all" opens for the row's context. Each row
// lists its own GIFs and says what a picked GIF does. Main thread only.
class LMGifListCell : public LMOnlineListCell, public LMSelectGIFDelegate {
public:
    static constexpr size_t kMaxGIFCount = 15;

    void didChooseGIF(const std::string& data, const std::optional<base::Url>& url) final;

    size_t numberOfItems(ui::CollectionView&, size_t) final;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) final;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) final;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) final;

protected:
    explicit LMGifListCell(const std::string& title);

    virtual size_t gifCount() const = 0;
    // The GIF's pixel size; a zero side where it is not known.
    virtual gfx::Size gifSize(size_t index) const = 0;
    virtual void configureItem(LMGifItemCell&, size_t index) = 0;
    // A tap on a listed GIF, once no other pick is in flight.
    virtual void selectGIF(size_t index) = 0;
    // GIF bytes picked in the row or its picker.
    virtual void handleGIFData(const std::string& data, const std::optional<base::Url>& url) = 0;

    // The GIF bytes of the address to handleGIFData(), unless the row is gone by then.
    void fetchGIFData(const std::optional<base::Url>&);
    // The picker opened from the row's context, handing its picks back to the row.
    void configurePicker(LMGifPickerBaseVC&);
};

// A row over its own list of GIF items.
template<typename Item> class LMGifItemListCell : public LMGifListCell {
public:
    std::vector<Ref<Item>> gifList;

protected:
    using LMGifListCell::LMGifListCell;

    size_t gifCount() const final { return gifList.size(); }
};
