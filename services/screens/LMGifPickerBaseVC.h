#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/base/Url.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "services/LMServiceError.h"
#include "services/screens/LMSelectGIFDelegate.h"

namespace kit {
class InfiniteScrollFooter;
}
namespace ui {
class Button;
class CollectionView;
class Label;
}

// What the GIF pickers share: the header, the search bar and its delegate, the trending caption, waterfall
// grids with infinite-scrolling footers, and the delivery of a picked GIF (GIF bytes to `gifDelegate`, or
// from the start page the editor; an MP4 into the temporary video file). Each fresh load starts a new
// generation: an answer of an older one (a search sent before the text changed) is dropped. Main thread.
class LMGifPickerBaseVC : public controls::LMSelectPhotoBaseVC,
                          public ui::SearchBarDelegate,
                          public ui::CollectionViewDataSource,
                          public ui::CollectionViewDelegate,
                          public kit::WaterfallLayoutDelegate {
public:
    ~LMGifPickerBaseVC() override;

    // A grid's pages: the GIFs listed so far, the next page's mark (a position or an offset) and whether the
    // last page came.
    template<typename Record, typename Next> struct Pages {
        std::vector<Ref<Record>> list;
        std::optional<Next> next;
        bool ended { false };

        // Without a next mark the list has ended: asking again would start over at the first page.
        bool atEnd() const { return ended || !next; }
        void clear() { *this = {}; }
    };

    WeakRef<LMSelectGIFDelegate> gifDelegate;
    bool isTrendingMode { false };

    void clickOnBack();

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;

    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

protected:
    WeakRef<ui::View> viewTrendingLabel;

    // The header with `title`, the search bar and the trending caption; grids go below contentTop().
    Ref<ui::View> makePickerView(const std::string& title);
    double contentTop() const { return m_contentTop; }
    // A grid of the picker at `frame`, its footer running `loadMore` with the screen held weakly.
    Ref<ui::CollectionView> addGrid(ui::View& root, const std::string& identifier, bool whiteSpinner,
        std::function<void(LMGifPickerBaseVC&)> loadMore);
    static kit::InfiniteScrollFooter* footerOf(ui::CollectionView&);
    // Ends the grid's footer spinner; with `listEnded` also switches it off.
    static void finishPaging(ui::CollectionView&, bool listEnded);
    // Whether to ask for a search page: a further page of an ended list only finishes the footer; a fresh
    // search shows the HUD.
    static bool beginSearchPage(ui::CollectionView&, bool loadMore, bool listEnded);
    // A loaded page into the grid; a fresh list starts at the top.
    static void showPage(ui::CollectionView&, bool loadMore);
    static void showHud();
    static void dismissHud();

    // The grid an answer of `generation` goes into, the HUD dismissed; none when a newer load has started (the
    // answer is dropped) or the grid is gone.
    Ref<ui::CollectionView> answerGrid(std::uint64_t generation, Ref<ui::CollectionView> grid) const;
    // A search page into the grid: when records came, they follow the list's and the next page's mark is kept
    // (none ends the list); the footer finishes either way.
    template<typename Record, typename Next>
    static void onSearchPageLoaded(ui::CollectionView& grid, std::optional<std::vector<Ref<Record>>> records,
        std::optional<Next> next, bool loadMore, Pages<Record, Next>& pages)
    {
        if (records) {
            pages.list.insert(pages.list.end(), records->begin(), records->end());
            pages.next = std::move(next);
            pages.ended = !pages.next;
            showPage(grid, loadMore);
        }
        finishPaging(grid, pages.ended);
    }

    // Asks `search(text, next, done)` for the next page of `pages` for the search bar's text, into `grid`:
    // nothing without text; a further page of an ended list only finishes the footer; a fresh one shows the
    // HUD. The answer is appended unless the screen is gone or a newer load has started.
    template<typename Record, typename Next, typename Search>
    void requestSearchPage(
        const Ref<ui::CollectionView>& grid, Pages<Record, Next>& pages, bool loadMore, Search&& search)
    {
        auto text = searchText();
        if (text.empty() || !grid || !beginSearchPage(*grid, loadMore, pages.atEnd()))
            return;
        WeakRef<ui::CollectionView> weakGrid = grid;
        auto weakSelf = base::weakSelf(this);
        // The pages are the screen's: they are only reached while the screen lives.
        search(text, pages.next,
            [weakSelf, weakGrid, list = &pages, loadMore, generation = currentGeneration()](
                std::optional<std::vector<Ref<Record>>> records, std::optional<Next> next,
                std::optional<services::LMServiceError>) {
                auto self = weakSelf.lock();
                if (!self) {
                    dismissHud();
                    return;
                }
                if (auto answered = self->answerGrid(generation, weakGrid.lock()))
                    onSearchPageLoaded(*answered, std::move(records), std::move(next), loadMore, *list);
            });
    }

    // Asks `load(loadMore, done)` for the trending list of `pages` into `grid`; a fresh one shows the HUD. The
    // answer replaces the list unless the screen is gone or a newer load has started; `ended`, where given,
    // says whether the service has no further trending page.
    template<typename Record, typename Next, typename Load>
    void requestTrendingPage(const Ref<ui::CollectionView>& grid, Pages<Record, Next>& pages, bool loadMore,
        Load&& load, bool (*ended)() = nullptr)
    {
        if (!loadMore)
            showHud();
        WeakRef<ui::CollectionView> weakGrid = grid;
        auto weakSelf = base::weakSelf(this);
        load(loadMore,
            [weakSelf, weakGrid, list = &pages, loadMore, ended, generation = currentGeneration()](
                const std::vector<Ref<Record>>& records) {
                auto self = weakSelf.lock();
                if (!self) {
                    dismissHud();
                    return;
                }
                if (auto answered = self->answerGrid(generation, weakGrid.lock()))
                    onTrendingLoaded(*answered, records, loadMore, *list, ended && ended());
            });
    }
    // The service's whole trending list so far replaces the grid's; the footer finishes, and with `listEnded`
    // stops.
    template<typename Record, typename Next>
    static void onTrendingLoaded(ui::CollectionView& grid, const std::vector<Ref<Record>>& records, bool loadMore,
        Pages<Record, Next>& pages, bool listEnded)
    {
        pages.list = records;
        showPage(grid, loadMore);
        finishPaging(grid, listEnded);
    }

    // A GIF's cell size in the waterfall: 1x1 for an item outside the list or of unknown size.
    static gfx::Size itemSize(double width, double height);
    template<typename Record> static gfx::Size itemSize(const std::vector<Ref<Record>>& list, size_t item)
    {
        return item < list.size() ? itemSize(list[item]->width, list[item]->height) : gfx::Size { 1, 1 };
    }

    // The search bar's text as typed ("" without one).
    std::string searchText() const;
    // A fresh load: a new generation, so answers still on their way are dropped.
    std::uint64_t nextGeneration() { return ++m_generation; }
    // Further pages belong to the load that showed the list.
    std::uint64_t currentGeneration() const { return m_generation; }
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }
    // A fresh load from the search bar: a new generation, trending mode when no text is typed (a search is
    // logged), the trending caption shown with it.
    std::uint64_t startFreshLoad();

    virtual void loadGIFs(bool loadMore) = 0;

    // Delivery of a pick; nothing while another pick is in flight or without an address.
    void downloadGIFData(const std::optional<base::Url>&);
    void downloadGIFVideo(const std::optional<base::Url>&);
    virtual void handleGIFData(const std::string& data, const std::optional<base::Url>& url);
    virtual void openGIFVideo(const base::Url& file);
    // The answers hold the screen, so a pick still downloading when the person leaves lands in it rather than
    // being lost.
    void onGIFDataLoaded(const std::optional<std::string>& data, const std::optional<base::Url>& url);
    void onGifVideoDownloaded(const std::optional<base::Url>& file);

private:
    WeakRef<ui::SearchBar> gifSearchBar;

    double m_contentTop { 0 };
    std::uint64_t m_generation { 0 };
};
