#pragma once

#include "platform/ui/lists/ScrollView.h"

class LMCropScrollView;

// Who hears when touches on the crop scroll view start and end; each report is optional.
class LMCropScrollViewTouchDelegate {
public:
    virtual ~LMCropScrollViewTouchDelegate() = default;
    virtual void cropScrollViewTouchesBegan(LMCropScrollView&) { }
    virtual void cropScrollViewTouchesEnded(LMCropScrollView&) { }
    virtual void cropScrollViewTouchesCancelled(LMCropScrollView&) { }
};

// The scroll view that zooms and pans the picture under the crop box; it tells the crop view when a touch
// starts and ends, before handling the touch itself. Main thread only.
class LMCropScrollView : public ui::ScrollView {
public:
    static Ref<LMCropScrollView> create(gfx::Rect frame);
    explicit LMCropScrollView(gfx::Rect frame);

    // Held weakly, apart from the scroll delegate: the crop view that owns this scroll view.
    void setTouchDelegate(WeakRef<LMCropScrollViewTouchDelegate> delegate) { m_touchDelegate = std::move(delegate); }

    void touchesBegan(const ui::TouchSet&, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;

private:
    WeakRef<LMCropScrollViewTouchDelegate> m_touchDelegate;
};
