#pragma once

#include <functional>

#include "platform/ui/lists/ScrollView.h"

// The scroll view that zooms and pans the picture under the crop box; it tells the crop view when a touch
// starts and ends, before handling the touch itself. Main thread only.
class LMCropScrollView : public ui::ScrollView {
public:
    static Ref<LMCropScrollView> create(gfx::Rect frame);
    explicit LMCropScrollView(gfx::Rect frame);

    std::function<void()> touchesBeganBlock;
    std::function<void()> touchesEndedBlock;
    std::function<void()> touchesCancelledBlock;

    void touchesBegan(const ui::TouchSet&, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override;
};
