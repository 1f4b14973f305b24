/*
 * Shows a template category as a home row and carries its taps back to the home. registerOnHome
 * installs a builder that takes a row from the table, gives it a HomeTemplateRowDelegate and calls
 * configure. That copies the category, works out the strip's height and reloads the strip, whose
 * callbacks then read templateList and itemCount. A tap goes to the delegate, which opens a
 * template through AppData or the whole category through the hook in templateListOpener.
 */
#include "catalogues/screens/LMTemplateCategoryCell.h"

#include <algorithm>

#include "controls/LMListRows.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "services/BundledContentService.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

namespace {

// Height kept free above the strip for the title; layoutSubviews places the strip directly below
// it.
constexpr double kTitleHeight = 44;

// A template's thumbnail through the image cache under a grey activity indicator.
class TemplateImageCell final : public ui::CollectionViewCell {
public:
    explicit TemplateImageCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
        , m_imageView(ui::ImageView::create({ { 0, 0 }, frame.size }))
    {
        m_imageView->setTag(100);
        m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        m_imageView->setClipsToBounds(true);
        // The cell has no layout code of its own, so this mask is what keeps the image filling the
        // cell when its size changes.
        m_imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        m_imageView->setBackgroundColor(gfx::Color { 0.5, 0.5, 0.5, 0.15 });
        contentView().addSubview(m_imageView);
    }
    ~TemplateImageCell() override
    {
        // Without this a load would go on for a cell that is gone; its callback holds a weak link
        // and would do nothing with the result.
        if (m_load)
            m_load->cancel();
    }

    // Prepares a new or reused cell: the older load is cancelled and the older picture cleared
    // first, so a reused cell doesn't show the previous template while it waits. The indicator is
    // created on first use and added again at each call, because load takes it out of the view
    // when it finishes.
    void configure(const shell::LMTemplate& item)
    {
        if (m_load)
            m_load->cancel();
        m_imageView->setImage(nullptr);
        if (!m_indicator) {
            m_indicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
            m_indicator->setColor(ui::DynamicColor(gfx::Color::gray()));
        }
        m_indicator->setCenter({ bounds().midX(), bounds().midY() });
        contentView().addSubview(m_indicator);
        m_indicator->startAnimating();
        isAppIcon = item.isAppIcon;
        // A bundled template's small thumbnail is drawn at the size a row shows it: a fraction of the pixels to
        // decode at launch. Should it not load, the thumbnail itself does.
        auto small = services::BundledContentService::smallThumbnailUrl(item.thumbnail);
        load(small.value_or(item.thumbnail), small ? std::optional(item.thumbnail) : std::nullopt);
    }

    bool isAppIcon { false };

private:
    // Tries one address and, if no image comes, the fallback. The second call passes no fallback,
    // so there are at most two attempts. The indicator stays until the last of them ends; if both
    // fail, the cell keeps its pale grey background with no picture.
    void load(const std::string& url, std::optional<std::string> fallback)
    {
        m_load = kit::ImageDownloader::shared().loadImage(url,
            [weak = base::weakSelf(this), fallback](
                Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (!image && fallback) {
                    self->load(*fallback, std::nullopt);
                    return;
                }
                if (self->m_indicator)
                    self->m_indicator->removeFromSuperview();
                if (image)
                    self->m_imageView->setImage(image);
            });
    }

    Ref<ui::ImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_indicator;
    Ref<kit::ImageLoadToken> m_load;
};

// The home as the rows' delegate: "See all" opens the template chooser with the category, a template opens in
// a new design.
class HomeTemplateRowDelegate final : public LMTemplateCategoryCellDelegate {
public:
    // The home owns its rows, and a row holds this delegate, which keeps only a weak link to the home.
    explicit HomeTemplateRowDelegate(WeakRef<ui::ViewController> home)
        : m_home(std::move(home))
    {
    }

    void didTapSeeAll(const shell::LMTemplateCategory& category) override
    {
        auto home = m_home.lock();
        if (!home)
            return;
        // A home that doesn't implement LMHomeListModes counts as one that lists no memes, so the
        // opener gets false.
        auto* screen = dynamic_cast<controls::LMHomeListModes*>(home.get());
        // The hook is empty until something installs an opener; the tap is then logged and nothing
        // opens.
        auto& opener = LMTemplateCategoryCell::templateListOpener();
        if (!opener) {
            base::log("LMHome: the template list is not available; nothing was opened for \"", category.name, "\"");
            return;
        }
        opener(*home, category, screen && screen->listsMemes());
    }

    void didSelectTemplate(const shell::LMTemplate& item) override
    {
        auto home = m_home.lock();
        if (!home)
            return;
        // The home may itself be the navigation controller; otherwise the one that contains it is
        // used, which can be null.
        auto* navigation = dynamic_cast<ui::NavigationController*>(home.get());
        if (!navigation)
            navigation = home->navigationController();
        shell::AppData::shared().openTemplate(item, nullptr, std::nullopt, shell::LM_MODE::_DESIGN, navigation);
    }

private:
    WeakRef<ui::ViewController> m_home;
};

} // namespace

LMTemplateCategoryCell::LMTemplateCategoryCell()
    : LMOnlineListCell("")
{
    lblTitle->setAccessibilityIdentifier("lblCategory");
    itemCollectionView->registerClass<TemplateImageCell>(kItemReuseIdentifier);
    auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&itemCollectionView->collectionViewLayout());
    if (flow) {
        flow->setScrollDirection(ui::ScrollDirection::Horizontal);
        // These sizes are just a starting value: the real size of an item comes from
        // collectionViewSizeForItem.
        flow->setEstimatedItemSize({ 0, 0 });
        flow->setItemSize({ 1, 1 });
    }
    // The size constants of the editions whose templates are small pictures.
    auto edition = shell::rawValue(shell::AppData::shared().appTarget);
    if (edition == "emoji") {
        kMinWidth = 75;
        kMinHeight = 75;
    } else if (edition == "icon") {
        kMinWidth = 90;
        kMinHeight = 90;
    }
    // Has to follow the edition's choice above, since it reads kMinWidth: 75, 90 or the default
    // 130. It holds until configure sets a height from the first thumbnail.
    layoutHeightCollection = kMinWidth;
}

Ref<LMTemplateCategoryCell> LMTemplateCategoryCell::create()
{
    return loaded<LMTemplateCategoryCell>();
}

// A wide thumbnail gets minHeight unless it would then be wider than two thirds of the screen's
// shorter side. With 400 x 200, minHeight 150 and a side of 390, the limit is 260; 150 high would
// be 300 wide, so the height becomes 200 * 260 / 400 = 130. A tall or square one is fitted to
// minWidth: 200 x 300 at 130 wide gives 195. A missing height gives minHeight and a missing width
// minWidth, which avoids dividing by zero.
double LMTemplateCategoryCell::stripHeight(double w, double t, double minWidth, double minHeight, double shorterSide)
{
    if (w > t) {
        double height = minHeight;
        if (t != 0) {
            double widest = 2 * shorterSide / 3;
            if (widest < minHeight * w / t)
                height = t * widest / w;
        }
        return height;
    }
    return w != 0 ? t * minWidth / w : minWidth;
}

// Fills the row for a category and can be called again on a reused row. itemCount and templateList
// have to change together, since numberOfItems answers from the first and the cells from the
// second.
void LMTemplateCategoryCell::configure(const shell::LMTemplateCategory& category)
{
    templateCategory = category;
    lblTitle->setText(category.name);
    itemCount = 0;
    templateList.reset();
    // Caps the strip without shortening the list: of 40 templates 15 are shown, of 6 all 6.
    itemCount = std::min(kMaximumItems, category.templateList.templates.size());
    templateList = category.templateList;
    // The first thumbnail decides the height for the whole strip; an empty category keeps
    // kMinWidth.
    double height = kMinWidth;
    if (!templateList->templates.empty()) {
        const auto& first = templateList->templates.front();
        auto screen = ui::Screen::main().bounds().size;
        height = stripHeight(
            first.thumbnailWidth, first.thumbnailHeight, kMinWidth, kMinHeight, std::min(screen.width, screen.height));
    }
    layoutHeightCollection = height;
    setNeedsLayout();
    // Item widths follow from the strip's height, so sizes worked out for the previous category
    // have to be dropped along with its cells.
    itemCollectionView->collectionViewLayout().invalidateLayout();
    itemCollectionView->reloadData();
}

// Does nothing before the first configure or once the delegate is gone.
void LMTemplateCategoryCell::onSeeAll()
{
    auto target = delegate.lock();
    if (templateCategory && target)
        target->didTapSeeAll(*templateCategory);
}

void LMTemplateCategoryCell::layoutSubviews()
{
    LMOnlineListCell::layoutSubviews();
    // The home gives every row one height; a strip taller than the row keeps to it, its items keeping their
    // shapes.
    auto bounds = contentView().bounds();
    // Leaves 8 points below the strip. In a row 200 high the room is 148: a strip of 195 is cut to
    // 148, one of 130 stays as it is.
    double room = std::max(0.0, bounds.height() - kTitleHeight - 8);
    itemCollectionView->setFrame({ 0, kTitleHeight, bounds.width(), std::min(layoutHeightCollection, room) });
}

Ref<ui::CollectionViewCell> LMTemplateCategoryCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(kItemReuseIdentifier, path);
    auto* item = dynamic_cast<TemplateImageCell*>(cell.get());
    if (!item)
        return cell;
    bool shown = templateList && path.item < templateList->templates.size();
    // Set both ways, because a reused cell may have been hidden for an earlier item.
    item->setHidden(!shown);
    if (shown)
        item->configure(templateList->templates[path.item]);
    return cell;
}

// Takes the strip's actual height, after any cut in layoutSubviews, and derives the width from the
// thumbnail's shape: at 130 high a 300 x 200 thumbnail is 195 wide. An unknown side gives a width
// of 1.
std::optional<gfx::Size> LMTemplateCategoryCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = collection.bounds().height();
    double width = 1;
    if (templateList && path.item < templateList->templates.size()) {
        const auto& item = templateList->templates[path.item];
        if (item.thumbnailWidth != 0 && item.thumbnailHeight != 0)
            width = height * item.thumbnailWidth / item.thumbnailHeight;
    }
    return gfx::Size { width, height };
}

void LMTemplateCategoryCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (!templateList || path.item >= templateList->templates.size())
        return;
    // A copy, so the log call below still has the template if the delegate's work replaces the
    // list. The selection is logged even when no delegate is left.
    const auto item = templateList->templates[path.item];
    if (auto target = delegate.lock())
        target->didSelectTemplate(item);
    shell::logTemplate(item, templateCategory ? std::optional(templateCategory->name) : std::nullopt);
}

// One hook for the whole program, made on first use, and returned by reference so that the caller
// can install an opener in it.
LMTemplateCategoryCell::TemplateListOpener& LMTemplateCategoryCell::templateListOpener()
{
    static TemplateListOpener opener;
    return opener;
}

base::HookRegistrations LMTemplateCategoryCell::registerOnHome()
{
    base::HookRegistrations registrations;
    registrations.add(controls::LMHomeRowRegistry::registerTemplateCategoryRow(
        [](ui::TableView& table, const controls::LMHomeRowRegistry::RemoteCategory& category,
            ui::ViewController& home) -> Ref<ui::TableViewCell> {
            // Answers for template categories alone; null tells the registry that this builder has
            // no row for the category.
            auto* templates = std::get_if<shell::LMTemplateCategory>(&category);
            if (!templates)
                return nullptr;
            table.registerCell(kReuseIdentifier, [] { return std::static_pointer_cast<ui::TableViewCell>(create()); });
            auto row = std::dynamic_pointer_cast<LMTemplateCategoryCell>(table.dequeueReusableCell(kReuseIdentifier));
            if (!row)
                return nullptr;
            auto delegate = std::make_shared<HomeTemplateRowDelegate>(home.weak_from_this());
            // The row's delegate member is a weak link, so this strong one has to be kept too;
            // without it the delegate would be gone as soon as the builder returns.
            row->m_homeDelegate = delegate;
            row->delegate = delegate;
            row->configure(*templates);
            return row;
        }));
    return registrations;
}
