#include "projects/screens/LMProjectCell.h"

#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectNotifications.h"

LMProjectCell::LMProjectCell()
{
    m_imageView = ui::ImageView::create();
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setBackgroundColor(gfx::Color::fromWhite(0.93));
    m_imageView->layer().setCornerRadius(8);
    m_imageView->setAccessibilityIdentifier("imageView");
    contentView().addSubview(m_imageView);

    m_overlay = ui::View::create();
    m_overlay->setBackgroundColor(gfx::Color::black());
    m_overlay->setAlpha(0.2);
    m_overlay->layer().setCornerRadius(8);
    m_overlay->setHidden(true);
    m_overlay->setUserInteractionEnabled(false);
    m_overlay->setAccessibilityIdentifier("viewSelectOverlay");
    contentView().addSubview(m_overlay);

    m_checkmark = ui::ImageView::create(projectscreens::symbolImage("checkmark.circle.fill"));
    m_checkmark->setHidden(true);
    m_checkmark->setAccessibilityIdentifier("igvCheckmark");
    contentView().addSubview(m_checkmark);

    m_favorite = ui::ImageView::create(projectscreens::symbolImage("heart.fill", 18));
    m_favorite->setHidden(true);
    m_favorite->setAccessibilityIdentifier("igvFavorite");
    contentView().addSubview(m_favorite);

    m_btnMore = ui::Button::create(ui::ButtonType::Custom);
    m_btnMore->setImage(projectscreens::symbolImage("ellipsis", 20));
    m_btnMore->setBackgroundColor(gfx::Color::white().withAlpha(0.85));
    m_btnMore->layer().setCornerRadius(14);
    m_btnMore->setAccessibilityIdentifier("btnMore");
    m_btnMore->addAction([this](ui::Control&) { onMore(); }, ui::ControlEvent::TouchUpInside);
    contentView().addSubview(m_btnMore);

    imageView = m_imageView;
    btnMore = m_btnMore;
    viewSelectOverlay = m_overlay;
    igvCheckmark = m_checkmark;
    igvFavorite = m_favorite;

    m_favoriteObserver = base::NotificationCenter::defaultCenter().addObserver(
        didUpdateFavoriteInProjectNotification, [this](const base::Notification& note) { didUpdateFavorite(note); });
}

LMProjectCell::~LMProjectCell()
{
    base::NotificationCenter::defaultCenter().removeObserver(m_favoriteObserver);
}

void LMProjectCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    auto bounds = contentView().bounds();
    m_imageView->setFrame(bounds);
    m_overlay->setFrame(bounds);
    m_checkmark->setFrame({ bounds.width() - 32, 8, 24, 24 });
    m_favorite->setFrame({ 8, bounds.height() - 26, 18, 18 });
    m_btnMore->setFrame({ bounds.width() - 34, bounds.height() - 34, 28, 28 });
}

void LMProjectCell::configure(const Ref<LMLocalProject>& newProject, bool isSelectMode)
{
    project = newProject;
    m_imageView->setImage(project ? projectscreens::projectThumbnail(project->projectId) : nullptr);
    m_btnMore->setHidden(isSelectMode);
    m_favorite->setHidden(!(project && project->isFavorite));
    setChecked(isSelectMode && project && project->isSelected);
}

void LMProjectCell::setChecked(bool checked)
{
    isChecked = checked;
    m_checkmark->setHidden(!checked);
    m_overlay->setHidden(!checked);
}

void LMProjectCell::onMore()
{
    if (project && delegate)
        delegate->didTapMore(*this, project, *m_btnMore);
}

void LMProjectCell::didUpdateFavorite(const base::Notification& note)
{
    auto* changed = std::any_cast<Ref<LMLocalProject>>(&note.object);
    if (!changed || !*changed || !project || (*changed)->projectId != project->projectId)
        return;
    project->isFavorite = (*changed)->isFavorite;
    m_favorite->setHidden(!project->isFavorite);
}
