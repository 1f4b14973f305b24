/*
 * Builds and arranges the views of a project grid cell, and sets up the waterfall layout such
 * grids use. The cell's constructor has ProjectThumbViews add the views to its content view, then
 * keeps weak references to them for its subclasses and screens. Each layout pass places them from
 * the content view's bounds, and setChecked switches the select-mode views. A tap on the more
 * button ends in the subclass's onMore().
 */
#include "projects/screens/ProjectThumbViews.h"

#include <algorithm>

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/screens/ProjectScreenSupport.h"

namespace projectscreens {

namespace {

    constexpr double kMoreSide = 28;
    constexpr double kMoreMargin = 6;

} // namespace

// onMore() is pure virtual, so it is wrapped in a lambda that runs on a tap, when the subclass is
// complete, and must not be called from here.
ProjectThumbCell::ProjectThumbCell()
    : m_thumb(ProjectThumbViews::add(contentView(), [this] { onMore(); }))
{
    imageView = m_thumb.imageView;
    btnMore = m_thumb.btnMore;
    viewSelectOverlay = m_thumb.overlay;
    igvCheckmark = m_thumb.checkmark;
}

void ProjectThumbCell::setChecked(bool checked)
{
    // The flag is stored beside the views so that the state can be read back without looking at
    // them.
    isChecked = checked;
    m_thumb.setChecked(checked);
}

void ProjectThumbCell::layoutSubviews()
{
    // The base class lays out first, so that the content view's bounds are up to date when the
    // thumbnail views are placed from them.
    ui::CollectionViewCell::layoutSubviews();
    m_thumb.layout(contentView().bounds());
}

ProjectThumbViews ProjectThumbViews::add(ui::View& content, std::function<void()> onMore)
{
    ProjectThumbViews views;
    views.imageView = ui::ImageView::create();
    views.imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    views.imageView->setClipsToBounds(true);
    views.imageView->setBackgroundColor(gfx::Color::fromWhite(0.93));
    views.imageView->layer().setCornerRadius(8);
    showEdge(views.imageView->layer());
    views.imageView->setAccessibilityIdentifier("imageView");
    content.addSubview(views.imageView);

    views.overlay = ui::View::create();
    views.overlay->setBackgroundColor(gfx::Color::black());
    views.overlay->setAlpha(0.2);
    views.overlay->layer().setCornerRadius(8);
    views.overlay->setHidden(true);
    // The overlay covers the whole thumbnail, so it must let touches through to the cell.
    views.overlay->setUserInteractionEnabled(false);
    views.overlay->setAccessibilityIdentifier("viewSelectOverlay");
    content.addSubview(views.overlay);

    views.checkmark = ui::ImageView::create(controls::drawnSymbolImage("checkmark.circle.fill"));
    views.checkmark->setHidden(true);
    views.checkmark->setAccessibilityIdentifier("igvCheckmark");
    content.addSubview(views.checkmark);

    views.btnMore = ui::Button::create(ui::ButtonType::Custom);
    views.btnMore->setImage(controls::drawnSymbolImage("ellipsis", 20));
    views.btnMore->setBackgroundColor(gfx::Color::white().withAlpha(0.85));
    views.btnMore->layer().setCornerRadius(kMoreSide / 2);
    // The disc is as light as a white design: its rim shows it there.
    showEdge(views.btnMore->layer());
    views.btnMore->setAccessibilityIdentifier("btnMore");
    views.btnMore->addAction([onMore = std::move(onMore)](ui::Control&) { onMore(); }, ui::ControlEvent::TouchUpInside);
    content.addSubview(views.btnMore);
    return views;
}

void ProjectThumbViews::layout(gfx::Rect bounds) const
{
    imageView->setFrame(bounds);
    overlay->setFrame(bounds);
    checkmark->setFrame({ bounds.width() - 32, 8, 24, 24 });
    // A card lower or narrower than the button and its margin (a banner) gets a smaller button, still inside.
    double side = std::max(0.0, std::min({ kMoreSide, bounds.width() - 2, bounds.height() - 2 }));
    // A 200 x 150 card gets side 28 and margin 6, so the button starts at 166, 116. A 200 x 20
    // banner gets side 18 and margin 1, which centres it in the height. An empty card gives 0 for
    // both.
    double margin = std::min({ kMoreMargin, (bounds.width() - side) / 2, (bounds.height() - side) / 2 });
    btnMore->setFrame({ bounds.width() - margin - side, bounds.height() - margin - side, side, side });
    // The radius follows the side so that a smaller button is still a disc: 18 gives 9.
    btnMore->layer().setCornerRadius(side / 2);
}

void ProjectThumbViews::setChecked(bool checked) const
{
    // Checkmark and overlay switch together, so a cell never shows one without the other.
    checkmark->setHidden(!checked);
    overlay->setHidden(!checked);
}

Ref<kit::WaterfallLayout> makeProjectsWaterfall(kit::WaterfallLayoutDelegate* delegate, double bottomInset)
{
    auto layout = kit::WaterfallLayout::create();
    layout->setMinimumColumnSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset({ 10, 10, bottomInset, 10 });
    layout->setDelegate(delegate);
    return layout;
}

} // namespace projectscreens
