#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

namespace cloud {
class RemoteConfig;
class WebPage;
}
namespace ui {
class CollectionView;
}

// The sticker grid: its first cell leads to the app's store page, every further cell shows the sticker of
// one project the app saved. Choosing a sticker puts its file's address on the clipboard, from where a chat
// program takes it.
class MEMessagesBaseVC : public ui::ViewController,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout {
public:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void openAppStore();
    // The side of every cell for a screen `width` points wide: 3 columns on a phone, 6 on a pad.
    static double cellSide(double width, bool isPhone);

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

    std::string mAppGroupID;
    std::string mAppStoreID;
    std::vector<std::filesystem::path> stickerList;
    bool isPhone { false };
    gfx::Size stickerCellSize { 1, 1 };
    Ref<ui::CollectionView> stickerCollectionView;
    // Where the store's host comes from ("app_store_host") and how its page opens: the shared ones unless set.
    // Set ones must outlive the screen.
    cloud::RemoteConfig* remoteConfig { nullptr };
    cloud::WebPage* webPage { nullptr };
};
