#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"

namespace kit {
class ImageLoadToken;
}
namespace photos {
class PhotoPickerResult;
}
namespace ui {
class ViewController;
}

// The home row of numbered stock pictures of the start-screen catalogue ("lmStockImagesCell"), in a random
// order made once. A tapped picture opens the image wizard, or in meme mode the meme style list; in meme mode
// the strip starts with the photo library, the video picker and the camera. "See all" opens the photo
// chooser. Main thread only.
class LMStockImagesCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmStockImagesCell";

    static Ref<LMStockImagesCell> create();
    LMStockImagesCell();
    ~LMStockImagesCell() override;

    std::optional<base::Url> stockBaseURL;
    base::Json stockInfo = base::Json::object();
    std::vector<std::int64_t> stockIndexList;
    std::string stockPathPrefix;
    std::string stockPathExt { "jpg" };
    std::int64_t stockPathDigits { 0 };
    bool hasPhotosIcon { false };
    const std::vector<std::string> mResourceItemIcons { "home_photos", "home_videos", "home_camera" };

    // Reads the catalogue; the start-screen catalogue of AppData unless a test hands one in.
    void loadItems() override;
    void loadItems(const base::Json& catalogue);
    void updateMode() override;
    void onSeeAll() override;
    // The photo chooser from the start page, in meme mode when the row is, pushed over the showing screen.
    void openStockImageList();

    std::optional<base::Url> stockImageURL(std::int64_t number) const;
    void downloadAndOpen(std::int64_t number);

    size_t numberOfSections(ui::CollectionView&) override { return 2; }
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<gfx::EdgeInsets> collectionViewInsetForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    void onStockImageLoaded(const Ref<gfx::Image>&, const std::optional<base::Url>&);
    void openLibrary(bool videos);
    void onPicked(const photos::PhotoPickerResult&);
    void openCamera();

    // Loads full pictures without showing them (the row's never-shown image view).
    Ref<kit::ImageLoadToken> m_tempLoad;
};
