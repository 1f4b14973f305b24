#pragma once

#include "cutout/screens/LMCutoutBaseVC.h"
#include "platform/gfx/Size.h"
#include "shell/CutoutInputs.h"

namespace ui {
class GestureRecognizer;
}

// The base of the cut-out screens opened with a photo: the photo, whether the flow began on the home screen
// and who receives the finished cut-out, as the opener hands them over; each logs its name when it appears.
// Main thread only.
class LMCutoutPhotoVC : public LMCutoutBaseVC, public shell::LMCutoutToolInputReceiver {
public:
    Ref<gfx::Image> image;
    bool isFromHome { false };
    WeakRef<shell::LMCutoutToolDelegate> delegate;

    void applyCutoutToolInputs(const shell::LMCutoutToolInputs&) override;
    void viewWillAppear(bool animated) override;

protected:
    // `screenName` is the name analytics know the screen by.
    explicit LMCutoutPhotoVC(const char* screenName)
        : m_screenName(screenName)
    {
    }

private:
    const char* m_screenName;
};

// The base of the cut-out screens that work on the photo itself (painted and shape): the photo's size fitted
// to the screen upright and turned, and the one of the two the screen is in now. The photo reaches the left
// edge, so while such a screen shows a stroke or drag from there is not a swipe back; its Back button stays.
class LMCutoutFittedPhotoVC : public LMCutoutPhotoVC {
public:
    gfx::Size poraritSize;
    gfx::Size landScapeSize;
    gfx::Size layoutImageSize;

    // A turn of the screen takes the size for the new orientation; the drawing keeps its frame.
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool allowsEdgeSwipeBack() const override { return false; }

protected:
    using LMCutoutPhotoVC::LMCutoutPhotoVC;

    // Fits the photo to the view for both orientations and takes the size of the current one.
    void fitPhotoToView();
    // The photo's frame, centred in `area`.
    gfx::Rect centeredPhotoFrame(gfx::Rect area) const;

private:
    bool m_isLandscape { false };
    // The navigation's edge swipe and whether it was on when this screen came, given back when it goes: held
    // apart from the navigation, which a pop may already have left.
    WeakRef<ui::GestureRecognizer> m_edgeSwipe;
    bool m_edgeSwipeWasEnabled { false };
};
