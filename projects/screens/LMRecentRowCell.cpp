/*
 * Builds and lays out the frame that the recent rows share: title, "See all" button and horizontal
 * item strip. A subclass constructor calls awakeFromNib() with its notification name; that loads
 * the items, connects the strip and then reloads on each such notification. The subclass supplies
 * the items and the tap handling through its overrides.
 */
#include "projects/screens/LMRecentRowCell.h"

#include "controls/LMImageItemCell.h"
#include "controls/LMListRows.h"
#include "controls/ScreenBuilders.h"
#include "controls/UIViewExtensions.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/ViewController.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "shell/NamedColors.h"

LMRecentRowCell::LMRecentRowCell(const std::string& title, double stripHeight)
    : m_stripHeight(stripHeight)
{
    m_title = controls::makeRowTitle(title);
    contentView().addSubview(m_title);
    m_seeAll = projectscreens::makeButton("See all", "btnSeeAll");
    m_seeAll->addAction([this](ui::Control&) { onSeeAll(); }, ui::ControlEvent::TouchUpInside);
    contentView().addSubview(m_seeAll);
    m_strip = ui::CollectionView::create({ 0, 44, 320, stripHeight }, controls::makeStripLayout());
    m_strip->setAccessibilityIdentifier("itemCollectionView");
    m_strip->setShowsHorizontalScrollIndicator(false);
    contentView().addSubview(m_strip);
    // The weak members are handles to the views; the Ref members own them.
    lblTitle = m_title;
    btnSeeAll = m_seeAll;
    itemCollectionView = m_strip;
}

LMRecentRowCell::~LMRecentRowCell()
{
    // The observer's closure holds a bare `this`, so it has to be removed before the row goes.
    base::NotificationCenter::defaultCenter().removeObserver(m_observer);
    controls::detachList(m_strip);
}

void LMRecentRowCell::awakeFromNib(const char* notificationName)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The first load comes before the strip gets its data source, so the strip's first questions
    // are answered from a filled list.
    loadItems();
    m_strip->registerClass<controls::LMImageItemCell>(controls::LMImageItemCell::kReuseIdentifier);
    updateTitleColor();
    m_strip->setDataSource(this);
    m_strip->setDelegate(this);
    m_observer = base::NotificationCenter::defaultCenter().addObserver(
        notificationName, [this](const base::Notification&) { loadItems(); });
}

void LMRecentRowCell::updateTitleColor()
{
    // Graphic mode uses plain white; otherwise the named colour applies, with white if it can't be
    // found.
    m_title->setTextColor(isGraphicMode
            ? ui::DynamicColor(gfx::Color::white())
            : shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::white())));
}

void LMRecentRowCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    double width = contentView().bounds().width();
    // At a width of 320 the title runs from 16 to 216 and the button from 224 to 304. The strip
    // starts at 44, so rowHeight(), the strip height plus 52, leaves 8 below it.
    m_title->setFrame({ 16, 8, width - 120, 28 });
    m_seeAll->setFrame({ width - 96, 4, 80, 36 });
    m_strip->setFrame({ 0, 44, width, m_stripHeight });
}

ui::NavigationController* LMRecentRowCell::hostNavigationController() const
{
    auto* screen = controls::UIViewExtensions::parentViewController(*this);
    return screen ? screen->navigationController() : nullptr;
}

std::optional<gfx::Size> LMRecentSizedItemsRowCell::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    return itemSize(path.item);
}
