/*
 * Runs the text search of the sticker catalogue, together with its strip of suggested words. The
 * words come from a cache shared between catalogues and are requested only while that cache is
 * empty. Typing passes from the text-change handler through a timer to a tag request, whose answer
 * fills the result table. A picked word or the submitted text goes to searchTerm instead, and its
 * answer ends in openGraphicList. m_tagQuery ties the typing steps together: it holds the one
 * query whose answer may still change tagList.
 */
#include "catalogues/screens/LMGraphicCategoryListVC.h"

#include "controls/ActionTile.h"
#include "platform/base/Strings.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "services/LMAPIHelper.h"
#include "shell/AnalyticsEvents.h"

namespace {

// Characters, not bytes: a single accented letter is one character typed.
size_t characterCount(const std::string& text)
{
    // Counts the bytes that start a UTF-8 character; continuation bytes have the form 10xxxxxx and
    // are skipped. "é" is C3 A9, so C3 counts, A9 does not, and the result is 1.
    size_t count = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace

void LMGraphicCategoryListVC::setupSuggestionStrip()
{
    // The catalogue stays dark in either appearance: its words are white, as its rows' titles are.
    controls::configureSuggestionStrip(*suggestionCollectionView, this, this, ui::DynamicColor(gfx::Color::white()));
    if (!suggestionCache().empty()) {
        suggestionCollectionView->reloadData();
        return;
    }
    // The answer may arrive after the screen is gone. The words are then still stored, so the next
    // catalogue finds them without a request of its own.
    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    services::LMAPIHelper::getStickerSuggestions([weak](std::optional<std::vector<std::string>> words) {
        if (auto self = weak.lock())
            self->onSuggestionsLoaded(std::move(words));
        else if (words)
            suggestionCache() = std::move(*words);
    });
}

// No value leaves the cache as it was. An empty list is stored but still counts as no words, so
// the next set-up asks again.
void LMGraphicCategoryListVC::onSuggestionsLoaded(std::optional<std::vector<std::string>> words)
{
    if (words)
        suggestionCache() = std::move(*words);
    suggestionCollectionView->reloadData();
}

size_t LMGraphicCategoryListVC::numberOfItems(ui::CollectionView& collection, size_t)
{
    return &collection == suggestionCollectionView.get() ? suggestionCache().size() : 0;
}

Ref<ui::CollectionViewCell> LMGraphicCategoryListVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    return controls::suggestionCell(collection, path, suggestionCache());
}

void LMGraphicCategoryListVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    // The strip reads the shared cache directly, so the index is checked against its present size
    // before use.
    if (&collection == suggestionCollectionView.get() && path.item < suggestionCache().size())
        searchTerm(suggestionCache()[path.item]);
}

bool LMGraphicCategoryListVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    viewSearchResult->setHidden(false);
    return true;
}

void LMGraphicCategoryListVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // One character is too little to search for. Clearing the query also shuts out answers under
    // way: a sent query ends in "*", so it never equals the empty string.
    if (characterCount(text) < 2) {
        m_tagTimer.stop();
        m_tagQuery.clear();
        tagList.clear();
        tblSearchResult->reloadData();
        return;
    }
    // "Cat" becomes "cat*". The query changes before the timer fires, so answers to the previous
    // text are dropped from this moment on.
    m_tagQuery = base::lowercased(text) + "*";
    m_tagTimer.start(kTagSearchDelay, base::Timer::Repeats::No, [this] { requestTags(); });
}

void LMGraphicCategoryListVC::requestTags()
{
    // The request keeps its own copy, because m_tagQuery may change before the answer is compared
    // with it.
    std::string query = m_tagQuery;
    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    services::LMAPIHelper::searchAssetTags(query, [weak, query](bool success, const base::Json& value) {
        auto self = weak.lock();
        // An answer to text the field no longer holds would show the tags of an older word.
        if (self && self->m_tagQuery == query)
            self->onTagListLoaded(success, value);
    });
}

void LMGraphicCategoryListVC::onTagListLoaded(bool success, const base::Json& value)
{
    // A failed request leaves the tags already listed in place.
    if (!success)
        return;
    tagList.clear();
    if (value.is_array()) {
        for (auto& tag : value) {
            // One entry that is not a string voids the whole answer: ["cat", 5] gives an empty
            // list, not just "cat".
            if (!tag.is_string()) {
                tagList.clear();
                break;
            }
            tagList.push_back(tag.get<std::string>());
        }
    }
    tblSearchResult->reloadData();
}

void LMGraphicCategoryListVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.endEditing(true);
    std::string text = bar.text();
    // Text that is too short starts no search and leaves the result view open for more typing.
    if (characterCount(text) < 2)
        return;
    searchTerm(text);
    closeSearchResult();
}

void LMGraphicCategoryListVC::searchBarCancelButtonClicked(ui::SearchBar&)
{
    closeSearchResult();
}

// Ends tag searching but keeps the text in the field. With the timer stopped and the query empty,
// neither a waiting request nor a late answer can refill the list.
void LMGraphicCategoryListVC::closeSearchResult()
{
    searchBar->setShowsCancelButton(false, true);
    searchBar->endEditing(true);
    viewSearchResult->setHidden(true);
    m_tagTimer.stop();
    m_tagQuery.clear();
    tagList.clear();
    tblSearchResult->reloadData();
}

void LMGraphicCategoryListVC::searchTerm(const std::string& term)
{
    shell::logContentSearch(term, "Sticker");
    searchBar->setText(term);
    // Each outcome has to take this HUD down again: onSearchLoaded does so while the screen lives,
    // the callback itself once it is gone.
    kit::ProgressHud::show();
    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    services::LMAPIHelper::searchAssets(term, [weak, term](const std::optional<shell::LMAssetList>& list, bool) {
        if (auto self = weak.lock())
            self->onSearchLoaded(list, term);
        else
            kit::ProgressHud::dismiss();
    });
}

void LMGraphicCategoryListVC::onSearchLoaded(const std::optional<shell::LMAssetList>& list, const std::string& term)
{
    kit::ProgressHud::dismiss();
    openGraphicList(list, term, std::nullopt);
}
