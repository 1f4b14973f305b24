#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "controls/ChooserRowDelegates.h"
#include "controls/LMSelectPhotoBaseVC.h"
#include "projects/screens/RecentItemsGrid.h"
#include "projects/store/LMRecentImage.h"

// Every recent image, newest first; choosing one hands it to the photo chooser below in the stack.
class LMRecentImageListVC : public controls::LMSelectPhotoBaseVC,
                            private projectscreens::RecentItemsGridDelegate<LMRecentImage> {
public:
    static constexpr std::string_view kClassName = "LMRecentImageListVC";
    LMRecentImageListVC();

    projectscreens::RecentItemsGrid<LMRecentImage> grid;

    void loadView() override;
    void viewDidLoad() override;
    // Hands the image on to the photo chooser in the navigation stack; nothing without one, or from the
    // start page (which this grid never is).
    void didSelectImage(const Ref<gfx::Image>&, const std::optional<std::string>& sourceAddress, bool flag);

private:
    std::vector<Ref<LMRecentImage>> recentItemsGridLoadRecords() override;
    Ref<gfx::Image> recentItemsGridThumbnail(const LMRecentImage&) override;
    void recentItemsGridDidChoose(const Ref<LMRecentImage>&) override;
    bool recentItemsGridDeleteRecord(const LMRecentImage&) override;
    gfx::Size recentItemsGridItemSize(const LMRecentImage&) override;
};
