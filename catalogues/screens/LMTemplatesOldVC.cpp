/*
 * Runs a template browser with tag search and suggestions. start picks the first content from the
 * inputs; later searches and tapped suggestions go through query, whose answer reaches the grid
 * through showList. The grid's callbacks read templateList, and hasBlankTemplate shifts the items
 * by one to make room for a blank page in front. Two counters number the queries and the
 * suggestion requests, so that answers overtaken by newer ones are dropped. applyInputs has to
 * come before the view loads, because viewDidLoad ends by calling start.
 */
#include "catalogues/screens/LMTemplatesOldVC.h"

#include <algorithm>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "controls/SpinnerImageLoad.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "services/LMAPIHelper.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"

namespace {

constexpr const char* kBlankCell = "blankCell";
constexpr const char* kTemplateCell = "templateCell";
constexpr int kImageTag = 100;

// "templateCell": the thumbnail (tag 100) under a grey spinner; a reused cell calls off its older load.
class TemplateCell final : public ui::CollectionViewCell {
public:
    explicit TemplateCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
    {
        auto image = ui::ImageView::create(contentView().bounds());
        image->setTag(kImageTag);
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        contentView().addSubview(image);
        // Added after the image, so that it is drawn above it.
        spinner = ui::ActivityIndicator::create();
        spinner->setColor(ui::DynamicColor(gfx::Color::gray()));
        contentView().addSubview(spinner);
        contentView().setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
    }
    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        spinner->setCenter({ contentView().bounds().midX(), contentView().bounds().midY() });
    }
    // Cancels first, then clears the picture, so a reused cell shows neither the old image nor a
    // late one. The cast relies on the view with kImageTag being the image view made in the
    // constructor.
    void load(const std::string& url)
    {
        if (token)
            token->cancel();
        auto* image = static_cast<ui::ImageView*>(contentView().viewWithTag(kImageTag));
        image->setImage(nullptr);
        token = controls::loadIntoView(*image, *spinner, url);
    }
    Ref<ui::ActivityIndicator> spinner;
    Ref<kit::ImageLoadToken> token;
};

// "blankCell": an empty white page with a plus.
class BlankCell final : public ui::CollectionViewCell {
public:
    explicit BlankCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
    {
        contentView().setBackgroundColor(gfx::Color::white());
        auto plus = ui::Label::create(contentView().bounds());
        plus->setText("+");
        plus->setFont(text::Font::systemFont(40));
        plus->setTextColor(ui::DynamicColor(gfx::Color::gray()));
        plus->setTextAlignment(text::TextAlignment::Center);
        plus->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        contentView().addSubview(plus);
    }
};

// A missing member or one that isn't a number counts as 0, which showList takes as an unknown side
// of the blank page.
double numberOr(const base::Json& object, std::string_view key)
{
    auto* value = base::member(object, key);
    return value && value->is_number() ? value->get<double>() : 0;
}

} // namespace

void LMTemplatesOldVC::registerScene()
{
    catalogue_screens::registerScene<LMTemplatesOldVC>();
}

// viewDidLoad made this screen the delegate of the grid, the table and the search bar, so the
// links are cut before it goes. The search bar is null if the view was never loaded.
LMTemplatesOldVC::~LMTemplatesOldVC()
{
    catalogue_screens::detachList(m_grid);
    catalogue_screens::detachList(tblSearchResult);
    if (mSearchBar)
        mSearchBar->setDelegate(nullptr);
}

void LMTemplatesOldVC::applyInputs(const Inputs& inputs)
{
    designItemInfo = inputs.designItemInfo;
    templateCategoryTag = inputs.templateCategoryTag;
    templateCategoryDetails = inputs.templateCategoryDetails;
    templateSearchWord = inputs.templateSearchWord;
}

// Builds the view tree in code. Later subviews lie above earlier ones: the grid, then the "No
// templates found" label, then the suggestion panel, which therefore covers both while it is open.
// The label and the title are kept through weak links here, and the tree owns them.
void LMTemplatesOldVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    double width = root->bounds().width();
    double height = root->bounds().height();
    onlinemedia::addBackButton(*root, false, [this] { clickOnBack(); });
    auto title = onlinemedia::makeTitleLabel("", false, width);
    title->setAccessibilityIdentifier("lblTag");
    root->addSubview(title);
    lblTag = title;
    auto add = ui::Button::create(ui::ButtonType::System, { width - 80, 8, 72, 36 });
    add->setTitle(std::string("New"));
    add->setAccessibilityIdentifier("btnNewTemplate");
    add->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin);
    add->addAction([this](ui::Control&) { onNewTemplate(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(add);
    mSearchBar = ui::SearchBar::create({ 0, onlinemedia::kHeaderHeight, width, ui::SearchBar::kHeight });
    mSearchBar->setAccessibilityIdentifier("mSearchBar");
    mSearchBar->setPlaceholder("Search templates");
    mSearchBar->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    root->addSubview(mSearchBar);
    // The grid, the empty label and the suggestion panel share this area below the header and the
    // search bar.
    double top = onlinemedia::kHeaderHeight + ui::SearchBar::kHeight;
    gfx::Rect content { 0, top, width, height - top };
    m_grid = onlinemedia::makeWaterfallGrid(content, "mCollectionView", 10, 10, 0);
    m_grid->registerClass<BlankCell>(kBlankCell);
    m_grid->registerClass<TemplateCell>(kTemplateCell);
    root->addSubview(m_grid);
    mCollectionView = m_grid;
    auto empty = ui::Label::create(content);
    empty->setText("No templates found");
    empty->setTextAlignment(text::TextAlignment::Center);
    empty->setTextColor(ui::DynamicColor(gfx::Color::gray()));
    empty->setAccessibilityIdentifier("viewNoResults");
    empty->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(empty);
    viewNoResults = empty;
    viewSearchResult = ui::View::create(content);
    viewSearchResult->setAccessibilityIdentifier("viewSearchResult");
    viewSearchResult->setBackgroundColor(gfx::Color::white());
    viewSearchResult->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    tblSearchResult = catalogue_screens::makeTagSuggestionTable(viewSearchResult->bounds());
    tblSearchResult->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    viewSearchResult->addSubview(tblSearchResult);
    root->addSubview(viewSearchResult);
    setView(root);
}

// Connects everything before start, because start can fill the grid at once from
// templateCategoryDetails without waiting for an answer. The empty label is hidden until a list
// turns out to be empty.
void LMTemplatesOldVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    catalogue_screens::connectTagSuggestions(*viewSearchResult, *tblSearchResult, this, this);
    catalogue_screens::setUpSearchBar(*mSearchBar, this);
    mSearchBar->traits().autocapitalization = ui::TextAutocapitalization::None;
    if (auto empty = viewNoResults.lock())
        empty->setHidden(true);
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
    // The cast needs the grid's layout to be a WaterfallLayout, as set up by makeWaterfallGrid;
    // another layout here would make it undefined behaviour.
    static_cast<kit::WaterfallLayout&>(m_grid->collectionViewLayout()).setDelegate(this);
    start();
}

void LMTemplatesOldVC::clickOnBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

// Sets the title and, if asked, the search bar. A search typed by the user passes false, since the
// bar already holds the text.
void LMTemplatesOldVC::showTag(const std::string& text, bool inSearchBar)
{
    if (auto label = lblTag.lock())
        label->setText(text);
    if (inSearchBar)
        mSearchBar->setText(text);
}

// Takes the first input that is usable, in this order: a design item with a non-empty name, a
// category with templates, a search word, and otherwise the tag "featured". An input that is
// present but empty falls through to the next one.
void LMTemplatesOldVC::start()
{
    const base::Json* item = designItemInfo ? base::member(*designItemInfo, "item") : nullptr;
    auto* name = item && item->is_object() ? base::member(*item, "Name") : nullptr;
    if (name && name->is_string() && !name->get<std::string>().empty()) {
        isDesignBlank = true;
        // This size serves the blank page when the query finds nothing; a list with templates
        // replaces it with the size of its first thumbnail.
        blankTemplateSize = { numberOr(*item, "Width"), numberOr(*item, "Height") };
        showTag(name->get<std::string>(), true);
        kit::ProgressHud::show();
        sendTagQuery(name->get<std::string>(), true);
        return;
    }
    if (templateCategoryDetails && !templateCategoryDetails->templates.empty()) {
        // The list came with the category, so no query is sent and no progress display is needed.
        // The tag goes into the search bar alone; the title label is left as it is.
        mSearchBar->setText(templateCategoryTag.value_or(""));
        showList(*templateCategoryDetails, true);
        return;
    }
    if (templateSearchWord && !templateSearchWord->empty()) {
        showTag(*templateSearchWord, true);
        kit::ProgressHud::show();
        runTemplateSearch(base::lowercased(*templateSearchWord));
        return;
    }
    showTag("featured", true);
    kit::ProgressHud::show();
    sendTagQuery("featured", false);
}

// Leaves isDesignBlank as it is, so a caller that turns away from the design item has to clear it
// itself, as tableViewDidSelectRow does.
void LMTemplatesOldVC::sendTagQuery(const std::string& tag, bool withBlank)
{
    query(tag, withBlank, false);
}

// A free search asks for no blank page and ends the design item's claim to one, but not before its
// answer arrives.
void LMTemplatesOldVC::runTemplateSearch(const std::string& text)
{
    query(text, false, true);
}

void LMTemplatesOldVC::query(const std::string& tag, bool withBlank, bool clearDesignBlank)
{
    // Only the latest query's answer is shown: an older one that arrives late would replace newer results.
    std::uint64_t sequence = ++m_querySequence;
    auto weak = base::weakSelf(this);
    services::LMAPIHelper::queryProjectTag(
        tag, [weak, sequence, withBlank, clearDesignBlank](const std::optional<shell::LMTemplateList>& list) {
            // Comes before the checks, so the progress display goes away even if the screen is
            // gone or no list came back.
            kit::ProgressHud::dismiss();
            auto screen = weak.lock();
            // An answer without a list leaves the grid with what it showed before.
            if (!screen || sequence != screen->m_querySequence || !list)
                return;
            // Has to happen before showList, which reads the flag: with it still set, an empty
            // result would offer the design's blank page instead of the "No templates found"
            // label.
            if (clearDesignBlank)
                screen->isDesignBlank = false;
            screen->showList(*list, withBlank);
        });
}

// Replaces the grid's content and decides between three outcomes. A list with templates hides the
// empty label and, with withBlank, puts a blank page in front. An empty list shows the design's
// blank page while isDesignBlank is set, and otherwise the label.
void LMTemplatesOldVC::showList(const shell::LMTemplateList& list, bool withBlank)
{
    templateList = list;
    hasBlankTemplate = false;
    auto empty = viewNoResults.lock();
    if (!list.templates.empty()) {
        if (empty)
            empty->setHidden(true);
        if (withBlank) {
            auto& first = list.templates.front();
            // The blank page takes the first template's shape: a 300 x 400 thumbnail gives a 300 x
            // 400 page. With both sides 0 there is no blank page.
            blankTemplateSize = { first.thumbnailWidth, first.thumbnailHeight };
            hasBlankTemplate = blankTemplateSize.width != 0 || blankTemplateSize.height != 0;
        }
    } else if (isDesignBlank) {
        hasBlankTemplate = blankTemplateSize.width != 0 || blankTemplateSize.height != 0;
        if (empty)
            empty->setHidden(true);
    } else if (empty) {
        empty->setHidden(false);
    }
    m_grid->reloadData();
}

size_t LMTemplatesOldVC::numberOfItems(ui::CollectionView&, size_t)
{
    // Before the first list arrives there is one item; cellForItem hides its content and its size
    // is 1 x 1.
    if (!templateList)
        return 1;
    return templateList->templates.size() + (hasBlankTemplate ? 1 : 0);
}

Ref<ui::CollectionViewCell> LMTemplatesOldVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    if (hasBlankTemplate && path.item == 0) {
        auto cell = grid.dequeueReusableCell(kBlankCell, path);
        cell->setAccessibilityIdentifier("blankCell");
        return cell;
    }
    auto cell = grid.dequeueReusableCell(kTemplateCell, path);
    // With a blank page in front, item 3 shows template 2. Item 0 has already returned above in
    // that case, so the unsigned subtraction can't wrap round.
    size_t index = path.item - (hasBlankTemplate ? 1 : 0);
    bool shown = templateList && index < templateList->templates.size();
    // Set for every template cell, since a reused one may have been hidden before.
    cell->contentView().setHidden(!shown);
    cell->setAccessibilityIdentifier(shown ? "templateCell" + std::to_string(index) : std::string());
    if (auto* item = dynamic_cast<TemplateCell*>(cell.get()); item && shown)
        item->load(templateList->templates[index].thumbnail);
    return cell;
}

// Gives the thumbnail's own size, without fitting it to a column. An item outside the list or one
// with an unknown side becomes a 1 x 1 square. The index shift is the same as in cellForItem and
// must stay so, or templates would take each other's shapes.
gfx::Size LMTemplatesOldVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    if (hasBlankTemplate && path.item == 0)
        return blankTemplateSize;
    size_t index = path.item - (hasBlankTemplate ? 1 : 0);
    if (!templateList || index >= templateList->templates.size())
        return { 1, 1 };
    auto& item = templateList->templates[index];
    if (item.thumbnailWidth == 0 || item.thumbnailHeight == 0)
        return { 1, 1 };
    return { item.thumbnailWidth, item.thumbnailHeight };
}

size_t LMTemplatesOldVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return shell::AppData::shared().iphoneFlag ? 2 : 3;
}

// Item 0 leads to the editor when there is a blank page; other items map to templates as in
// cellForItem, and an item with no template behind it is ignored.
void LMTemplatesOldVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (hasBlankTemplate && path.item == 0) {
        selectBlankTemplate();
        return;
    }
    size_t index = path.item - (hasBlankTemplate ? 1 : 0);
    if (!templateList || index >= templateList->templates.size())
        return;
    shell::AppData::shared().openTemplate(
        templateList->templates[index], nullptr, std::nullopt, shell::LM_MODE::_DESIGN, navigationController());
}

// Opens the editor on an empty canvas of blankTemplateSize. The design item given to the screen
// goes along while isDesignBlank holds; after another tag or search has cleared it, a custom
// canvas size is described instead.
void LMTemplatesOldVC::selectBlankTemplate()
{
    shell::LMEditorInputs inputs;
    inputs.editMode = shell::LM_MODE::_DESIGN;
    inputs.canvasSize = blankTemplateSize;
    inputs.designItem = isDesignBlank && designItemInfo
        ? *designItemInfo
        : shell::AppData::customCanvasSize(false, blankTemplateSize.width, blankTemplateSize.height);
    auto storyboard = ui::Storyboard::named("PhotoEdit");
    auto screen = storyboard ? storyboard->instantiateViewController("LMEditMainVC") : nullptr;
    // One check covers several failures: a missing storyboard or scene leaves screen null, and the
    // cast of null or of a screen that takes no editor inputs is null too.
    auto* receiver = dynamic_cast<shell::LMEditorInputReceiver*>(screen.get());
    auto* navigation = navigationController();
    if (!receiver || !navigation) {
        base::log("LMTemplatesOldVC: the editing screen is not available; nothing was opened");
        return;
    }
    // The inputs go in before the push, so the editor has them by the time it comes on screen.
    receiver->applyEditorInputs(inputs);
    navigation->pushViewController(screen, true);
}

void LMTemplatesOldVC::scrollViewDidScroll(ui::ScrollView& scroll)
{
    // The suggestion table reports to this screen as well; scrolling it must not end the typing it
    // helps with.
    if (&scroll == m_grid.get())
        mSearchBar->endEditing(true);
}

size_t LMTemplatesOldVC::numberOfRows(ui::TableView&, size_t)
{
    return tagList.size();
}

Ref<ui::TableViewCell> LMTemplatesOldVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    return catalogue_screens::tagSuggestionRow(table, path, tagList);
}

void LMTemplatesOldVC::tableViewDidSelectRow(ui::TableView&, ui::IndexPath path)
{
    // Guards against a row tapped after the list has been cleared or shortened.
    if (path.row() >= tagList.size())
        return;
    auto tag = tagList[path.row()];
    // Cleared here because sendTagQuery doesn't do it; the chosen tag has nothing to do with the
    // design item any more. The tag is a copy, so it outlasts closeSuggestions, which empties
    // tagList.
    isDesignBlank = false;
    showTag(tag, true);
    kit::ProgressHud::show();
    sendTagQuery(tag, true);
    closeSuggestions();
}

// Opens the suggestion panel over the grid as soon as the bar is tapped; it stays open until
// closeSuggestions hides it.
bool LMTemplatesOldVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    viewSearchResult->setHidden(false);
    return true;
}

void LMTemplatesOldVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Suggestions wait for a pause in typing; each request has a number so a late answer to older text is
    // dropped.
    std::uint64_t sequence = ++m_suggestionSequence;
    // Counted in grapheme clusters, so a letter with a combining accent or an emoji is one
    // character. The number has already been raised at this point, so shortening the text also
    // drops a request that is waiting or on its way.
    if (base::graphemeClusterCount(text) < kShortestSearch) {
        tagList.clear();
        tblSearchResult->reloadData();
        return;
    }
    auto weak = base::weakSelf(this);
    // Each change starts its own delay, and the one whose number is still current sends a request:
    // three letters typed faster than kSuggestionDelay lead to a single request, for the last
    // text.
    base::DispatchQueue::main().asyncAfter(kSuggestionDelay, [weak, sequence, text] {
        auto screen = weak.lock();
        if (screen && screen->m_suggestionSequence == sequence)
            screen->sendSuggestionRequest(sequence, base::lowercased(text));
    });
}

// Asks for the tags that go with the text, passing on the number its caller took instead of taking
// a new one. The text arrives in lower case, which is why the bar's text is lowered before it is
// compared.
void LMTemplatesOldVC::sendSuggestionRequest(std::uint64_t sequence, const std::string& text)
{
    auto weak = base::weakSelf(this);
    services::LMAPIHelper::queryProjectTagOnly(text, [weak, sequence, text](bool success, const base::Json& tags) {
        auto screen = weak.lock();
        // A failed, outdated or malformed answer leaves the current suggestions standing.
        // Comparing the bar's text as well as the number catches a text that differs from the one
        // asked about.
        if (!screen || !success || sequence != screen->m_suggestionSequence
            || base::lowercased(screen->mSearchBar->text()) != text || !tags.is_array())
            return;
        screen->tagList.clear();
        // Entries that aren't strings are skipped, so the table may have fewer rows than the
        // answer has entries.
        for (auto& tag : tags) {
            if (tag.is_string())
                screen->tagList.push_back(tag.get<std::string>());
        }
        screen->tblSearchResult->reloadData();
    });
}

// A text below kShortestSearch is ignored and the panel stays open for more typing. The title
// keeps the text as typed, while the search itself uses lower case.
void LMTemplatesOldVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    auto text = bar.text();
    if (base::graphemeClusterCount(text) < kShortestSearch)
        return;
    kit::ProgressHud::show();
    showTag(text, false);
    runTemplateSearch(base::lowercased(text));
    closeSuggestions();
}

// Leaves the grid, the title and a running template query alone; it is the suggestions that are
// given up.
void LMTemplatesOldVC::searchBarCancelButtonClicked(ui::SearchBar&)
{
    closeSuggestions();
}

// Common end of a search, a tapped suggestion and a cancel. The table is reloaded after tagList is
// emptied, so the panel has no old rows when it opens again.
void LMTemplatesOldVC::closeSuggestions()
{
    mSearchBar->setShowsCancelButton(false, true);
    mSearchBar->endEditing(true);
    viewSearchResult->setHidden(true);
    tagList.clear();
    // A suggestion still on its way belongs to nothing shown.
    ++m_suggestionSequence;
    tblSearchResult->reloadData();
}

// Asks for a template id or an address and logs what was entered. The handler reaches the text
// field through weak links to the screen and to the field, so it does nothing if either is gone.
void LMTemplatesOldVC::onNewTemplate()
{
    auto alert = ui::AlertController::create(
        std::string("Open New Template"), std::string("Please enter Template ID or project full URL:"));
    alert->addTextField([](ui::TextField& field) { field.setPlaceholder("template ID or URL"); });
    if (!alert->textFields().empty())
        txfProjectURL = alert->textFields().front();
    auto weak = base::weakSelf(this);
    alert->addAction(ui::AlertAction::create("Ok", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        auto screen = weak.lock();
        auto field = screen ? screen->txfProjectURL.lock() : nullptr;
        if (!field)
            return;
        // The browser only tells a template id from a project address; it opens neither.
        auto entered = field->text();
        // Text with "://" or a hyphen counts as an address: "12345" is taken as an id,
        // "my-project" as an address.
        bool isAddress = entered.find("://") != std::string::npos || entered.find('-') != std::string::npos;
        base::log("LMTemplatesOldVC: ", isAddress ? "project address" : "template id", " \"", entered,
            "\" is not opened from this browser");
    }));
    alert->addAction(ui::AlertAction::create("Cancel", ui::AlertActionStyle::Cancel, {}));
    present(alert, true);
}
