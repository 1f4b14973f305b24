/*
 * Shows a bottom panel for choosing a font: a tapped category fills the grid with its fonts, and a
 * tapped font has its face name broadcast and is recorded as a favourite. One controller is data
 * source and delegate of both lists, so their callbacks first compare the view they are given.
 * open hands the original font to the shared instance before presenting it, and viewDidLoad then
 * loads favourites and categories and picks the starting one. mFontList is what the grid shows, a
 * copy that has to be replaced and reloaded whenever the category or its favourites change.
 */
#include "text/LMFontPickerVC.h"

#include <algorithm>

#include "editor/StoryboardScenes.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/HexColor.h"
#include "shell/NotificationNames.h"
#include "text/FontHelper.h"
#include "text/TextPanelSupport.h"

namespace {

constexpr int kLabelTag = 100;
constexpr double kPanelHeight = 330;
constexpr double kStripHeight = 44;

// The function's static holds the shared instance. Returning a reference lets shared fill the slot
// and releaseShared empty it.
Ref<LMFontPickerVC>& sharedPicker()
{
    static Ref<LMFontPickerVC> picker;
    return picker;
}

// The scene's cell: one label, tag 100, filling the cell.
class PickerCell : public ui::CollectionViewCell {
public:
    explicit PickerCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
    {
        auto label = ui::Label::create(contentView().bounds());
        label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        label->setTag(kLabelTag);
        label->setAccessibilityIdentifier("lblTitle");
        label->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(label);
    }
    // Finds the label by its tag and dereferences the result unchecked, so the constructor must
    // have added a label with kLabelTag and nothing may remove it.
    ui::Label& label() { return static_cast<ui::Label&>(*contentView().viewWithTag(kLabelTag)); }
};

// Reads a text field from a catalogue entry without throwing: an entry that is not an object, a
// missing key and a value of another type, such as a number, all give nullopt.
std::optional<std::string> stringOf(const base::Json& item, const char* key)
{
    if (!item.is_object())
        return std::nullopt;
    auto it = item.find(key);
    if (it == item.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// Falls back to the system font at the same size when the entry has no face name or the name
// yields no font, so a label gets a usable font either way.
text::Font faceOr(const std::optional<std::string>& name, double size)
{
    if (name) {
        if (auto font = text::Font::named(*name, size))
            return *font;
    }
    return text::Font::systemFont(size);
}

} // namespace

void LMFontPickerVC::registerScene()
{
    scenes::registerScene<LMFontPickerVC>(kStoryboardName);
}

// Registers the scene only when an instance has to be made. The result can be null if
// instantiation fails, and the next call then tries again.
Ref<LMFontPickerVC> LMFontPickerVC::shared()
{
    auto& picker = sharedPicker();
    if (!picker) {
        registerScene();
        picker = instantiate<LMFontPickerVC>(kClassName);
    }
    return picker;
}

// Drops only the shared reference: a picker still held elsewhere lives on until that holder lets
// go, while the next shared call makes a fresh one.
void LMFontPickerVC::releaseShared()
{
    sharedPicker() = nullptr;
}

// Starts from the panel's navigation controller if it has one, otherwise from the panel itself,
// and climbs to the outermost ancestor, so the picker covers the whole screen and not just the
// tool area.
void LMFontPickerVC::openFromPanel(ui::ViewController& panel, const std::optional<text::Font>& font)
{
    ui::ViewController& from
        = panel.navigationController() ? static_cast<ui::ViewController&>(*panel.navigationController()) : panel;
    open(from.outermostAncestor(), font);
}

void LMFontPickerVC::open(ui::ViewController& presenter, const std::optional<text::Font>& font)
{
    auto picker = shared();
    if (!picker)
        return;
    // Set before presenting, because on the first opening viewDidLoad reads orgTextFont. On later
    // openings the view already exists, and this call refreshes the grid's highlight itself.
    picker->setOriginalFont(font);
    picker->mEditMainVC = std::static_pointer_cast<ui::ViewController>(presenter.shared_from_this());
    picker->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    picker->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    presenter.present(picker, true);
}

LMFontPickerVC::LMFontPickerVC() = default;

// The lists were given this object as a plain pointer. Clearing it keeps a list that outlives the
// controller from calling into a destroyed one. Both are null if the view was not loaded.
LMFontPickerVC::~LMFontPickerVC()
{
    if (categoryCollectionView) {
        categoryCollectionView->setDataSource(nullptr);
        categoryCollectionView->setDelegate(nullptr);
    }
    if (fontsCollectionView) {
        fontsCollectionView->setDataSource(nullptr);
        fontsCollectionView->setDelegate(nullptr);
    }
}

// Takes the 10-point margins on both sides and the 10-point gaps off the width, then shares the
// rest among the columns. A phone 390 wide gives (390 - 20 - 10) / 2 = 180, a pad 768 wide gives
// (768 - 20 - 30) / 4 = 179.5. The margins and gaps must match the grid's section inset and
// interitem spacing.
gfx::Size LMFontPickerVC::fontItemSize(bool isPad, double shorterScreenSide)
{
    double columns = isPad ? 4 : 2;
    return { (shorterScreenSide - 20 - (columns - 1) * 10) / columns, 45 };
}

void LMFontPickerVC::loadView()
{
    auto screen = ui::Screen::main().bounds();
    auto root = ui::View::create(screen);
    root->setBackgroundColor(gfx::Color::clear());
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);

    // An unseen button over the area above the panel, so a tap beside the panel closes the picker.
    // The root view is clear, which leaves the editing screen visible behind it.
    auto outside = ui::Button::create(ui::ButtonType::Custom, { 0, 0, screen.width(), screen.height() - kPanelHeight });
    outside->setAccessibilityIdentifier("btnOutside");
    outside->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    outside->addAction([this](ui::Control&) { onClose(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(outside);

    viewBottom = ui::View::create({ 0, screen.height() - kPanelHeight, screen.width(), kPanelHeight });
    ui::DynamicBackground::set(*viewBottom, text_panels::panelBackgroundColor());
    viewBottom->setAccessibilityIdentifier("viewBottom");
    viewBottom->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    root->addSubview(viewBottom);
    double width = viewBottom->bounds().width();

    // Both buttons do the same thing: a font takes effect when it is tapped, so Done has nothing
    // left to confirm and Close has nothing to undo.
    auto addButton = [&](const char* identifier, const char* title, gfx::Rect frame) {
        auto button = ui::Button::create(ui::ButtonType::System, frame);
        button->setTitle(std::string(title));
        button->setAccessibilityIdentifier(identifier);
        button->addAction([this](ui::Control&) { onClose(); }, ui::ControlEvent::TouchUpInside);
        viewBottom->addSubview(button);
    };
    addButton("btnClose", "Close", { 8, 4, 70, 36 });
    addButton("btnDone", "Done", { width - 78, 4, 70, 36 });

    auto stripLayout = ui::CollectionViewFlowLayout::create();
    stripLayout->setScrollDirection(ui::ScrollDirection::Horizontal);
    stripLayout->setEstimatedItemSize({ 30, kStripHeight });
    // The strip scrolls sideways, so its lines are columns and the line spacing is the gap between
    // neighbouring categories.
    stripLayout->setMinimumLineSpacing(25);
    stripLayout->setMinimumInteritemSpacing(25);
    stripLayout->setSectionInset({ 0, 15, 0, 15 });
    categoryCollectionView = ui::CollectionView::create({ 0, 44, width, kStripHeight }, stripLayout);
    categoryCollectionView->setAccessibilityIdentifier("categoryCollectionView");
    categoryCollectionView->setBackgroundColor(gfx::Color::clear());
    categoryCollectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    categoryCollectionView->registerCell("categoryCell", [] { return std::make_shared<PickerCell>(); });
    viewBottom->addSubview(categoryCollectionView);

    auto gridLayout = ui::CollectionViewFlowLayout::create();
    gridLayout->setSectionInset({ 5, 10, 5, 10 });
    // Fills what the header row and strip leave: it starts at 44 + 44 + 4 = 92 and is 330 - 92 =
    // 238 high.
    fontsCollectionView = ui::CollectionView::create(
        { 0, 44 + kStripHeight + 4, width, kPanelHeight - 44 - kStripHeight - 4 }, gridLayout);
    fontsCollectionView->setAccessibilityIdentifier("fontsCollectionView");
    fontsCollectionView->setBackgroundColor(gfx::Color::clear());
    fontsCollectionView->setAutoresizingMask(
        ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    fontsCollectionView->registerCell("fontCell", [] { return std::make_shared<PickerCell>(); });
    viewBottom->addSubview(fontsCollectionView);
}

// Runs once for the shared instance, so the category chosen here is only the starting one;
// reopening keeps whatever the user selected last.
void LMFontPickerVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    mFavoriteFontList = loadFavoriteFonts(*base::UserDefaults::standard());
    arrayFontCategories = shell::AppData::shared().fontCategories();
    mSelectedFontName = orgTextFont ? std::optional<std::string>(orgTextFont->fontName()) : std::nullopt;

    categoryCollectionView->setContentInsetAdjustmentBehavior(ui::ContentInsetAdjustmentBehavior::Never);
    categoryCollectionView->setDataSource(this);
    categoryCollectionView->setDelegate(this);

    auto screen = ui::Screen::main().bounds();
    bool isPad = ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad;
    auto& grid = static_cast<ui::CollectionViewFlowLayout&>(fontsCollectionView->collectionViewLayout());
    // Uses the shorter side of the screen, so the item size is the same whether the screen is
    // upright or on its side when the view loads.
    grid.setItemSize(fontItemSize(isPad, std::min(screen.width(), screen.height())));
    grid.setMinimumLineSpacing(5);
    grid.setMinimumInteritemSpacing(10);
    fontsCollectionView->setDataSource(this);
    fontsCollectionView->setDelegate(this);

    // Opens on the first group when there are favourites to show or no second group to prefer,
    // otherwise on the second. With no favourites and five categories this gives 1; with no
    // categories at all it gives 0, which the next check rejects, and nothing is selected.
    size_t initial = !mFavoriteFontList.empty() || arrayFontCategories.size() < 2 ? 0 : 1;
    if (initial < arrayFontCategories.size()) {
        categoryCollectionView->reloadData();
        // Not scrolled to it: the group opened on lies within the strip's first width, and scrolling it to the
        // edge would hide the favourites group before it.
        categoryCollectionView->selectItem(ui::IndexPath { 0, initial }, false, ui::CollectionViewScrollPosition::None);
        selectCategory(initial);
    }
}

void LMFontPickerVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMFontPickerVC");
}

// The strip's layout is computed again after each layout pass, so it follows a change of the
// panel's width. The check covers a pass before the strip exists.
void LMFontPickerVC::viewDidLayoutSubviews()
{
    controls::LMToolBaseVC::viewDidLayoutSubviews();
    if (categoryCollectionView)
        categoryCollectionView->collectionViewLayout().invalidateLayout();
}

// Works before and after the view loads: without a grid it only stores the font, with one it also
// redraws the cells so that the highlight moves to the new face. No font means no highlight.
void LMFontPickerVC::setOriginalFont(const std::optional<text::Font>& font)
{
    orgTextFont = font;
    mSelectedFontName = font ? std::optional<std::string>(font->fontName()) : std::nullopt;
    if (fontsCollectionView)
        fontsCollectionView->reloadData();
}

// Refills the grid from one category, ignoring an index past the end. The strip is not redrawn
// here, so a caller changing the category later has to reload it to move the highlight.
void LMFontPickerVC::selectCategory(size_t index)
{
    if (index >= arrayFontCategories.size())
        return;
    mSelectedCategoryIndex = static_cast<int>(index);
    auto& category = arrayFontCategories[index];
    mSelectedCategoryName = stringOf(category, "Name");
    auto favorite = category.is_object() ? category.find("IsFavorite") : category.end();
    // Only a boolean true marks the favourites group. Its fonts come from the saved list and not
    // from the entry's own items; any other group without an items array shows an empty grid.
    if (category.is_object() && favorite != category.end() && favorite->is_boolean() && favorite->get<bool>()) {
        mIsSelectedFavoriteCategory = true;
        mFontList = mFavoriteFontList;
    } else {
        mIsSelectedFavoriteCategory = false;
        auto items = category.is_object() ? category.find("items") : category.end();
        mFontList = category.is_object() && items != category.end() && items->is_array()
            ? std::vector<base::Json>(items->begin(), items->end())
            : std::vector<base::Json> {};
    }
    // Goes back to the top first, since an offset from a long category could lie beyond the end of
    // a shorter one.
    fontsCollectionView->setContentOffset({ 0, 0 }, false);
    fontsCollectionView->reloadData();
}

void LMFontPickerVC::onClose()
{
    dismiss(true);
}

size_t LMFontPickerVC::numberOfItems(ui::CollectionView& view, size_t)
{
    if (&view == categoryCollectionView.get())
        return arrayFontCategories.size();
    if (&view == fontsCollectionView.get())
        return mFontList.size();
    return 0;
}

Ref<ui::CollectionViewCell> LMFontPickerVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    // Both lists show an entry's name in the entry's own face; the face loads only when its cell comes into view.
    auto nameCell = [&](const std::string& reuseIdentifier, const base::Json& entry, double fontSize) {
        auto cell = std::static_pointer_cast<PickerCell>(view.dequeueReusableCell(reuseIdentifier, path));
        cell->setAccessibilityIdentifier(reuseIdentifier + std::to_string(path.item));
        cell->label().setText(stringOf(entry, "Name").value_or(""));
        cell->label().setFont(faceOr(stringOf(entry, "FontName"), fontSize));
        return cell;
    };
    if (&view == categoryCollectionView.get()) {
        auto cell = nameCell("categoryCell", arrayFontCategories[path.item], 17);
        auto& label = cell->label();
        label.setTextColor(text_panels::panelColor("textWhite", gfx::Color::white()));
        label.setHighlightedTextColor(ui::DynamicColor(shell::colorFromHexString("#FFC400")));
        // The highlight follows mSelectedCategoryIndex and is set on each configuration, because a
        // reused cell may still carry the state of another category.
        label.setHighlighted(static_cast<int>(path.item) == mSelectedCategoryIndex);
        return cell;
    }
    if (&view == fontsCollectionView.get()) {
        auto& item = mFontList[path.item];
        auto cell = nameCell("fontCell", item, 18);
        auto& label = cell->label();
        label.setAdjustsFontSizeToFitWidth(true);
        label.setMinimumScaleFactor(0.5);
        // The first test matters when no font is selected: two empty optionals compare equal, so
        // an entry without a face name would otherwise be drawn as the current one.
        bool current = stringOf(item, "FontName") && stringOf(item, "FontName") == mSelectedFontName;
        label.setTextColor(current ? ui::DynamicColor(gfx::Color(0, 0.5, 1, 1))
                                   : text_panels::panelColor("textWhite", gfx::Color::white()));
        return cell;
    }
    return std::make_shared<ui::CollectionViewCell>();
}

// A category tap refills the grid and redraws the strip. A font tap announces the face, moves the
// highlight, updates the favourites and reports the choice, while the picker stays open.
void LMFontPickerVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view == categoryCollectionView.get()) {
        selectCategory(path.item);
        categoryCollectionView->reloadData();
        return;
    }
    if (&view != fontsCollectionView.get() || path.item >= mFontList.size())
        return;
    base::Json item = mFontList[path.item];
    // An entry without a face name is dropped before anything is announced or saved. The name is a
    // separate string, so it stays valid for the log call after mFontList is replaced.
    auto fontName = stringOf(item, "FontName");
    if (!item.is_object() || item.empty() || !fontName)
        return;
    base::NotificationCenter::defaultCenter().post(shell::updateTextFontNameNotification, *fontName);
    mSelectedFontName = fontName;
    addFavoriteFont(mFavoriteFontList, item, *base::UserDefaults::standard());
    // The grid shows a copy of the favourites, so the copy is renewed when that group is open;
    // otherwise the newly kept font would not appear until the group was selected again.
    if (mIsSelectedFavoriteCategory)
        mFontList = mFavoriteFontList;
    fontsCollectionView->reloadData();
    shell::logFontSelection(*fontName, mSelectedCategoryName);
}
