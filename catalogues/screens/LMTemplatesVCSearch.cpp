/*
 * Runs two independent request streams from one search bar. A full search goes through search(),
 * which empties the shown lists, raises m_searchGeneration and loads the selected source; the
 * loaders read the text back from the bar and give that generation to bound along with their
 * handlers. Suggestions use m_suggestionSequence instead, raised at each text change and when the
 * panel closes, so an answer that comes late is dropped. The show methods take nullopt as "no
 * answer".
 */
#include "catalogues/screens/LMTemplatesVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "online/OnlineMediaSupport.h"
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
#include "shell/NamedColors.h"
#include "shell/UIKitExtensions.h"

// Searching: the sources' loaders and their answers, the search bar and the tag suggestions.

namespace {

// Empty text becomes nullopt, which makes searchTemplates return without a request. Text of spaces
// alone counts as text here.
std::optional<std::string> searchText(const ui::SearchBar& bar)
{
    auto text = bar.text();
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

std::optional<std::string> LMTemplatesVC::stockSearchText() const
{
    return searchText(*mSearchBar);
}

// Starts over for a new text. The bar must get the text before loadSource, because the loaders
// read it from there, and the lists must be empty before the grids reload, because the counts come
// from them. Only the selected source is loaded; the search flags of the template, background and
// sticker sources go back to false.
void LMTemplatesVC::search(const std::string& text)
{
    shell::logContentSearch(text, "Template");
    mIsInitialLoad = false;
    mSearchBar->setText(text);
    setSuggestionsHidden(true);
    ++m_searchGeneration;
    templateCategory.reset();
    templateList.reset();
    backgroundList.assets.clear();
    stickerList.assets.clear();
    mIsSearchTemplate = mIsSearchBackground = mIsSearchSticker = false;
    resetStockLists();
    // The unselected grids reload as well, or they would keep cells for items that are no longer
    // in the lists. A source without a grid is skipped.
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
    // The third argument is a plain true where the other loaders pass showProgress, since the HUD
    // is always up at this point.
    services::LMAPIHelper::queryProjectTag(
        base::lowercased(*text), bound(*this, m_searchGeneration, true, [](LMTemplatesVC& self, const auto& list) {
            kit::ProgressHud::dismiss();
            self.showTemplateList(list);
        }));
}

// Shows an answer in the template grid, without the blank tile. Both a missing list and an empty
// one bring up the no-results message, but they differ during the initial load.
void LMTemplatesVC::showTemplateList(const std::optional<shell::LMTemplateList>& list)
{
    templateList = list;
    hasBlankTemplate = false;
    auto grid = mCollectionView.lock();
    if (grid)
        grid->reloadData();
    bool hasTemplates = list && !list->templates.empty();
    if (mIsInitialLoad) {
        // Found templates or a missing list end the initial load and the picker stays where it is.
        // An answer that arrived but holds no templates moves the picker to "Backgrounds" and
        // leaves the flag set.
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

void LMTemplatesVC::loadBackgrounds(bool showProgress)
{
    auto text
        = beginGridSearch(searchText(*mSearchBar), backgroundImagesCollectionView, mIsSearchBackground, showProgress);
    if (!text)
        return;
    // Both ways out use this one ending, so the HUD also closes when no request is sent.
    auto finish = [showProgress](LMTemplatesVC& self, const std::optional<shell::LMAssetList>& list) {
        if (showProgress)
            kit::ProgressHud::dismiss();
        self.showBackgroundList(list);
    };
    // "  Blue Sky " becomes "blue sky". Text of spaces alone becomes an empty key, which ends
    // below without a request and without the offline alert.
    auto key = base::trimmingWhitespaceAndNewlines(base::lowercased(*text));
    auto& environment = services::WebServiceEnvironment::current();
    if (!key.empty() && !environment.reachesService(services::config::kApiBaseUrl))
        onlinemedia::presentAlert(this, services::offlineAlert());
    if (key.empty() || !environment.reachesService(services::config::kApiBaseUrl)) {
        finish(*this, std::nullopt);
        return;
    }
    services::LMAPIHelper::searchAssetList(services::LMAPIHelper::apiURL("/apiv2/lumettoAsset/search/"
                                               + services::encodeUrlPart(key) + "?type=Background"),
        "GET", std::nullopt, true, services::LMParameterEncoding::URL,
        bound(*this, m_searchGeneration, showProgress,
            [finish](LMTemplatesVC& self, bool success, const std::optional<shell::LMAssetList>& list) {
                // A failed request counts as no list, whatever came with it.
                finish(self, success ? list : std::nullopt);
            }));
}

// Without a list the current assets stay as they are; after search() they are already empty, so
// the empty state is shown.
void LMTemplatesVC::showBackgroundList(const std::optional<shell::LMAssetList>& list)
{
    if (list)
        backgroundList = *list;
    showFirstBackgrounds(backgroundImagesCollectionView, backgroundList.assets.empty());
}

// Works like loadBackgrounds but hands the text on as typed, without trimming or lowercasing it
// here.
void LMTemplatesVC::loadStickers(bool showProgress)
{
    auto text = beginGridSearch(searchText(*mSearchBar), stickersCollectionView, mIsSearchSticker, showProgress);
    if (!text)
        return;
    services::LMAPIHelper::searchAssets(*text,
        bound(*this, m_searchGeneration, showProgress,
            [showProgress](LMTemplatesVC& self, const std::optional<shell::LMAssetList>& list, bool) {
                self.showStickerList(list);
                if (showProgress)
                    kit::ProgressHud::dismiss();
            }));
}

void LMTemplatesVC::showStickerList(const std::optional<shell::LMAssetList>& list)
{
    if (list)
        stickerList = *list;
    showGridAnswer(stickersCollectionView, false);
}

// Opening the panel keeps the current rows. Closing it also ends editing and empties the rows, so
// the next opening starts without old suggestions.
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

// Accepts an array of strings or nothing: ["cat", 3] gives no rows at all. The types are checked
// in a first pass so that no partial list is built, and the table reloads in either case to remove
// the former rows.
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
        // If request 4 answers after the text has changed to sequence 5, the numbers differ and
        // the answer is dropped. A failed request leaves the current rows alone.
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
    // Raised even when the text is too short to ask for, so that a pending answer for the longer
    // text before it cannot fill the emptied table.
    std::uint64_t sequence = ++m_suggestionSequence;
    // Counts characters as the user sees them: a letter with a combining accent is one, not two.
    if (base::graphemeClusterCount(text) < kShortestSearch) {
        tagList.clear();
        tblSearchResult->reloadData();
        return;
    }
    sendSuggestionRequest(sequence, base::lowercased(text));
}

// With too short a text the button does nothing, and the keyboard and panel stay open.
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
    auto row = catalogue_screens::tagSuggestionRow(table, path, tagList);
    // White rows with black text would leave a white sheet under the dark header: the rows show the panel's ground.
    row->contentView().setBackgroundColor(gfx::Color::clear());
    row->textLabel().setTextColor(shell::NamedColors::app_white().value_or(ui::DynamicColor::label()));
    return row;
}

void LMTemplatesVC::tableViewDidSelectRow(ui::TableView&, ui::IndexPath path)
{
    if (path.row() >= tagList.size())
        return;
    isDesignBlank = false;
    // search() takes a reference and empties tagList on its way, so it gets a copy and not a
    // string that lives in the list.
    search(std::string(tagList[path.row()]));
}

// Dragging puts away the keyboard only; the suggestion panel and its rows stay.
void LMTemplatesVC::scrollViewWillBeginDragging(ui::ScrollView&)
{
    mSearchBar->endEditing(true);
}
