/*
 * Builds the titled rows of the home and chooser lists from factories kept in process-wide tables,
 * one kind of row to a key. Owners register a factory first; a list then registers the known rows
 * on its table, or asks one of the make functions for a finished row and gets null when nobody
 * registered it. The base cell runs the shared setup steps and lets subclasses override them, and
 * the loading row is the one subclass registered from the start. The tables have no lock.
 */
#include "controls/LMListRows.h"

#include <map>

#include "controls/LMImageItemCell.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "shell/NamedColors.h"

namespace controls {

namespace {

    // A function-local static is built on first use, so an owner may register from its own static
    // initialiser whatever the order in which source files are initialised. The loading row is in
    // the map before the first caller sees it.
    std::map<LM_LIST_CELL_TYPE, LMHomeRowRegistry::RowFactory>& rows()
    {
        static std::map<LM_LIST_CELL_TYPE, LMHomeRowRegistry::RowFactory> s_rows = [] {
            std::map<LM_LIST_CELL_TYPE, LMHomeRowRegistry::RowFactory> initial;
            initial[LM_LIST_CELL_TYPE::_loading] = [] { return base::makeRef<LMHomeLoadingCell>(); };
            return initial;
        }();
        return s_rows;
    }

    // Keeps a row's height beside its factory, so that a table can ask for the height without
    // making a row.
    struct HostedRow {
        LMHomeRowRegistry::HostedRowFactory make;
        double height { 0 };
    };

    std::map<LM_LIST_CELL_TYPE, HostedRow>& hostedRows()
    {
        static std::map<LM_LIST_CELL_TYPE, HostedRow> s_rows;
        return s_rows;
    }

    LMHomeRowRegistry::BackgroundCategoryRow& backgroundCategoryRow()
    {
        static LMHomeRowRegistry::BackgroundCategoryRow s_factory;
        return s_factory;
    }

    // Unlike the maps above, this hook ties the factory to the registration object handed back on
    // install, and reset leaves it alone.
    LMHomeRowRegistry::CategoryRowFactory& templateCategoryRow()
    {
        static LMHomeRowRegistry::CategoryRowFactory s_factory;
        return s_factory;
    }

    LMHomeRowRegistry::CategoryRowFactory& graphicCategoryRow()
    {
        static LMHomeRowRegistry::CategoryRowFactory s_factory;
        return s_factory;
    }

    // Falls back to plain white when the named colour is not defined, so callers get a colour
    // either way.
    ui::DynamicColor appWhite()
    {
        return shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::white()));
    }

} // namespace

// The strings are distinct, since two kinds with one identifier would draw from the same pool of
// cells. They don't follow from the enumerator's name: _canvas gives "lmDesignListCell". The
// switch has no default, which lets a compiler warn about a new kind; the last return covers
// values outside the enumeration.
std::optional<std::string> reuseIdentifier(LM_LIST_CELL_TYPE kind)
{
    switch (kind) {
    case LM_LIST_CELL_TYPE::_none:
        return std::nullopt;
    case LM_LIST_CELL_TYPE::_loading:
        return "homeLoadingCell";
    case LM_LIST_CELL_TYPE::_collage:
        return "lmCollageListCell";
    case LM_LIST_CELL_TYPE::_cutout:
        return "lmCutoutListCell";
    case LM_LIST_CELL_TYPE::_canvas:
        return "lmDesignListCell";
    case LM_LIST_CELL_TYPE::_tenor_gif:
        return "lmTenorGifListCell";
    case LM_LIST_CELL_TYPE::_giphy_gif:
        return "lmGiphyGifListCell";
    case LM_LIST_CELL_TYPE::_featured_gif:
        return "lmFeaturedGifListCell";
    case LM_LIST_CELL_TYPE::_meme_image:
        return "lmMemeListCell";
    case LM_LIST_CELL_TYPE::_stock_image:
        return "lmStockImagesCell";
    case LM_LIST_CELL_TYPE::_recent_image:
        return "lmRecentImagesCell";
    case LM_LIST_CELL_TYPE::_recent_sticker:
        return "lmRecentStickersCell";
    case LM_LIST_CELL_TYPE::_recent_project:
        return "lmRecentProjectsCell";
    }
    return std::nullopt;
}

Ref<ui::Label> makeRowTitle(const std::string& text)
{
    auto title = ui::Label::create();
    title->setText(text);
    title->setFont(text::Font::boldSystemFont(17));
    title->setAccessibilityIdentifier("lblTitle");
    return title;
}

LMBaseListCell::LMBaseListCell() = default;

// Calls the virtual steps, so it has to run once the subclass is constructed far enough for its
// overrides. loadItems comes before the strip is tested, which lets a subclass create
// itemCollectionView there.
void LMBaseListCell::awakeFromNib()
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    loadItems();
    if (itemCollectionView)
        itemCollectionView->registerClass<controls::LMImageItemCell>("lmImageItemCell");
    updateTitleColor();
    updateMode();
}

void LMBaseListCell::updateTitleColor()
{
    // Rows without a title, such as the loading row, leave lblTitle null.
    if (!lblTitle)
        return;
    lblTitle->setTextColor(isGraphicMode ? ui::DynamicColor(gfx::Color::white()) : appWhite());
}

LMHomeLoadingCell::LMHomeLoadingCell()
    : loadingView(ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium))
    , lblLoading(ui::Label::create())
{
    lblLoading->setFont(text::Font::systemFont(15));
    lblLoading->setAccessibilityIdentifier("lblLoading");
    contentView().addSubview(loadingView);
    contentView().addSubview(lblLoading);
    // Called here and not in the base constructor, where the virtual calls would reach only the
    // base versions. The mode flags still have their defaults, so the first text is "Loading...".
    awakeFromNib();
}

// Reads the flags only when it runs: an owner that sets isGraphicMode or isFromStartPage on a
// dequeued row has to call this again to change the text and colours.
void LMHomeLoadingCell::updateTitleColor()
{
    LMBaseListCell::updateTitleColor();
    if (isGraphicMode) {
        loadingView->setColor(ui::DynamicColor(gfx::Color::white()));
        lblLoading->setTextColor(ui::DynamicColor(gfx::Color::white()));
        lblLoading->setText("Loading graphics");
    } else {
        loadingView->setColor(appWhite());
        lblLoading->setTextColor(appWhite());
        lblLoading->setText(isFromStartPage ? "Loading templates" : "Loading...");
    }
    // Ending with a start leaves the indicator spinning whatever its state was before.
    loadingView->stopAnimating();
    loadingView->setStyle(ui::ActivityIndicatorStyle::Medium);
    loadingView->startAnimating();
}

void LMHomeLoadingCell::layoutSubviews()
{
    LMBaseListCell::layoutSubviews();
    gfx::Rect bounds = contentView().bounds();
    // Centres indicator, gap and label as one block of 20 + 8 + 160 = 188 points. In a row 388
    // wide x is 100, so the indicator spans 100 to 120 and the label 128 to 288. In a row narrower
    // than 188, x is negative and the block overhangs both sides equally.
    double labelWidth = 160;
    double total = 20 + 8 + labelWidth;
    double x = (bounds.width() - total) / 2;
    loadingView->setFrame({ x, (bounds.height() - 20) / 2, 20, 20 });
    lblLoading->setFrame({ x + 28, (bounds.height() - 24) / 2, labelWidth, 24 });
}

void LMHomeRowRegistry::registerRow(LM_LIST_CELL_TYPE kind, RowFactory factory)
{
    // An empty factory is refused because hasRow would then report a row whose creation throws. A
    // second registration of a kind replaces the first.
    if (kind == LM_LIST_CELL_TYPE::_none || !factory)
        return;
    rows()[kind] = std::move(factory);
}

bool LMHomeRowRegistry::hasRow(LM_LIST_CELL_TYPE kind)
{
    return rows().count(kind) > 0;
}

void LMHomeRowRegistry::registerRows(ui::TableView& table)
{
    for (auto& [kind, factory] : rows()) {
        auto identifier = reuseIdentifier(kind);
        if (!identifier)
            continue;
        // The factory is captured by copy, so a table keeps the one it was given even if the kind
        // is registered again or reset later.
        table.registerCell(*identifier, [factory] { return std::static_pointer_cast<ui::TableViewCell>(factory()); });
    }
}

void LMHomeRowRegistry::reset()
{
    auto& all = rows();
    // erase returns the iterator after the removed entry; advancing an erased one would be
    // undefined.
    for (auto it = all.begin(); it != all.end();)
        it = it->first == LM_LIST_CELL_TYPE::_loading ? std::next(it) : all.erase(it);
    hostedRows().clear();
    backgroundCategoryRow() = nullptr;
}

LMHomeRowRegistry::CategoryRowFactory::Registration LMHomeRowRegistry::registerTemplateCategoryRow(
    CategoryRowFactory::Function factory)
{
    return templateCategoryRow().install(std::move(factory));
}

LMHomeRowRegistry::CategoryRowFactory::Registration LMHomeRowRegistry::registerGraphicCategoryRow(
    CategoryRowFactory::Function factory)
{
    return graphicCategoryRow().install(std::move(factory));
}

bool LMHomeRowRegistry::hasTemplateCategoryRow()
{
    return bool(templateCategoryRow());
}

bool LMHomeRowRegistry::hasGraphicCategoryRow()
{
    return bool(graphicCategoryRow());
}

Ref<ui::TableViewCell> LMHomeRowRegistry::makeCategoryRow(
    ui::TableView& table, const RemoteCategory& category, ui::ViewController& home)
{
    // The variant has two alternatives, so whatever is not a template category is a graphic one. A
    // third alternative would land in the graphic branch unnoticed.
    auto& factory
        = std::holds_alternative<shell::LMTemplateCategory>(category) ? templateCategoryRow() : graphicCategoryRow();
    return factory ? factory(table, category, home) : nullptr;
}

Ref<ui::TableViewCell> dequeueHostedRow(
    ui::TableView& table, const std::string& identifier, const std::function<Ref<ui::TableViewCell>()>& make)
{
    if (auto cell = table.dequeueReusableCell(identifier))
        return cell;
    // The second dequeue lets the table itself create the row from the new registration. The table
    // may use `make` for later rows too, so it must not refer to the caller's locals.
    table.registerCell(identifier, make);
    return table.dequeueReusableCell(identifier);
}

void LMHomeRowRegistry::registerHostedRow(LM_LIST_CELL_TYPE kind, HostedRowFactory make, double height)
{
    if (kind == LM_LIST_CELL_TYPE::_none || !make)
        return;
    hostedRows()[kind] = HostedRow { std::move(make), height };
}

bool LMHomeRowRegistry::hasHostedRow(LM_LIST_CELL_TYPE kind)
{
    return hostedRows().count(kind) > 0;
}

Ref<ui::TableViewCell> LMHomeRowRegistry::makeHostedRow(
    LM_LIST_CELL_TYPE kind, ui::TableView& table, ui::IndexPath path, const LMRowHost& host)
{
    auto found = hostedRows().find(kind);
    return found == hostedRows().end() ? nullptr : found->second.make(table, path, host);
}

double LMHomeRowRegistry::hostedRowHeight(LM_LIST_CELL_TYPE kind)
{
    auto found = hostedRows().find(kind);
    // A row registered with the default height also gives 0, so use hasHostedRow to learn whether
    // one exists.
    return found == hostedRows().end() ? 0 : found->second.height;
}

void LMHomeRowRegistry::registerBackgroundCategoryRow(BackgroundCategoryRow factory)
{
    // There is a single slot: a later factory replaces the earlier one, and an empty one
    // unregisters the row.
    backgroundCategoryRow() = std::move(factory);
}

bool LMHomeRowRegistry::hasBackgroundCategoryRow()
{
    return bool(backgroundCategoryRow());
}

Ref<ui::TableViewCell> LMHomeRowRegistry::makeBackgroundCategoryRow(
    const shell::LMAssetCategory& category, const LMRowHost& host)
{
    auto& factory = backgroundCategoryRow();
    return factory ? factory(category, host) : nullptr;
}

Ref<ui::CollectionViewFlowLayout> makeStripLayout()
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setSectionInset({ 0, 16, 0, 16 });
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    return layout;
}

} // namespace controls
