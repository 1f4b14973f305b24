/*
 * Runs tag search on the home, from the first tap in the bar to the screen that opens. Typing
 * waits out a short delay, then sendSuggestionRequest asks for tags, and the answer fills tagList
 * and its table. A tapped tag, the search button and a deep link on the bare home end in
 * openTemplatesSearch, which opens the template list or, in graphic mode, the graphic list. Two
 * counters guard the asynchronous steps: m_suggestionSequence marks the newest state of the
 * search, m_pendingSuggestion the request still in its delay.
 */
#include "shell/LMTemplatesSearchInput.h"
#include "shell/screens/LMHomeBaseVC.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMGraphicListInputs.h"
#include "shell/screens/HomeSupport.h"

namespace shell::screens {

void LMHomeBaseVC::setupSearchBar()
{
    if (viewSearchResult) {
        viewSearchResult->setHidden(true);
        tblSearchResult->setDataSource(this);
        tblSearchResult->setDelegate(this);
        tblSearchResult->setTableFooterView(ui::View::create(gfx::Rect {}));
    }
    if (!mSearchBar)
        return;
    mSearchBar->setDelegate(this);
    mSearchBar->setBackgroundImage(std::optional<Ref<gfx::Image>>(Ref<gfx::Image>()));
    mSearchBar->searchTextField().setFont(text::Font::systemFont(17));
    mSearchBar->setPlaceholder("Try \"" + searchHint(appTarget) + "\"");
}

std::string LMHomeBaseVC::searchHint(shell::LM_APP_TARGET target)
{
    auto raw = rawValue(target);
    if (raw == "zovoz" || raw == "meme")
        return "meme classic";
    if (raw == "icon")
        return "dark icon";
    if (raw == "story")
        return "Instagram story";
    if (raw == "cover")
        return "facebook cover";
    if (raw == "sticker")
        return "emoji";
    if (raw == "emoji")
        return "classic emoji";
    return "Instagram post";
}

// An answer without a value empties the list. sendSuggestionRequest never passes one on, so after
// a failed request the earlier suggestions stay.
void LMHomeBaseVC::didLoadTagSuggestions(const std::optional<std::vector<std::string>>& answer)
{
    tagList.clear();
    if (answer)
        tagList = *answer;
    if (tblSearchResult)
        tblSearchResult->reloadData();
}

void LMHomeBaseVC::openTemplatesSearch(const std::string& text)
{
    logContentSearch(text, "Start");
    if (isGraphicListMode) {
        if (mSearchBar)
            mSearchBar->setText(text);
        setSearchResultsHidden(true);
        openGraphicList(text);
        return;
    }
    // The inputs go in before the push, so they are set when the screen appears. Without a
    // registered scene the search ends in a log line, and the suggestions still close.
    auto screen = homesupport::registeredScene("Template", "LMTemplatesVC");
    if (!screen) {
        base::log("LMHome: the template list is not available; nothing was opened for \"", text, "\"");
    } else {
        LMTemplatesSearchInput::apply(*screen, isMemeMode, text);
        homesupport::push(*this, screen);
    }
    setSearchResultsHidden(true);
}

void LMHomeBaseVC::openGraphicList(const std::string& text)
{
    // The own catalogue is searched first; whatever it answers, the graphic list opens with what it found.
    kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    // The home may be gone when the answer comes, hence the weak reference. The progress display
    // is dismissed before the checks so that no early return leaves it up. An online answer
    // without a list still opens the screen; an offline one opens nothing.
    services::LMAPIHelper::searchAssets(text, [weakSelf, text](const std::optional<LMAssetList>& list, bool offline) {
        kit::ProgressHud::dismiss();
        auto home = weakSelf.lock();
        if (!home || offline)
            return;
        auto screen = homesupport::registeredScene("PhotoEdit", "LMGraphicListVC");
        auto* receiver = dynamic_cast<LMGraphicListInputReceiver*>(screen.get());
        if (!receiver) {
            base::log("LMHome: the graphic list is not available; nothing was opened");
            return;
        }
        LMGraphicListInputs inputs;
        inputs.graphicList = list;
        inputs.searchTag = text;
        inputs.isFromStartPage = true;
        receiver->applyGraphicListInputs(inputs);
        homesupport::push(*home, screen);
    });
}

// Showing only reveals the view. Hiding ends the whole search: keyboard, cancel button, tags and
// outstanding requests.
void LMHomeBaseVC::setSearchResultsHidden(bool hidden)
{
    if (!hidden) {
        if (viewSearchResult)
            viewSearchResult->setHidden(false);
        return;
    }
    if (mSearchBar) {
        mSearchBar->setShowsCancelButton(false, true);
        mSearchBar->endEditing(true);
    }
    if (viewSearchResult)
        viewSearchResult->setHidden(true);
    tagList.clear();
    // A pending request's answer no longer belongs to anything shown.
    m_pendingSuggestion = 0;
    // The zero above stops a request still in its delay; the raised sequence drops an answer
    // already on its way. If request 5 is waiting, its timer finds 0 and sends nothing; if it was
    // sent, its answer finds 6 and is ignored.
    ++m_suggestionSequence;
    if (tblSearchResult)
        tblSearchResult->reloadData();
}

// The navigation depth decides. With the home alone (1) a normal search opens; with one screen
// above it (2) that screen is asked to search, and the bar takes the word only if it agrees. At
// other depths nothing opens.
void LMHomeBaseVC::applyDeepLinkSearch()
{
    auto& appData = AppData::shared();
    if (!appData.deepLinkSearchWord || appData.deepLinkSearchWord->empty())
        return;
    std::string word = *appData.deepLinkSearchWord;
    if (auto* navigation = navigationController()) {
        auto count = navigation->viewControllers().size();
        if (count == 1) {
            if (mSearchBar)
                mSearchBar->setText(word);
            openTemplatesSearch(word);
        } else if (count == 2) {
            auto* top = navigation->topViewController();
            if (top && LMTemplatesSearchInput::search(*top, word) && mSearchBar)
                mSearchBar->setText(word);
        }
    }
    // The word is used up even when no branch acted on it, so a later call does not replay it.
    appData.deepLinkSearchWord.reset();
}

void LMHomeBaseVC::scheduleDeepLinkSearch()
{
    auto weakSelf = base::weakSelf(this);
    base::DispatchQueue::main().async([weakSelf] {
        if (auto home = weakSelf.lock())
            home->applyDeepLinkSearch();
    });
}

void LMHomeBaseVC::tableViewDidSelectRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get() && path.row() < tagList.size())
        openTemplatesSearch(tagList[path.row()]);
}

void LMHomeBaseVC::scrollViewDidScroll(ui::ScrollView&)
{
    if (mSearchBar)
        mSearchBar->endEditing(true);
}

bool LMHomeBaseVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    setSearchResultsHidden(false);
    return true;
}

// Typing "cat" quickly gives sequences 1, 2 and 3: "c" is too short, the timer of "ca" finds 3
// pending instead of 2 and stops, and only "cat" is sent.
void LMHomeBaseVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Requests wait for a pause in typing; each has a number so that a late answer to an older one is
    // dropped.
    std::uint64_t sequence = ++m_suggestionSequence;
    // The sequence is already raised here, so deleting back to one character also drops an answer
    // that would refill the cleared list.
    if (base::graphemeClusterCount(text) < kShortestSearch) {
        m_pendingSuggestion = 0;
        tagList.clear();
        if (tblSearchResult)
            tblSearchResult->reloadData();
        return;
    }
    m_pendingSuggestion = sequence;
    auto weakSelf = base::weakSelf(this);
    base::DispatchQueue::main().asyncAfter(kSuggestionDelay, [weakSelf, sequence, text] {
        auto home = weakSelf.lock();
        if (home && home->m_pendingSuggestion == sequence)
            home->sendSuggestionRequest(sequence, base::lowercased(text));
    });
}

void LMHomeBaseVC::sendSuggestionRequest(std::uint64_t sequence, const std::string& text)
{
    m_pendingSuggestion = 0;
    // Counted before the connection check, so requests that stop there while offline are included.
    ++m_sentSuggestions;
    // Offline, suggestions fail silently: only the search button tells the user.
    if (!services::WebServiceEnvironment::current().reachesService(services::config::kApiBaseUrl))
        return;
    auto weakSelf = base::weakSelf(this);
    auto deliver = [weakSelf, sequence](std::optional<std::vector<std::string>> tags) {
        auto home = weakSelf.lock();
        // Compared with the newest sequence, since the pending one is already 0. Typing on or
        // closing the search raises it and so drops this answer.
        if (!home || sequence != home->m_suggestionSequence || !tags)
            return;
        home->didLoadTagSuggestions(tags);
    };
    // One item that is not a string rejects the whole answer. An empty array is valid and clears
    // the rows, while a rejected answer leaves them.
    auto strings = [](const base::Json& value) -> std::optional<std::vector<std::string>> {
        if (!value.is_array())
            return std::nullopt;
        std::vector<std::string> list;
        for (auto& item : value) {
            if (!item.is_string())
                return std::nullopt;
            list.push_back(item.get<std::string>());
        }
        return list;
    };
    // Suggestions fail silently: offline, only the search itself tells the user.
    if (isGraphicListMode) {
        // Asset tags are asked for with an asterisk added: "ca" goes out as "ca*".
        services::LMAPIHelper::searchAssetTags(text + "*", [deliver, strings](bool success, const base::Json& value) {
            deliver(success ? strings(value) : std::nullopt);
        });
    } else {
        // The answer is the "tags" list of the service's answer.
        services::LMAPIHelper::queryProjectTagOnly(text, [deliver, strings](bool success, const base::Json& value) {
            deliver(success ? strings(value) : std::nullopt);
        });
    }
}

// The text is searched as typed, not lowercased as for suggestions. A text that is too short is
// ignored without notice, and both early returns leave the suggestions open.
void LMHomeBaseVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    if (base::graphemeClusterCount(bar.text()) < kShortestSearch)
        return;
    auto& environment = services::WebServiceEnvironment::current();
    if (!environment.reachesService(services::config::kApiBaseUrl)) {
        environment.presentOfflineAlert();
        return;
    }
    openTemplatesSearch(bar.text());
}

void LMHomeBaseVC::searchBarCancelButtonClicked(ui::SearchBar&)
{
    setSearchResultsHidden(true);
}

} // namespace shell::screens
