/*
 * Shows a grid of meme layouts followed by meme templates and opens the editor on the item tapped.
 * The inputs arrive through applyMemeStyleListInputs and have to be there before the view loads,
 * because viewDidLoad decides from videoURL whether templates are offered. Templates come from a
 * cache shared by the choosers; when it is unset, a query fills it and the grid is reloaded. Grid
 * positions run over mStyles first and the templates after, and numberOfItems, cellForItem and
 * chooseItem all depend on that order. The chosen layout reaches the editor through AppData's
 * tempMemeStyle.
 */
#include "catalogues/screens/LMMemeStyleListVC.h"

#include <algorithm>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "controls/LMImageItemCell.h"
#include "online/OnlineScreenViews.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "services/LMAPIHelper.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "text/TextImages.h"

namespace {

// Has to equal the number of entries chooserItems gives: chooseItem counts templates from this
// value, while cellForItem counts them from mStyles.size(), so a difference would open another
// template than the one shown.
constexpr size_t kLayoutCount = 8;
constexpr const char* kCellIdentifier = "cell";

} // namespace

void LMMemeStyleListVC::registerScene()
{
    catalogue_screens::registerScene<LMMemeStyleListVC>();
}

// The grid was given this screen as data source and delegate by plain pointer, so the tie is cut
// before the screen goes.
LMMemeStyleListVC::~LMMemeStyleListVC()
{
    catalogue_screens::detachList(m_grid);
}

std::optional<shell::LMTemplateList>& LMMemeStyleListVC::memeTemplateCache()
{
    static std::optional<shell::LMTemplateList> cache;
    return cache;
}

// The 30 is the left and right inset and the 15 the gap between the two columns, so both must
// follow the insets and spacing set in viewDidLoad. A shorter side of 375 gives (375 - 45) / 2 =
// 165 wide and 165 * 1010 / 1413, about 118, high.
gfx::Size LMMemeStyleListVC::itemSize(double shorterScreenSide)
{
    double width = (shorterScreenSide - 30 - 15) / 2;
    return { width, width * 1010 / 1413 };
}

// A missing source type counts as a still image, which sends chooseItem to openEditorWithImage.
void LMMemeStyleListVC::applyMemeStyleListInputs(const shell::LMMemeStyleListInputs& inputs)
{
    fromMainEdit = inputs.fromMainEdit;
    image = inputs.image;
    imageUrl = inputs.imageUrl;
    videoURL = inputs.videoURL;
    editSourceType = inputs.editSourceType.value_or(shell::LM_EDIT_SOURCE_TYPE::_IMAGE);
}

void LMMemeStyleListVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    double width = root->bounds().width();
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    onlinemedia::addBackButton(*root, false, [this] { onBack(); });
    root->addSubview(onlinemedia::makeTitleLabel("Choose a meme style", false, width));
    auto layout = ui::CollectionViewFlowLayout::create();
    double top = onlinemedia::kHeaderHeight;
    m_grid = ui::CollectionView::create({ 0, top, width, root->bounds().height() - top }, layout);
    m_grid->setAccessibilityIdentifier("styleCollectionView");
    m_grid->setBackgroundColor(gfx::Color::clear());
    m_grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_grid->registerClass<controls::LMImageItemCell>(kCellIdentifier);
    root->addSubview(m_grid);
    styleCollectionView = m_grid;
    setView(root);
}

void LMMemeStyleListVC::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Templates are opened with the picked image, so a video or GIF address leaves only the
    // layouts.
    if (videoURL)
        mIsHideMemeTemplates = true;
    mStyles = LMMemeStyleItem::chooserItems();
    if (!mIsHideMemeTemplates && !memeTemplateCache()) {
        auto weak = base::weakSelf(this);
        // The answer may come after the screen has gone, hence the weak reference. The cache is
        // filled in either case, so the next chooser finds the list ready. An answer without a
        // list leaves the cache unset, and the next chooser asks again.
        services::LMAPIHelper::queryProjectTag(kTemplateTag, [weak](const std::optional<shell::LMTemplateList>& list) {
            if (!list)
                return;
            memeTemplateCache() = list;
            if (auto screen = weak.lock(); screen && screen->m_grid)
                screen->m_grid->reloadData();
        });
    }
    auto bounds = ui::Screen::main().bounds();
    auto& layout = static_cast<ui::CollectionViewFlowLayout&>(m_grid->collectionViewLayout());
    // The shorter side is used so that the cell size is the same in portrait and landscape. It is
    // set before the data source because cellForItem reads it to draw the layout pictures.
    layout.setItemSize(itemSize(std::min(bounds.width(), bounds.height())));
    layout.setMinimumInteritemSpacing(15);
    layout.setMinimumLineSpacing(15);
    layout.setSectionInset({ 15, 15, 15, 15 });
    m_grid->setDataSource(this);
    m_grid->setDelegate(this);
    m_grid->reloadData();
}

void LMMemeStyleListVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

// Gives 0 while templates are hidden or not yet fetched, so the grid starts with the layouts alone
// and grows on the reload after the answer.
size_t LMMemeStyleListVC::shownTemplateCount() const
{
    if (mIsHideMemeTemplates || !memeTemplateCache())
        return 0;
    return memeTemplateCache()->templates.size();
}

size_t LMMemeStyleListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return mStyles.size() + shownTemplateCount();
}

Ref<ui::CollectionViewCell> LMMemeStyleListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    cell->setAccessibilityIdentifier("styleCell" + std::to_string(path.item));
    auto* item = dynamic_cast<controls::LMImageItemCell*>(cell.get());
    auto view = item ? item->imageView.lock() : nullptr;
    // A cell of another class, or one whose image view is gone, is returned as it is, since there
    // is nothing to draw into.
    if (!view)
        return cell;
    view->setTag(100);
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (path.item < mStyles.size()) {
        item->prepareForReuse();
        auto& layout = static_cast<ui::CollectionViewFlowLayout&>(grid.collectionViewLayout());
        auto style = mStyles[path.item].type.value_or(shell::MEME_STYLE::_STANDARD);
        // Drawn from the vector at the cell's size; the item's own picture is the fallback.
        auto picture = textImageNamed("meme_style_" + std::string(shell::rawValue(style)), layout.itemSize());
        view->setImage(picture ? picture : mStyles[path.item].image);
        return cell;
    }
    // Templates start right after the layouts: with eight layouts, item 10 shows template 2.
    size_t index = path.item - mStyles.size();
    if (index < shownTemplateCount()) {
        // Clears what a reused cell showed before, so an old picture does not stand in for this
        // template's thumbnail.
        view->setImage(nullptr);
        item->setImage(memeTemplateCache()->templates[index].thumbnail);
    }
    return cell;
}

void LMMemeStyleListVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    chooseItem(path.item);
}

// Positions below kLayoutCount open a layout and later ones a template. An index beyond either
// list, or a template index while the cache is unset, does nothing.
void LMMemeStyleListVC::chooseItem(size_t index)
{
    auto& app = shell::AppData::shared();
    auto* navigation = navigationController();
    if (index < kLayoutCount && index < mStyles.size()) {
        // The style is not an argument of the open calls, so it has to be in the shared AppData
        // before either of them runs.
        app.tempMemeStyle = mStyles[index].type.value_or(shell::MEME_STYLE::_STANDARD);
        switch (editSourceType) {
        case shell::LM_EDIT_SOURCE_TYPE::_IMAGE:
            app.openEditorWithImage(image, imageUrl, shell::LM_MODE::_MEME, navigation);
            return;
        // A GIF takes the same route as a video, with its address in videoURL; editSourceType is
        // passed along to tell the two apart.
        case shell::LM_EDIT_SOURCE_TYPE::_GIF:
        case shell::LM_EDIT_SOURCE_TYPE::_VIDEO:
            app.openEditorWithVideo(videoURL, shell::LM_MODE::_MEME, navigation, editSourceType);
            return;
        }
        return;
    }
    if (index < kLayoutCount || !memeTemplateCache())
        return;
    // Turns the grid position into a place in the template list: position 8 is template 0.
    size_t templateIndex = index - kLayoutCount;
    if (templateIndex >= memeTemplateCache()->templates.size())
        return;
    auto chosen = memeTemplateCache()->templates[templateIndex];
    app.openTemplate(chosen, image, imageUrl, shell::LM_MODE::_MEME, navigation);
    shell::logTemplate(chosen, std::string("StyleList_Meme"));
}
