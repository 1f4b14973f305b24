/*
 * Shows one animated GIF as a canvas object, keeping the picture, its web address and the backdrop
 * colour together. New pictures enter through setGIF, which may first fit the geometry; both it
 * and clearGIF end in installGIF, where the image view and gifImage change together. Reading a
 * record, copying and making a new object pass no resize, so a size already chosen stands. Export
 * doesn't draw the live view: it rebuilds the picture as a layer from the GIF's data and the
 * view's current placement.
 */
#include "editor/LMGIFObjectView.h"

#include <cmath>

#include "editor/GifContentsAnimation.h"
#include "editor/ObjectKindParts.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/NotificationCenter.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "shell/HexColor.h"

using ui::AutoresizingMask;

// Setup runs as a second step because virtual calls made inside a base constructor would not reach
// this class's overrides.
Ref<LMGIFObjectView> LMGIFObjectView::create(gfx::Rect frame)
{
    return setUpAfterMaking(Ref<LMGIFObjectView>(new LMGIFObjectView(frame)), &LMGIFObjectView::initWithFrame);
}

LMGIFObjectView::LMGIFObjectView(gfx::Rect frame)
    : LMObjectView(frame)
    , isSticker(false)
    , _objectBackgroundColor(shell::colorFromHexString("#53D6FB"))
{
}

LMGIFObjectView::~LMGIFObjectView() = default;

void LMGIFObjectView::initWithFrame()
{
    LMObjectView::initWithFrame();
    setObjectViewType(LMObjectViewType::gif);
    setHasContentInset(true);
    isSticker = true;
    // The base setup must already have made the content view, since its bounds are used here
    // unchecked.
    auto view = kit::AnimatedImageView::create(contentView()->bounds());
    view->setBackgroundColor(gfx::Color::clear());
    view->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // Stretches the picture to whatever frame the view has, so keeping the GIF's aspect is up to
    // the code that sizes the object.
    view->setContentMode(ui::ContentMode::ScaleToFill);
    view->setAccessibilityIdentifier("imageView");
    contentView()->insertSubview(view, 0);
    imageView = view;
    setupHandlesAndGestures();
}

// The margin is taken off each side, which is why load and setGIF add twice globalInset to a
// content size.
void LMGIFObjectView::setupContentView()
{
    addContentView(bounds().insetBy(globalInset, globalInset), gfx::Color::clear(), false);
}

// The colour is kept while the background is off, so this and setObjectBackgroundColor may be
// called in either order.
void LMGIFObjectView::setEnableBackground(bool enabled)
{
    _enableBackground = enabled;
    if (contentView())
        contentView()->setBackgroundColor(enabled ? _objectBackgroundColor : gfx::Color::clear());
}

void LMGIFObjectView::setObjectBackgroundColor(std::optional<gfx::Color> color)
{
    _objectBackgroundColor = color;
    if (contentView())
        contentView()->setBackgroundColor(_enableBackground ? color : gfx::Color::clear());
}

// Without a web address the former one is dropped. gifLocalUrl isn't touched: a save that stores
// data compares m_localUrlImage with gifImage before using that file again.
void LMGIFObjectView::setGIF(Ref<kit::AnimatedImage> gif, std::optional<std::string> webUrl, bool resize)
{
    if (!gif) {
        clearGIF();
        return;
    }
    gifWebUrl = webUrl.value_or("");
    if (resize && contentView()) {
        auto content = contentView()->bounds().size;
        auto image = gif->size();
        if (isSticker) {
            // The content's shorter side is kept and the other follows the GIF: content 100 by 200
            // with a GIF of 50 by 25 becomes 100 by 50.
            gfx::Size size = content.height >= content.width
                ? gfx::Size { content.width, image.height * content.width / image.width }
                : gfx::Size { image.width * content.height / image.height, content.height };
            setBounds({ 0, 0, size.width + 2 * globalInset, size.height + 2 * globalInset });
        } else {
            // The frames below are worked out for an untransformed view, so its transform and the
            // flip flags are reset first.
            imageView->setTransform(gfx::AffineTransform::identity());
            setFlipHorizontal(false);
            setFlipVertical(false);
            double cw = contentView()->frame().width(), ch = contentView()->frame().height();
            double iw = image.width, ih = image.height;
            if (ih < iw) {
                double a = ch * iw / ih;
                // Covers the content and centres the overflow: a 200 by 100 GIF in 100 by 100
                // gives a = 200 and the frame (-50, 0, 200, 100).
                imageView->setFrame(cw > a ? gfx::Rect { 0, (ch - cw * ih / iw) / 2, cw, cw * ih / iw }
                                           : gfx::Rect { (cw - a) / 2, 0, a, ch });
            } else {
                double b = cw * ih / iw;
                imageView->setFrame(ch > b ? gfx::Rect { (cw - ch * iw / ih) / 2, 0, ch * iw / ih, ch }
                                           : gfx::Rect { 0, (ch - b) / 2, cw, b });
            }
            imageView->layoutIfNeeded();
        }
    }
    // Installed after the resize, so listeners to the content notification find the new geometry.
    installGIF(std::move(gif));
}

void LMGIFObjectView::installGIF(Ref<kit::AnimatedImage> gif)
{
    gifImage = gif;
    imageView->setUserInteractionEnabled(gif != nullptr);
    imageView->setHidden(gif == nullptr);
    imageView->setAnimatedImage(gif);
    if (gif)
        imageView->startAnimating();
    // Off the canvas (an object being read or made) nothing looks at it yet: listing it there tells of it.
    if (superview())
        base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
}

void LMGIFObjectView::clearGIF()
{
    gifWebUrl.clear();
    installGIF(nullptr);
}

Ref<LMGIFObjectView> LMGIFObjectView::makeCopy()
{
    // Made from bounds, which a rotation leaves alone; the transform is applied at the end. The
    // copy shares the decoded GIF.
    auto copy = LMGIFObjectView::create(bounds());
    copyObjectState(*this, *copy);
    copyContentLook(*this, *copy);
    copy->setEnableBackground(_enableBackground);
    copy->setObjectBackgroundColor(_objectBackgroundColor);
    copy->setGIF(gifImage, gifWebUrl, false);
    copy->setTransform(transform());
    return copy;
}

bool LMGIFObjectView::isAnimatedForExport() const
{
    return gifPlaysInExport(gifImage);
}

std::optional<double> LMGIFObjectView::exportAnimationLength() const
{
    return gifExportLength(gifImage);
}

void LMGIFObjectView::stopAnimating()
{
    if (imageView)
        imageView->stopAnimating();
}

void LMGIFObjectView::resumeAnimating()
{
    // Stopping leaves gifImage in place, so it tells whether there is anything to restart.
    if (imageView && gifImage)
        imageView->startAnimating();
}

void LMGIFObjectView::fillExportLayer(ui::Layer& objectLayer, double s)
{
    if (!gifImage || !imageView || !contentView())
        return;
    // The content's mirror on top of the object's own turn, its opacity and its background.
    auto content = contentView()->transform();
    // Only the linear part is taken, with zero offsets, so the content's transform cannot shift
    // the layer.
    objectLayer.setAffineTransform(gfx::AffineTransform(content.a, content.b, content.c, content.d, 0, 0)
                                       .concatenating(objectLayer.affineTransform()));
    objectLayer.setOpacity(contentView()->alpha());
    objectLayer.setBackgroundColor(_enableBackground ? _objectBackgroundColor : gfx::Color::clear());
    // The view names its decoded frames "frame"; this is its place in the content view.
    auto place = static_cast<const ui::View&>(*imageView).frame();
    auto inner = ui::Layer::create();
    // Only this placement is scaled by s: with s = 2, a view at (0, -50, 100, 200) gives (0, -100,
    // 200, 400).
    inner->setFrame({ s * place.minX(), s * place.minY(), s * place.width(), s * place.height() });
    if (auto animation = gifContentsAnimation(gifImage->data()))
        inner->addAnimation(animation, "contents");
    objectLayer.addSublayer(inner);
}
