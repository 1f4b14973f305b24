/*
 * Shows a panel of three entries that add meme content to the canvas being edited. loadItems sets
 * the entries and connects the grid built in loadView; a tap reaches selectItem, which goes by
 * position alone. The first two entries act on the current canvas's captions and leave the panel
 * open, and the third pushes the sticker page through performSegue. makePanelRoot and finish take
 * the panel as an argument, so their back and OK behaviour is not tied to this class: back goes up
 * one screen, OK clears the selection and returns to the root.
 */
#include "catalogues/screens/LMMemeMenuVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMLocalStickerVC.h"
#include "catalogues/screens/PanelBackOkBar.h"
#include "controls/ToolPanelParts.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/NamedColors.h"
#include "text/TextImages.h"

namespace {

constexpr const char* kCellIdentifier = "itemCell";
// The tile base class owns this tag, and cellForItem finds the icon by it. The title's tag has to
// differ from it, as both views sit in the same content view.
constexpr int kImageTag = catalogue_screens::ImageTileCell::kImageTag;
constexpr int kTitleTag = 101;
constexpr double kBarHeight = 44;
constexpr gfx::Size kItemSize { 90, 90 };
constexpr double kIconSide = 44;

// An entry of the menu: the icon (tag 100) over its title (tag 101).
class MemeMenuCell final : public catalogue_screens::ImageTileCell {
public:
    explicit MemeMenuCell(gfx::Rect frame = {})
        : ImageTileCell(frame)
    {
        // The icons are single-colour drawings shown in the appearance's text colour.
        imageView().setTintColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
        auto title = ui::Label::create();
        title->setTag(kTitleTag);
        title->setFont(text::Font::systemFont(12));
        title->setTextColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
        title->setTextAlignment(text::TextAlignment::Center);
        contentView().addSubview(title);
    }

    void layoutSubviews() override
    {
        // The base lays out first, so the icon frame set below is the one that stays. In a cell of
        // 90 by 90 the icon starts at (90 - 44) / 2 = 23 and spans 10 to 54 in height; the title
        // runs from 60 to 78.
        ImageTileCell::layoutSubviews();
        auto bounds = contentView().bounds();
        imageView().setFrame({ (bounds.width() - kIconSide) / 2, 10, kIconSide, kIconSide });
        // The constructor has added the title, so the lookup by tag finds it and needs no null
        // check.
        contentView().viewWithTag(kTitleTag)->setFrame({ 0, kIconSide + 16, bounds.width(), 18 });
    }
};

} // namespace

void LMMemeMenuVC::registerScene()
{
    catalogue_screens::registerScene<LMMemeMenuVC>();
}

LMMemeMenuVC::~LMMemeMenuVC()
{
    // loadItems made this screen the grid's data source and delegate, so the grid is detached
    // before the screen goes away.
    catalogue_screens::detachList(subMenuCollectionView);
}

void LMMemeMenuVC::loadView()
{
    auto root = makePanelRoot(*this);
    setView(root);
    double width = root->bounds().width();
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setItemSize(kItemSize);
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    // The three entries sit in the middle of the bar.
    double inset = std::max(10.0, (width - 3 * kItemSize.width - 20) / 2);
    // Three cells of 90 and two gaps of 10 take 290. A panel 390 wide gets an inset of 50 on each
    // side; one 300 wide would get 5, so the minimum of 10 applies and the entries scroll
    // sideways. The inset is worked out once, from the width the root has now.
    layout->setSectionInset({ 0, inset, 0, inset });
    subMenuCollectionView = ui::CollectionView::create(
        { 0, kBarHeight, width, controls::LMToolBaseVC::kPanelHeight - kBarHeight - 20 }, layout);
    subMenuCollectionView->setAccessibilityIdentifier("subMenuCollectionView");
    subMenuCollectionView->setBackgroundColor(gfx::Color::clear());
    subMenuCollectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    subMenuCollectionView->registerClass<MemeMenuCell>(kCellIdentifier);
    root->addSubview(subMenuCollectionView);
}

void LMMemeMenuVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    // The grid must exist by now, since loadItems connects and reloads it.
    loadItems();
}

void LMMemeMenuVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMMemeMenuVC::loadItems()
{
    // The order here is the meaning: selectItem switches on the position, so moving or inserting
    // an entry needs the same change there. The keys are the ones cellForItem looks up.
    editItems = {
        { { "image", "sub_meme_text" }, { "title", "MEME Text" } },
        { { "image", "sub_keep_calm" }, { "title", "KEEP CALM" } },
        { { "image", "sub_memes" }, { "title", "MEMEs" } },
    };
    subMenuCollectionView->setDataSource(this);
    subMenuCollectionView->setDelegate(this);
    subMenuCollectionView->reloadData();
}

void LMMemeMenuVC::clickOnOKButton()
{
    finish(*this);
}

Ref<ui::View> LMMemeMenuVC::makePanelRoot(ui::ViewController& panel)
{
    auto root = tool_panels::makePanelRoot();
    // Both actions keep a reference to the panel, so the root view must not be used after its
    // panel is gone. The navigation controller is looked up at the tap, because a panel being
    // built need not be on a stack yet.
    catalogue_panels::addBackAndOKButtons(
        *root,
        [&panel] {
            if (auto* navigation = panel.navigationController())
                navigation->popViewController(false);
        },
        [&panel] { finish(panel); });
    return root;
}

void LMMemeMenuVC::finish(ui::ViewController& panel)
{
    // The selection is cleared before leaving, so that no canvas object stays selected once the
    // panels are closed.
    if (auto canvas = LMEditorView::current())
        canvas->deselectAll();
    if (auto* navigation = panel.navigationController())
        navigation->popToRootViewController(false);
}

size_t LMMemeMenuVC::numberOfItems(ui::CollectionView&, size_t)
{
    return editItems.size();
}

Ref<ui::CollectionViewCell> LMMemeMenuVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    if (path.item >= editItems.size())
        return cell;
    auto& entry = editItems[path.item];
    // A missing key gives an empty text, and the lookup does not add the key to the entry.
    auto value = [&](const char* key) {
        auto found = entry.find(key);
        return found == entry.end() ? std::string() : found->second;
    };
    cell->setAccessibilityIdentifier("memeMenu." + value("image"));
    if (auto* image = dynamic_cast<ui::ImageView*>(cell->contentView().viewWithTag(kImageTag)))
        image->setImage(textImageNamed(value("image"), { kIconSide, kIconSide }));
    if (auto* title = dynamic_cast<ui::Label*>(cell->contentView().viewWithTag(kTitleTag)))
        title->setText(value("title"));
    return cell;
}

void LMMemeMenuVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    selectItem(path.item);
}

void LMMemeMenuVC::selectItem(size_t index)
{
    // The canvas is fetched anew for each tap rather than kept, so the entries act on the one
    // being edited now. Without a canvas the first two do nothing.
    auto canvas = LMEditorView::current();
    switch (index) {
    case 0:
        if (canvas) {
            // A canvas that never had meme captions (a design) gets the standard ones to write into.
            auto& captions = canvas->meme();
            // The standard style is set on each tap, whatever style the canvas had before, and it
            // comes first so that the text action works on those captions.
            captions.changeMemeStyle(shell::MEME_STYLE::_STANDARD);
            captions.memeTextClicked();
        }
        return;
    case 1:
        if (canvas)
            canvas->meme().selectKeepCalm();
        return;
    case 2:
        // This entry needs no canvas of its own; it just opens the next page.
        performSegue(kLocalStickerSegue);
        return;
    default:
        return;
    }
}

void LMMemeMenuVC::performSegue(std::string_view identifier)
{
    // The sticker page is the one destination known here; another identifier is ignored.
    if (identifier != kLocalStickerSegue)
        return;
    auto* navigation = navigationController();
    auto page = controls::LMToolBaseVC::instantiate<LMLocalStickerVC>(LMLocalStickerVC::kClassName);
    // The page goes on the same stack as this panel, so going back one screen from it returns to
    // this menu.
    if (navigation && page)
        navigation->pushViewController(page, false);
}
