#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/messages/MEStickerListing.h"
#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

namespace cloud {
class RemoteConfig;
class WebPage;
}
namespace ui {
class CollectionView;
class Label;
}

// The sticker grid: its first cell starts the app, every further cell shows the sticker of one project the
// app saved. The list is read again whenever the window comes to the front, on a worker, so what was saved or
// removed in the app meanwhile shows while the window keeps answering; without stickers a line under the first
// cell says where they come from. The keyboard reaches every cell: Tab, Shift+Tab and the arrows move a ring from
// cell to cell, Return chooses the one in it.
// Choosing a sticker puts the sticker picture itself (PNG) on the desktop clipboard, so a paste in a chat program gives
// the sticker, and says so on screen; where no clipboard program can take a picture, its file's address goes on the
// clipboard as text instead and an alert says why.
class MEMessagesBaseVC : public ui::ViewController,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout {
public:
    ~MEMessagesBaseVC() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool handleKeyCommand(const ui::KeyEvent&) override;

    void openAppStore();
    // Reads the sticker list again on a worker, opening only the stickers changed since the last look, and brings
    // it back on the main queue: the grid is loaded again only when the list changed, and a sticker saved again
    // is drawn again. A call while a read is under way reads once more after it.
    void reloadStickers();
    bool isReadingStickersForTesting() const { return m_reading; }
    // What the list was read with, kept between reads.
    const MEStickerListing& stickerListingForTesting() const { return *m_listing; }
    // Starts the app: the "vantor" beside this program when installed together, else the one in $PATH.
    void startApp();
    void copySticker(const std::filesystem::path& file);
    // The program started for the add cell.
    static std::string appProgram();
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
    // Where the store's host comes from ("app_store_host") and how its page opens: the shared ones unless set.
    // Set ones must outlive the screen.
    cloud::RemoteConfig* remoteConfig { nullptr };
    cloud::WebPage* webPage { nullptr };
    // How a program is started and data put on the clipboard: the desktop's unless one is installed.
    using Launcher = base::Expected<void>(const std::vector<std::string>& argv);
    using CopyData = void(std::vector<uint8_t>, std::string mimeType, std::function<void(base::Expected<void>)> done);
    static base::Hook<Launcher>& launcher();
    static base::Hook<CopyData>& copyData();
    static constexpr double kCopiedSignSeconds = 2;

private:
    Ref<ui::CollectionView> stickerCollectionView;
    // The sign that a sticker was copied, shown for a moment at the bottom.
    Ref<ui::Label> copiedLabel;
    // Shown while there is no sticker.
    Ref<ui::Label> emptyLabel;

    void stickersDidArrive(MEStickerListing::Update);
    // The pixels of a cell's longer side on this screen.
    int stickerPixelSide() const;

    std::optional<std::uint64_t> m_activeObserver;
    // Shared with the worker that reads with it; only one read at a time uses it.
    std::shared_ptr<MEStickerListing> m_listing { std::make_shared<MEStickerListing>() };
    bool m_reading { false };
    bool m_readAgain { false };
    // Counts the signs shown, so only the latest one's timer hides it.
    uint64_t m_copiedSigns { 0 };
};
