#include "editor/LMEffectView.h"

#include <cmath>
#include <numbers>

#include "editor/FillImageRecord.h"
#include "editor/LMBackupItem.h"
#include "editor/LMObjectViewDelegate.h"
#include "editor/ObjectKindParts.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

using ui::AutoresizingMask;

LMEffectView::LMEffectView(gfx::Rect frame)
    : LMObjectView(frame)
    , m_blankFilter(std::make_shared<LMGpuPassThroughFilter>(false))
{
}

LMEffectView::~LMEffectView()
{
    if (m_stillImageSource)
        m_stillImageSource->removeAllConsumers();
    clearEffectFilters();
    if (m_blankFilter)
        m_blankFilter->removeAllConsumers();
}

bool LMEffectView::hasImage() const
{
    return m_image != nullptr;
}

void LMEffectView::updateFill(
    gfx::Color color, Ref<gfx::Image> newFillImage, std::optional<std::string> newFillImageUrl)
{
    m_fillColor = color;
    m_fillImage = std::move(newFillImage);
    m_fillImageUrl = std::move(newFillImageUrl);
    if (m_fillContainerView)
        m_fillContainerView->setBackgroundColor(m_fillColor);
    if (m_fillImageView)
        m_fillImageView->setImage(m_fillImage);
}

void LMEffectView::setupFillContainer()
{
    if (!m_isBasicShape || m_fillContainerView || !contentView() || !m_imageView)
        return;
    auto bounds = contentView()->bounds();
    auto container = ui::View::create(bounds);
    container->setBackgroundColor(m_fillColor);
    container->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    auto fillPicture = ui::ImageView::create(bounds);
    fillPicture->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    fillPicture->setBackgroundColor(gfx::Color::clear());
    fillPicture->setImage(m_fillImage);
    fillPicture->setContentMode(ui::ContentMode::ScaleAspectFill);
    fillPicture->setClipsToBounds(true);
    container->addSubview(fillPicture);
    // The rendered shape becomes the fill's mask, so the fill shows only inside the shape's silhouette.
    m_imageView->removeFromSuperview();
    container->setMask(m_imageView);
    if (m_outlineImageView && m_outlineImageView->superview() == contentView().get())
        contentView()->insertSubviewAbove(container, *m_outlineImageView);
    else
        contentView()->insertSubview(container, 0);
    m_fillContainerView = container;
    m_fillImageView = fillPicture;
}

void LMEffectView::setShadowOpacity(double opacity)
{
    _shadowOpacity = opacity;
    if (contentView())
        contentView()->layer().setShadowOpacity(_shadowDistance != 0 ? _shadowOpacity : 0);
}

void LMEffectView::applyShadowDistance(double distance)
{
    _shadowDistance = distance;
    updateDropShadow();
}

void LMEffectView::applyShadowAngle(double angle)
{
    _shadowAngle = angle;
    updateDropShadow();
}

void LMEffectView::applyOutlineWidth(double width)
{
    _outlineWidth = width;
    if (m_outlineImageView)
        updateOutline();
}

void LMEffectView::applyOutlineColor(std::optional<gfx::Color> color)
{
    _outlineColor = color;
    if (m_outlineImageView)
        updateOutline();
}

void LMEffectView::applyFillPlacement(const FillImageRecord& fill)
{
    fill.applyPlacement(m_fillImageAngle, m_fillImageScale, m_fillImageView.get());
}

void LMEffectView::updateDropShadow()
{
    if (!contentView())
        return;
    auto& layer = contentView()->layer();
    if (_shadowDistance == 0) {
        layer.setShadowOffset({ 0, 0 });
        layer.setShadowOpacity(0);
        return;
    }
    layer.setShadowOffset({ _shadowDistance * std::cos(_shadowAngle), _shadowDistance * std::sin(_shadowAngle) });
    layer.setShadowOpacity(_shadowOpacity);
}

void LMEffectView::setupImageView(ui::View* container)
{
    auto self = std::static_pointer_cast<LMObjectView>(shared_from_this());
    backupManager()->delegate
        = WeakRef<LMBackupManagerDelegate>(std::static_pointer_cast<LMBackupManagerDelegate>(self));
    if (!container)
        return;
    if (m_imageView)
        m_imageView->removeFromSuperview();
    if (m_outlineImageView)
        m_outlineImageView->removeFromSuperview();
    auto bounds = container->bounds();
    m_imageView = LMGpuScreenView::create(bounds);
    m_imageView->setBackgroundColor(gfx::Color::clear());
    if (m_isSticker) {
        m_imageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    } else {
        m_imageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight
            | AutoresizingMask::FlexibleLeftMargin | AutoresizingMask::FlexibleRightMargin
            | AutoresizingMask::FlexibleTopMargin | AutoresizingMask::FlexibleBottomMargin);
    }
    m_imageView->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
    container->insertSubview(m_imageView, 0);
    if (m_isSticker) {
        m_outlineImageView = ui::ImageView::create(bounds);
        m_outlineImageView->setBackgroundColor(gfx::Color::clear());
        m_outlineImageView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
        m_outlineImageView->setContentMode(ui::ContentMode::ScaleToFill);
        container->insertSubview(m_outlineImageView, 0);
        m_outlineImageView->setHidden(true);
    }
    deleteImage();
    m_effectStrength = 1.0;
    resetAdjustList();
}

void LMEffectView::setImage(Ref<gfx::Image> newImage, std::optional<std::string> webUrl, bool resetFrame)
{
    // A picture without area cannot be framed (its aspect divides by zero); it counts as none.
    if (newImage) {
        auto size = newImage->size();
        if (!(size.width > 0 && size.height > 0 && std::isfinite(size.width) && std::isfinite(size.height)))
            newImage = nullptr;
    }
    if (!newImage) {
        if (!m_image)
            deleteImage();
        return;
    }
    m_originalImage = newImage;
    m_image = newImage;
    m_imageWebUrl = webUrl.value_or("");
    if (m_imageView) {
        m_imageView->setHidden(false);
        m_imageView->setUserInteractionEnabled(true);
    }
    if (resetFrame) {
        if (!contentView())
            return;
        auto content = contentView()->bounds().size;
        auto picture = m_image->size();
        if (!m_isSticker) {
            m_imageView->setTransform(gfx::AffineTransform::identity());
            setFlipHorizontal(false);
            setFlipVertical(false);
            double scale = std::max(content.width / picture.width, content.height / picture.height);
            double width = picture.width * scale, height = picture.height * scale;
            auto contentFrame = contentView()->frame();
            m_imageView->setFrame(
                { -(width - contentFrame.width()) / 2, -(height - contentFrame.height()) / 2, width, height });
            m_imageView->layoutIfNeeded();
        } else {
            double width, height;
            if (content.height < content.width) {
                width = picture.width * content.height / picture.height;
                height = content.height;
            } else {
                width = content.width;
                height = picture.height * content.width / picture.width;
            }
            setBounds({ 0, 0, width + 30, height + 30 });
        }
    }
    reloadImage();
    if (m_isSticker) {
        if (!m_isBasicShape && m_imageView) {
            auto mask = ui::ImageView::create(m_imageView->bounds());
            mask->setImage(m_image);
            m_imageView->setMask(mask);
        }
        if (m_outlineImageView)
            updateOutline();
        updateDropShadow();
    }
}

void LMEffectView::reloadImage()
{
    updateAddPhotoButton();
    if (!m_image) {
        showBlankImage();
        return;
    }
    clearEffectFilters();
    m_stillImageSource = LMGpuStaticImageSource::create(m_image);
    buildEffectFilters();
}

void LMEffectView::showBlankImage()
{
    m_blankFilter->removeAllConsumers();
    if (m_imageView) {
        m_blankFilter->addConsumer(m_imageView->gpuView());
        m_imageView->gpuView()->drawRect();
    }
}

void LMEffectView::setAddPhotoButtonHidden(bool hidden)
{
    if (m_btnAddPhoto)
        m_btnAddPhoto->setHidden(hidden);
}

void LMEffectView::updateAddPhotoButton()
{
    if (!m_btnAddPhoto)
        return;
    bool has = hasImage();
    m_btnAddPhoto->setHidden(has);
    m_btnAddPhoto->setUserInteractionEnabled(!has);
}

void LMEffectView::deleteImage()
{
    m_image = nullptr;
    m_originalImage = nullptr;
    m_imageWebUrl.clear();
    reloadImage();
    if (m_outlineImageView)
        m_outlineImageView->setHidden(true);
    if (m_imageView) {
        m_imageView->setUserInteractionEnabled(false);
        m_imageView->setHidden(true);
    }
}

void LMEffectView::flipHorizontal()
{
    mirrorObjectView(*this, m_imageView.get(), true);
}

void LMEffectView::flipVertical()
{
    mirrorObjectView(*this, m_imageView.get(), false);
}

void LMEffectView::rotateLeft()
{
    turnQuarter(m_imageView.get(), -1);
}

void LMEffectView::rotateRight()
{
    turnQuarter(m_imageView.get(), 1);
}

std::optional<LMAnyDictionary> LMEffectView::frameInfo() const
{
    if (!m_imageView)
        return std::nullopt;
    return frameDictionary(*m_imageView);
}

void LMEffectView::setFrameInfo(const std::any& value)
{
    if (m_imageView)
        applyFrameDictionary(*m_imageView, value);
}

void LMEffectView::layoutSubviews()
{
    LMObjectView::layoutSubviews();
    if (m_imageView && m_imageView->mask())
        m_imageView->mask()->setFrame(m_imageView->bounds());
    if (m_fillContainerView && m_fillContainerView->mask())
        m_fillContainerView->mask()->setFrame(m_fillContainerView->bounds());
}

Ref<gfx::Image> LMEffectView::renderedImageForTesting() const
{
    if (!m_imageView)
        return nullptr;
    return m_imageView->layer().contents();
}

bool LMEffectView::addPhotoButtonTakesTap(ui::GestureRecognizer& recognizer) const
{
    auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
    if (!tap || tap->numberOfTapsRequired() != 1 || !m_btnAddPhoto || m_btnAddPhoto->isHidden()
        || !m_btnAddPhoto->isUserInteractionEnabled() || !m_btnAddPhoto->isEnabled() || !isUserInteractionEnabled()
        || isHidden())
        return false;
    return m_btnAddPhoto->bounds().contains(recognizer.location(m_btnAddPhoto.get()));
}
