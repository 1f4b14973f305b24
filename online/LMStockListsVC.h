#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/WheelPickerView.h"
#include "online/LMImageListBaseVC.h"
#include "platform/kit/ProgressHud.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/EditorInputs.h"

namespace services {
class LMPixabayObject;
class LMTenorObject;
class LMUnsplashObject;
}
namespace ui {
class CollectionView;
}

// What the search screens that list web pictures share: the two stock-photo services' results and the
// second GIF service's pages, one waterfall grid each under a source picker, searched for the screen's text
// once each source is shown, paged from the grids' footers, with their cells, sizes and picks. An answer
// that arrives after the screen went, or after a newer search, is dropped. Main thread.
class LMStockListsVC : public LMImageListBaseVC,
                       public controls::WheelPickerViewDataSource,
                       public controls::WheelPickerViewDelegate,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegate,
                       public kit::WaterfallLayoutDelegate {
public:
    static constexpr const char* kNoResultsMessage = "Sorry, No results found.\n\nRefine your search and try again.";
    enum class StockSource { Pixabay = 0, Unsplash = 1, TenorGif = 2 };

    ~LMStockListsVC() override;

    // The credit line over a stock source's grid: the service's home page, or the bundle's picture credits.
    void onUnsplashLogo();
    void onStockCredit(StockSource);

    // True when the content service inside the app answers the source: its service is not configured.
    static bool isBundled(StockSource);
    // The source's name in the picker: its service's, or what the bundle's pictures are.
    static std::string stockTitle(StockSource);
    // The credit line over the source's grid.
    static std::string stockCreditTitle(StockSource);
    // Both stock sources answered by the bundle would list its same pictures twice: the second is left out.
    static bool isRepeatedStock(StockSource);
    // Source loaders: nothing without the text the source searches for.
    void loadPixabayImages(bool showProgress);
    void loadUnsplashImages(bool showProgress);
    void loadTenorGIFs(bool showProgress);
    // The next page, asked by the grids' footers.
    void loadMoreUnsplash();
    void loadMoreTenor();

    // False once a newer search has started: its answers are dropped.
    bool isCurrentSearch(std::uint64_t generation) const;

protected:
    // The text the sources search for; the stock-photo services are not asked for an empty one.
    virtual std::optional<std::string> stockSearchText() const = 0;
    // A GIF picked in its grid.
    virtual void selectTenorGIF(const services::LMTenorObject&) = 0;

    // The three grids' cells, and their footers once the screen is a shared object.
    void registerStockCells() const;
    void addPagingFooters();
    void setupToolPicker();
    // The stock source a grid lists, if it is one of the three.
    std::optional<StockSource> stockSourceOf(const ui::CollectionView&) const;
    size_t stockCount(StockSource) const;
    Ref<ui::CollectionViewCell> stockCell(StockSource, ui::CollectionView&, ui::IndexPath);
    gfx::Size stockItemSize(StockSource, size_t item) const;
    // Opens the picked item; `category` goes with the stock picture's analytics event.
    void pickStockItem(StockSource, size_t item, const std::optional<std::string>& category);
    // From the start page a GIF opens the editor as its MP4: downloaded into the temporary video file, then
    // opened as a video made from a GIF; the GIF alert when the download brings no file.
    void openGIFVideo(const services::LMTenorObject&, shell::LM_MODE);
    void onGIFDownloaded(const std::optional<base::Url>& file, shell::LM_MODE);
    void openGIFVideo(const base::Url& file, shell::LM_MODE);
    // The grid's item count; an empty grid says there are no results.
    static size_t withEmptyMessage(ui::CollectionView&, size_t count);
    // A picture's size for the waterfall layout: 1 x 1 where a side is not known.
    static gfx::Size naturalSize(double width, double height);
    void loadStock(StockSource, bool showProgress);
    // Loads a source shown for the first time: one that was searched, or holds results, is left as it is.
    void loadStockIfNew(StockSource);
    // Forgets the three lists' results and pages for a new search.
    void resetStockLists();

    // Holds the screen weakly; an answer that comes after the screen went, or after a newer search, only
    // takes the HUD the search showed away.
    template<typename Screen, typename Body>
    static auto bound(Screen& screen, std::uint64_t generation, bool showProgress, Body body)
    {
        auto weakSelf = base::weakSelf(&screen);
        return [weakSelf, generation, showProgress, body = std::move(body)](auto&&... answer) {
            auto self = weakSelf.lock();
            if (!self || !self->isCurrentSearch(generation)) {
                if (showProgress)
                    kit::ProgressHud::dismiss();
                return;
            }
            body(*self, std::forward<decltype(answer)>(answer)...);
        };
    }
    // The text a grid searches for while the grid is there for the answer: its empty view goes, the HUD
    // shows when asked and the source counts as searched. None, with nothing changed, without either.
    std::optional<std::string> beginGridSearch(
        std::optional<std::string> text, const WeakRef<ui::CollectionView>&, bool& searched, bool showProgress);
    // The grid's load-more footer stops; once its list has ended it asks for no more.
    static void finishLoadingMore(const WeakRef<ui::CollectionView>&, bool ended);
    // A source's answer is in: its grid shows it and the HUD the search showed goes.
    static void showGridAnswer(const WeakRef<ui::CollectionView>&, bool showProgress);

    bool mIsInitialLoad { true };
    // Named by the screen as its view loads.
    WeakRef<controls::WheelPickerView> toolPickerView;
    WeakRef<ui::CollectionView> pixabayImagesCollectionView;
    WeakRef<ui::CollectionView> unsplashImagesCollectionView;
    WeakRef<ui::CollectionView> tenorGIFCollectionView;

    std::uint64_t m_searchGeneration { 0 };
    // The GIF search has no further page.
    bool m_tenorEnded { false };

private:
    std::vector<Ref<services::LMPixabayObject>> mPixabayImages;
    bool mIsSearchPixabay { false };
    std::vector<Ref<services::LMUnsplashObject>> mUnsplashImages;
    std::int64_t mUnsplashPageNum { 1 };
    std::int64_t mUnsplashPerPage { 30 };
    bool mIsSearchUnsplash { false };
    std::vector<Ref<services::LMTenorObject>> tenorGIFList;
    std::optional<std::string> tenorPos;
    bool mIsSearchTenor { false };

    // What the screen holds of each stock source, in the order of StockSource.
    struct Listed {
        StockSource source;
        const WeakRef<ui::CollectionView>* grid;
        size_t count;
        bool searched;
        void (LMStockListsVC::*load)(bool showProgress);
    };
    std::array<Listed, 3> listed() const;

    void onUnsplashImagesLoaded(
        std::optional<std::vector<Ref<services::LMUnsplashObject>>>, bool isLastPage, bool showProgress);
    void onTenorGIFsLoaded(std::optional<std::vector<Ref<services::LMTenorObject>>>,
        const std::optional<std::string>& next, bool showProgress);
};

// A stock-list screen whose source picker lists the sources of `Source`, titled by their raw values, each
// shown in its own grid; `kNone` is no source.
template<typename Source, Source kNone> class LMSourcePickerListVC : public LMStockListsVC {
public:
    std::vector<Source> mTools;

    virtual void selectSource(Source) = 0;
    Ref<ui::CollectionView> gridOf(Source source) const
    {
        for (auto& [listed, grid] : m_grids) {
            if (listed == source)
                return grid.lock();
        }
        return nullptr;
    }
    Source sourceOf(const ui::CollectionView& grid) const
    {
        for (auto& [source, listed] : m_grids) {
            if (listed.lock().get() == &grid)
                return source;
        }
        return kNone;
    }
    // The stock source a source of the picker stands for, if it is one.
    std::optional<StockSource> stockOf(Source source) const
    {
        auto grid = gridOf(source);
        return grid ? stockSourceOf(*grid) : std::nullopt;
    }

    // The sources the picker lists: those of mTools but a stock source repeating another's pictures.
    std::vector<Source> shownTools() const
    {
        bool hasPixabay
            = std::ranges::any_of(mTools, [&](Source source) { return stockOf(source) == StockSource::Pixabay; });
        std::vector<Source> shown;
        for (auto source : mTools) {
            auto stock = stockOf(source);
            if (!stock || *stock == StockSource::Pixabay || !hasPixabay || !isRepeatedStock(*stock))
                shown.push_back(source);
        }
        return shown;
    }

    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override { return shownTools().size(); }
    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t item) override
    {
        auto shown = shownTools();
        if (item >= shown.size())
            return std::nullopt;
        auto stock = stockOf(shown[item]);
        return stock ? stockTitle(*stock) : std::string(rawValue(shown[item]));
    }
    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t item) override
    {
        auto shown = shownTools();
        if (item < shown.size())
            selectSource(shown[item]);
    }

protected:
    explicit LMSourcePickerListVC(std::vector<Source> tools)
        : mTools(std::move(tools))
    {
    }

    // The maker's backgrounds are in and their grid shows them; on the screen's first load, none moves the
    // picker on to the first stock-photo service.
    void showFirstBackgrounds(const WeakRef<ui::CollectionView>& grid, bool empty)
    {
        if (auto strong = grid.lock())
            strong->reloadData();
        if (!mIsInitialLoad)
            return;
        mIsInitialLoad = false;
        if (empty)
            selectPickerItem("Pixabay");
    }

    // The grid that lists `source`, named as the view loads.
    void setGrid(Source source, const Ref<ui::CollectionView>& grid) { m_grids.emplace_back(source, grid); }

    // Moves the picker to the source of that raw value, or to the first one.
    void selectPickerItem(std::string_view title)
    {
        auto shown = shownTools();
        size_t index = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (rawValue(shown[i]) == title) {
                index = i;
                break;
            }
        }
        if (auto picker = toolPickerView.lock())
            picker->selectItem(index, false, true, false);
    }

private:
    std::vector<std::pair<Source, WeakRef<ui::CollectionView>>> m_grids;
};
