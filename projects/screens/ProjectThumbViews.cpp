#include "projects/screens/ProjectThumbViews.h"

#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/screens/ProjectScreenSupport.h"

namespace projectscreens {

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
    isChecked = checked;
    m_thumb.setChecked(checked);
}

void ProjectThumbCell::layoutSubviews()
{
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
    views.imageView->setAccessibilityIdentifier("imageView");
    content.addSubview(views.imageView);

    views.overlay = ui::View::create();
    views.overlay->setBackgroundColor(gfx::Color::black());
    views.overlay->setAlpha(0.2);
    views.overlay->layer().setCornerRadius(8);
    views.overlay->setHidden(true);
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
    views.btnMore->layer().setCornerRadius(14);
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
    btnMore->setFrame({ bounds.width() - 34, bounds.height() - 34, 28, 28 });
}

void ProjectThumbViews::setChecked(bool checked) const
{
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
