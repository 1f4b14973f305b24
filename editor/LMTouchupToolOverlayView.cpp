/*
 * Previews a touch-up by sending the picture from a GPU source through the touch-up's filters,
 * then the look's filters, into the render view, with the drawing view as this view's mask.
 * setup() builds that path anew, and the setters change a filter and send the picture down again.
 * resultImage() reads the picture back at the end of the touch-up's own filters and cuts it to the
 * strokes.
 */
#include "editor/LMTouchupToolOverlayView.h"

#include "editor/LMTouchupToolView.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "photoedit/LMEffectFilter.h"
#include "photoedit/LMEffectLook.h"
#include "photoedit/LMTouchupItem.h"
#include "photoedit/SetUpAfterMaking.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

namespace {

std::optional<LM_TOUCHUP_TYPE> kindOf(const Ref<LMTouchupItem>& item)
{
    return item ? item->type : std::nullopt;
}

} // namespace

Ref<LMTouchupToolOverlayView> LMTouchupToolOverlayView::create(gfx::Rect frame)
{
    return setUpAfterMaking(base::makeRef<LMTouchupToolOverlayView>(frame), &LMTouchupToolOverlayView::setupViews);
}

LMTouchupToolOverlayView::LMTouchupToolOverlayView(gfx::Rect frame)
    : ui::View(frame)
{
}

LMTouchupToolOverlayView::~LMTouchupToolOverlayView()
{
    // The board is shared by reference and may outlive this view, so it must not keep a pointer
    // here; a delegate someone else has set since stays.
    if (mDrawingView && mDrawingView->delegate() == this)
        mDrawingView->setDelegate(nullptr);
}

void LMTouchupToolOverlayView::setupViews()
{
    setBackgroundColor(gfx::Color::clear());
    auto flexible = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;
    mRenderView = LMGpuScreenView::create(bounds());
    mRenderView->setAccessibilityIdentifier("mRenderView");
    mRenderView->setAutoresizingMask(flexible);
    mRenderView->setBackgroundColor(gfx::Color::clear());
    mRenderView->setUserInteractionEnabled(false);
    mRenderView->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
    addSubview(mRenderView);

    mDrawingView = kit::DrawingView::create(bounds());
    mDrawingView->setAccessibilityIdentifier("mDrawingView");
    mDrawingView->setAutoresizingMask(flexible);
    mDrawingView->setBackgroundColor(gfx::Color::clear());
    mDrawingView->setLineColor(gfx::Color::black());
    mDrawingView->setDelegate(this);
    mDrawingView->setDrawMode(kit::DrawingMode::Scaled);
    // The board is the mask and not a subview, so touches reach it only through hitTest() and
    // layoutSubviews() has to size it.
    setMask(mDrawingView);
}

void LMTouchupToolOverlayView::clearFilters()
{
    if (mOverlayGPUImageSource)
        mOverlayGPUImageSource->removeAllConsumers();
    mOverlayGPUImageSource = nullptr;
    for (auto& filter : m_chain)
        filter->removeAllConsumers();
    m_chain.clear();
    for (auto& record : m_lookChain)
        record->tearDown();
    m_lookChain.clear();
    mOverlayFilter = nullptr;
    // The strokes go with the filters, so each setup() starts with an empty board.
    if (mDrawingView)
        mDrawingView->clear();
}

void LMTouchupToolOverlayView::reset()
{
    clearFilters();
    touchupItem = nullptr;
    mAutoFixFilter = nullptr;
    m_picture = nullptr;
    mDrawingView->setBackgroundColor(gfx::Color::black());
    setMask(mDrawingView);
}

void LMTouchupToolOverlayView::setup(
    const Ref<gfx::Image>& picture, const Ref<LMTouchupItem>& item, const LMEffectLook& look)
{
    clearFilters();
    mDrawingView->setBackgroundColor(gfx::Color::clear());
    touchupItem = item;
    m_picture = picture;
    mAutoFixFilter = nullptr;
    // Without a usable picture the chain and the source stay empty: resultImage() then gives none
    // and the setters have no filter to change.
    if (!picture || picture->size().width <= 0 || picture->size().height <= 0)
        return;
    auto source = LMGpuStaticImageSource::create(picture);
    auto kind = kindOf(item);
    // The automatic fix filters the whole picture; the brush kinds show only through the strokes.
    setMask(kind == LM_TOUCHUP_TYPE::_AUTO ? nullptr : mDrawingView);
    m_chain = makeTouchupFilters(kind);
    // The cast gives null when the first filter is of another class; the automatic-fix setters
    // then change nothing.
    if (kind == LM_TOUCHUP_TYPE::_AUTO && !m_chain.empty())
        mAutoFixFilter = std::dynamic_pointer_cast<LMGpuBeautyFilter>(m_chain.front());
    // The filters come linked first to last; the preview shows what the picture will be kept as.
    if (!m_chain.empty()) {
        // Joins the ends of the chains. With two look filters the path is source, touch-up
        // filters, first look filter, second look filter, render view; with an empty look the
        // touch-up's last filter feeds the render view directly.
        source->addConsumer(m_chain.front());
        m_lookChain = look.makeChain();
        if (m_lookChain.empty()) {
            m_chain.back()->addConsumer(mRenderView->gpuView());
        } else {
            m_chain.back()->addConsumer(m_lookChain.front()->filter);
            m_lookChain.back()->filter->addConsumer(mRenderView->gpuView());
        }
    }
    // The first filter of the chain is the one setStrength() and strength() work on.
    mOverlayFilter = m_chain.empty() ? nullptr : m_chain.front();
    mOverlayGPUImageSource = source;
    sendPicture();
}

void LMTouchupToolOverlayView::sendPicture()
{
    // The preview waits for each pass, so what it shows is always the chain's latest settings.
    for (auto& filter : m_chain)
        filter->setRunSynchronously(true);
    // Skipped when there is no source, as after reset(), so a setter called then only asks for a
    // redraw.
    if (mOverlayGPUImageSource)
        mOverlayGPUImageSource->transmitTexture();
    setNeedsDisplay();
}

Ref<gfx::Image> LMTouchupToolOverlayView::resultImage()
{
    if (!touchupItem || m_chain.empty() || !m_picture)
        return nullptr;
    // Sent again so that the texture read next comes from the filters' present settings.
    sendPicture();
    // Read from the touch-up's last filter and not from the look's: the picture keeps its look
    // itself, and would otherwise get it twice.
    auto texture = m_chain.back()->outputTexture();
    auto filtered = texture ? LMGpuStaticImageSource::imageFromTexture(*texture) : nullptr;
    if (!filtered || kindOf(touchupItem) == LM_TOUCHUP_TYPE::_AUTO)
        return filtered;
    // The strokes are drawn again at the picture's own pixel size, so the result keeps its resolution
    // whatever the size of the view the user painted on.
    auto pixels = m_picture->pixelSize();
    // A picture of 4000 by 3000 pixels on a board of 400 by 300 turns a stroke 10 wide into one
    // 100 wide in the mask. The board must have the picture's proportions, or the strokes are
    // stretched.
    auto mask = mDrawingView->image(pixels);
    // At scale 1 a unit of the context is one pixel, so the area below is given in pixels.
    auto bitmap = gfx::BitmapContext::create({ double(pixels.width), double(pixels.height) }, 1);
    if (!mask || !bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    gfx::Rect area { 0, 0, double(pixels.width), double(pixels.height) };
    // The clip has to be set before the drawing. What lies outside the strokes stays transparent,
    // which lets the caller lay the result over the source.
    context.clipToMask(area, *mask);
    context.drawImage(*filtered, area);
    return bitmap.value()->makeImage();
}

void LMTouchupToolOverlayView::setAutoFixSize(double value)
{
    // Set for the automatic fix alone; with any other kind the three automatic-fix setters leave
    // the filters as they are and just send the picture again.
    if (mAutoFixFilter)
        mAutoFixFilter->setDistanceNormalizationFactor(float(value));
    sendPicture();
}

void LMTouchupToolOverlayView::setAutoFixEdge(double value)
{
    if (mAutoFixFilter)
        mAutoFixFilter->setEdgeStrength(float(value));
    sendPicture();
}

void LMTouchupToolOverlayView::setAutoFixSmooth(double value)
{
    if (mAutoFixFilter)
        mAutoFixFilter->setSmoothDegree(float(value));
    sendPicture();
}

// Picks the setting by the item's kind: sigma for a blemish, smooth degree for wrinkles and
// airbrush. Other kinds change no filter. The casts guard against a chain whose first filter is
// missing or of another class.
void LMTouchupToolOverlayView::setStrength(double value)
{
    auto kind = kindOf(touchupItem);
    if (kind == LM_TOUCHUP_TYPE::_BLEMISH) {
        if (auto blur = std::dynamic_pointer_cast<LMGpuGaussianBlurFilter>(mOverlayFilter))
            blur->setSigma(float(value));
    } else if (kind == LM_TOUCHUP_TYPE::_WRINKLE || kind == LM_TOUCHUP_TYPE::_AIRBRUSH) {
        if (auto beauty = std::dynamic_pointer_cast<LMGpuBeautyFilter>(mOverlayFilter))
            beauty->setSmoothDegree(float(value));
    }
    sendPicture();
}

double LMTouchupToolOverlayView::strength() const
{
    auto kind = kindOf(touchupItem);
    if (kind == LM_TOUCHUP_TYPE::_BLEMISH) {
        if (auto blur = std::dynamic_pointer_cast<LMGpuGaussianBlurFilter>(mOverlayFilter))
            return blur->sigma();
    } else if (kind == LM_TOUCHUP_TYPE::_WRINKLE || kind == LM_TOUCHUP_TYPE::_AIRBRUSH) {
        if (auto beauty = std::dynamic_pointer_cast<LMGpuBeautyFilter>(mOverlayFilter))
            return beauty->smoothDegree();
    }
    // Kinds without a filter strength, no item and an unexpected filter all end here. The teeth
    // and eye strength is this view's alpha, which LMTouchupToolView keeps.
    return 0;
}

// Replaces the usual search through the subviews, which would not find the board since it is a
// mask. A hidden or disabled overlay gives none, so touches pass to what lies behind.
ui::View* LMTouchupToolOverlayView::hitTest(gfx::Point point, const ui::Event* event)
{
    if (isHidden() || !isUserInteractionEnabled() || !bounds().contains(point))
        return nullptr;
    (void)event;
    return mDrawingView ? static_cast<ui::View*>(mDrawingView.get()) : this;
}

void LMTouchupToolOverlayView::layoutSubviews()
{
    ui::View::layoutSubviews();
    if (mDrawingView)
        mDrawingView->setFrame(bounds());
}

void LMTouchupToolOverlayView::drawingViewDidBeginStroke(kit::DrawingView&)
{
    // The sender is the overlay; LMTouchupToolView posts the same notification with itself as the
    // sender, so an observer bound to one sender misses the other's.
    base::NotificationCenter::defaultCenter().post(updateTouchupToolStatusNotification, this);
}

void LMTouchupToolOverlayView::drawingViewDidEndStroke(kit::DrawingView&)
{
    base::NotificationCenter::defaultCenter().post(updateTouchupToolStatusNotification, this);
}
