#pragma once

#include <vector>

#include "photoedit/LMEffectLook.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/View.h"

class LMEffectFilter;
class LMGpuBaseFilter;
class LMGpuBeautyFilter;
class LMGpuScreenView;
class LMGpuStaticImageSource;
class LMTouchupItem;
namespace gfx {
class Image;
}

// The preview of a running touch-up over the picture: the picture through the touch-up's GPU filters and then
// through the look the picture is kept with (its effect and adjustments), shown in full for the automatic fix
// and, for the brush kinds, only where the freehand board (its mask) has strokes. Every touch on it goes to
// the board. Main thread.
class LMTouchupToolOverlayView final : public ui::View, public kit::DrawingViewDelegate {
public:
    static Ref<LMTouchupToolOverlayView> create(gfx::Rect frame);
    explicit LMTouchupToolOverlayView(gfx::Rect frame);
    ~LMTouchupToolOverlayView() override;

    void setupViews();
    // Builds the item's filter chain over the picture, followed by the look's, and sends the picture down it
    // once.
    void setup(const Ref<gfx::Image>& picture, const Ref<LMTouchupItem>& item, const LMEffectLook& look = {});
    // Drops the chain and the strokes.
    void clearFilters();
    // No tool: no chain, no item, the board black (so nothing of the preview shows) and the mask again.
    void reset();

    // The touched-up picture at the picture's full pixel size, without the look (the picture keeps that
    // itself): whole for the automatic fix, else only where strokes were drawn (their shape scaled from the
    // board to the picture's pixels). None without an item or a chain.
    Ref<gfx::Image> resultImage();

    void setAutoFixSize(double);
    void setAutoFixEdge(double);
    void setAutoFixSmooth(double);
    // The brush kinds' strength: the blur's sigma or the beauty filter's smooth degree.
    void setStrength(double);
    double strength() const;

    View* hitTest(gfx::Point, const ui::Event*) override;
    void layoutSubviews() override;
    void drawingViewDidBeginStroke(kit::DrawingView&) override;
    // A stroke only joins the undo history when it ends: the status is told again then.
    void drawingViewDidEndStroke(kit::DrawingView&) override;

    Ref<kit::DrawingView> mDrawingView;
    Ref<LMGpuStaticImageSource> mOverlayGPUImageSource;
    Ref<LMGpuBaseFilter> mOverlayFilter;
    Ref<LMGpuBeautyFilter> mAutoFixFilter;
    Ref<LMTouchupItem> touchupItem;

private:
    Ref<LMGpuScreenView> mRenderView;

    void sendPicture();

    // Every filter of the touch-up's chain, first to last; the last feeds the look's chain, or the render view
    // when the look is empty.
    std::vector<Ref<LMGpuBaseFilter>> m_chain;
    std::vector<Ref<LMEffectFilter>> m_lookChain;
    Ref<gfx::Image> m_picture;
};
