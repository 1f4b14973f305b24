/*
 * Lists the recent stickers through a RecentItemsGrid, which does the work of the screen and calls
 * back for what is particular to stickers. The delegate base is private, so those callbacks are
 * reachable through the grid but not by users of the class.
 */
#pragma once

#include <string_view>

#include "editor/LMPhotoEditBaseVC.h"
#include "projects/screens/RecentItemsGrid.h"
#include "projects/store/LMRecentSticker.h"

// Every recent sticker, newest first; choosing one sends it to the canvas and closes the catalogue.
class LMRecentStickerListVC : public LMPhotoEditBaseVC,
                              private projectscreens::RecentItemsGridDelegate<LMRecentSticker> {
public:
    static constexpr std::string_view kClassName = "LMRecentStickerListVC";
    LMRecentStickerListVC();

    // Built with references to this screen and held by value, so it lives exactly as long as the
    // screen.
    projectscreens::RecentItemsGrid<LMRecentSticker> grid;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::vector<Ref<LMRecentSticker>> recentItemsGridLoadRecords() override;
    Ref<gfx::Image> recentItemsGridThumbnail(const LMRecentSticker&) override;
    void recentItemsGridDidChoose(const Ref<LMRecentSticker>&) override;
    bool recentItemsGridDeleteRecord(const LMRecentSticker&) override;
};
