#include "catalogues/screens/LMTemplatesVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "controls/online/OnlineMediaSupport.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"
#include "platform/kit/InfiniteScrollFooter.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "services/LMAPIHelper.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/UIKitExtensions.h"

// Searching: the sources' loaders and their answers, the search bar and the tag suggestions.

namespace {

// Holds the screen weakly; an answer that comes after the screen went, or after a newer search, is dropped.
template<typename Body> auto bound(LMTemplatesVC& screen, std::uint64_t generation, bool showProgress, Body body)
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

std::optional<std::string> searchText(const ui::SearchBar& bar)
{
    auto text = bar.text();
    return text.empty() ? std::nullopt : std::optional(text);
}

// The text a source tab searches for while its grid is there for the answer: the grid's empty view goes,
// the HUD shows when asked and the tab counts as searched. None, with nothing changed, without either.
std::optional<std::string> beginTabSearch(
    const ui::SearchBar& bar, const WeakRef<ui::CollectionView>& tab, bool& searched, bool showProgress)
{
    auto text = searchText(bar);
    auto grid = tab.lock();
    if (!text || !grid)
        return std::nullopt;
    grid->setBackgroundView(nullptr);
    if (showProgress)
        kit::ProgressHud::show();
    searched = true;
    return text;
}

// The tab's load-more footer stops; once its list has ended it asks for no more.
void finishLoadingMore(const WeakRef<ui::CollectionView>& tab, bool ended)
{
    auto grid = tab.lock();
    if (auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr) {
        footer->finish();
        if (ended)
            footer->setEnabled(false);
    }
}

// A source's answer is in: its grid shows it and the HUD the search showed goes.
void showTabAnswer(const WeakRef<ui::CollectionView>& tab, bool showProgress)
{
    if (auto grid = tab.lock())
        grid->reloadData();
    if (showProgress)
        kit::ProgressHud::dismiss();
}

} // namespace

bool LMTemplatesVC::isCurrentSearch(std::uint64_t generation) const
{
    return generation == m_searchGeneration;
}

void LMTemplatesVC::search(const std::string& text)
{
    shell::logContentSearch(text, "Template");
    mIsInitialLoad = false;
    mSearchBar->setText(text);
    setSuggestionsHidden(true);
    ++m_searchGeneration;
    templateCategory.reset();
    templateList.reset();
    mPixabayImages.clear();
    mUnsplashImages.clear();
    backgroundList.assets.clear();
    tenorGIFList.clear();
    stickerList.assets.clear();
    mUnsplashPageNum = 1;
    tenorPos.reset();
    m_tenorEnded = false;
    mIsSearchTemplate = mIsSearchPixabay = mIsSearchUnsplash = mIsSearchBackground = mIsSearchTenor = mIsSearchSticker
        = false;
    // A new term may have more pages than the last one had.
    for (auto grid : { unsplashImagesCollectionView.lock(), tenorGIFCollectionView.lock() }) {
        if (auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr)
            footer->setEnabled(true);
    }
    for (auto source : mTools) {
        if (auto grid = gridOf(source))
            grid->reloadData();
    }
    loadSource(mSelectedSource, true);
}

void LMTemplatesVC::searchTemplates()
{
    auto text = searchText(*mSearchBar);
    if (!text)
        return;
    kit::ProgressHud::show();
    mIsSearchTemplate = true;
    services::LMAPIHelper::queryProjectTag(
        base::lowercased(*text), bound(*this, m_searchGeneration, true, [](LMTemplatesVC& self, const auto& list) {
            kit::ProgressHud::dismiss();
            self.showTemplateList(list);
        }));
}

void LMTemplatesVC::showTemplateList(const std::optional<shell::LMTemplateList>& list)
{
    templateList = list;
    hasBlankTemplate = false;
    auto grid = mCollectionView.lock();
    if (grid)
        grid->reloadData();
    bool hasTemplates = list && !list->templates.empty();
    if (mIsInitialLoad) {
        if (hasTemplates || !list)
            mIsInitialLoad = false;
        else
            selectPickerItem("Backgrounds");
    }
    if (!grid)
        return;
    if (hasTemplates)
        grid->setBackgroundView(nullptr);
    else
        shell::setEmptyMessage(*grid, kNoResultsMessage);
}

void LMTemplatesVC::loadPixabayImages(bool showProgress)
{
    auto text = beginTabSearch(*mSearchBar, pixabayImagesCollectionView, mIsSearchPixabay, showProgress);
    if (!text)
        return;
    services::LMPixabayObject::search(*text,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMTemplatesVC& self, std::optional<std::vector<Ref<services::LMPixabayObject>>> list) {
                if (list)
                    self.mPixabayImages = std::move(*list);
                showTabAnswer(self.pixabayImagesCollectionView, showProgress);
            }));
}

void LMTemplatesVC::loadUnsplashImages(bool showProgress)
{
    auto text = beginTabSearch(*mSearchBar, unsplashImagesCollectionView, mIsSearchUnsplash, showProgress);
    if (!text)
        return;
    services::LMUnsplashAPI::searchPhotos(*text, mUnsplashPageNum, mUnsplashPerPage,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMTemplatesVC& self, std::optional<std::vector<Ref<services::LMUnsplashObject>>> list,
                bool isLastPage, std::optional<std::string>) {
                self.onUnsplashImagesLoaded(std::move(list), isLastPage, showProgress);
            }));
}

void LMTemplatesVC::onUnsplashImagesLoaded(
    std::optional<std::vector<Ref<services::LMUnsplashObject>>> list, bool isLastPage, bool showProgress)
{
    auto grid = unsplashImagesCollectionView.lock();
    auto* footer = grid ? kit::InfiniteScrollFooter::of(*grid) : nullptr;
    if (list) {
        mUnsplashImages.insert(mUnsplashImages.end(), list->begin(), list->end());
        if (grid)
            grid->reloadData();
        mUnsplashPageNum += 1;
    }
    if (isLastPage && footer)
        footer->setEnabled(false);
    if (footer)
        footer->finish();
    if (showProgress)
        kit::ProgressHud::dismiss();
}

void LMTemplatesVC::loadTenorGIFs(bool showProgress)
{
    auto text = beginTabSearch(*mSearchBar, tenorGIFCollectionView, mIsSearchTenor, showProgress);
    if (!text)
        return;
    services::LMTenorEngine::shared().searchGIFs(*text, tenorPos,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMTemplatesVC& self, services::LMTenorEngine::Records records,
                std::optional<std::string> next, std::optional<services::LMServiceError>) {
                self.onTenorGIFsLoaded(std::move(records), next, showProgress);
            }));
}

void LMTemplatesVC::onTenorGIFsLoaded(std::optional<std::vector<Ref<services::LMTenorObject>>> list,
    const std::optional<std::string>& next, bool showProgress)
{
    if (showProgress)
        kit::ProgressHud::dismiss();
    if (list) {
        tenorPos = next && !next->empty() ? next : std::nullopt;
        // Without a next position the list has ended; asking again would repeat the first page.
        m_tenorEnded = !tenorPos;
        tenorGIFList.insert(tenorGIFList.end(), list->begin(), list->end());
        if (auto grid = tenorGIFCollectionView.lock())
            grid->reloadData();
    }
    finishLoadingMore(tenorGIFCollectionView, m_tenorEnded);
}

void LMTemplatesVC::loadMoreUnsplash()
{
    if (searchText(*mSearchBar))
        loadUnsplashImages(false);
    else
        finishLoadingMore(unsplashImagesCollectionView, false);
}

void LMTemplatesVC::loadMoreTenor()
{
    if (searchText(*mSearchBar) && !m_tenorEnded && tenorPos) {
        loadTenorGIFs(false);
        return;
    }
    finishLoadingMore(tenorGIFCollectionView, m_tenorEnded);
}

void LMTemplatesVC::loadBackgrounds(bool showProgress)
{
    auto text = beginTabSearch(*mSearchBar, backgroundImagesCollectionView, mIsSearchBackground, showProgress);
    if (!text)
        return;
    auto finish = [showProgress](LMTemplatesVC& self) {
        if (showProgress)
            kit::ProgressHud::dismiss();
        self.showBackgroundList();
    };
    auto key = base::trimmingWhitespaceAndNewlines(base::lowercased(*text));
    auto& environment = services::WebServiceEnvironment::current();
    if (!key.empty() && !environment.reachesService(services::config::kApiBaseUrl))
        onlinemedia::presentAlert(this, services::offlineAlert());
    if (key.empty() || !environment.reachesService(services::config::kApiBaseUrl)) {
        finish(*this);
        return;
    }
    services::LMAPIHelper::searchAssetList(services::LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/"
                                               + services::encodeUrlPart(key) + "?type=Background"),
        "GET", std::nullopt, true, services::LMParameterEncoding::URL,
        bound(*this, m_searchGeneration, showProgress,
            [finish](LMTemplatesVC& self, bool success, const std::optional<shell::LMAssetList>& list) {
                if (success && list)
                    self.backgroundList = *list;
                finish(self);
            }));
}

void LMTemplatesVC::showBackgroundList()
{
    if (auto grid = backgroundImagesCollectionView.lock())
        grid->reloadData();
    if (!mIsInitialLoad)
        return;
    mIsInitialLoad = false;
    if (backgroundList.assets.empty())
        selectPickerItem("Pixabay");
}

void LMTemplatesVC::loadStickers(bool showProgress)
{
    auto text = beginTabSearch(*mSearchBar, stickersCollectionView, mIsSearchSticker, showProgress);
    if (!text)
        return;
    services::LMAPIHelper::searchAssets(*text,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMTemplatesVC& self, const std::optional<shell::LMAssetList>& list, bool) {
                if (list)
                    self.stickerList = *list;
                showTabAnswer(self.stickersCollectionView, showProgress);
            }));
}

void LMTemplatesVC::setSuggestionsHidden(bool hidden)
{
    if (!hidden) {
        mSearchBar->setShowsCancelButton(true, true);
        viewSearchResult->setHidden(false);
        return;
    }
    mSearchBar->setShowsCancelButton(false, true);
    mSearchBar->endEditing(true);
    tagList.clear();
    // A pending answer no longer belongs to anything shown.
    ++m_suggestionSequence;
    tblSearchResult->reloadData();
    viewSearchResult->setHidden(true);
}

void LMTemplatesVC::showTagSuggestions(const base::Json& tags)
{
    tagList.clear();
    bool texts = tags.is_array();
    if (texts) {
        for (auto& tag : tags) {
            if (!tag.is_string()) {
                texts = false;
                break;
            }
        }
    }
    if (texts) {
        for (auto& tag : tags)
            tagList.push_back(tag.get<std::string>());
    }
    tblSearchResult->reloadData();
}

void LMTemplatesVC::sendSuggestionRequest(std::uint64_t sequence, const std::string& text)
{
    // Offline, suggestions fail silently: typing would otherwise raise the offline alert at every key.
    if (!services::WebServiceEnvironment::current().reachesService(services::config::kApiBaseUrl))
        return;
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::queryProjectTagOnly(text, [weakSelf, sequence](bool success, const base::Json& value) {
        auto self = weakSelf.lock();
        if (!self || sequence != self->m_suggestionSequence || !success)
            return;
        self->showTagSuggestions(value);
    });
}

bool LMTemplatesVC::searchBarShouldBeginEditing(ui::SearchBar&)
{
    setSuggestionsHidden(false);
    return true;
}

void LMTemplatesVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    std::uint64_t sequence = ++m_suggestionSequence;
    if (base::graphemeClusterCount(text) < kShortestSearch) {
        tagList.clear();
        tblSearchResult->reloadData();
        return;
    }
    sendSuggestionRequest(sequence, base::lowercased(text));
}

void LMTemplatesVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    if (base::graphemeClusterCount(bar.text()) >= kShortestSearch)
        search(bar.text());
}

void LMTemplatesVC::searchBarCancelButtonClicked(ui::SearchBar&)
{
    setSuggestionsHidden(true);
}

size_t LMTemplatesVC::numberOfRows(ui::TableView&, size_t)
{
    return tagList.size();
}

Ref<ui::TableViewCell> LMTemplatesVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    return catalogue_screens::tagSuggestionRow(table, path, tagList);
}

void LMTemplatesVC::tableViewDidSelectRow(ui::TableView&, ui::IndexPath path)
{
    if (path.row() >= tagList.size())
        return;
    isDesignBlank = false;
    search(std::string(tagList[path.row()]));
}

void LMTemplatesVC::scrollViewWillBeginDragging(ui::ScrollView&)
{
    mSearchBar->endEditing(true);
}
