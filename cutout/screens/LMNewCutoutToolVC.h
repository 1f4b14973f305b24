#pragma once

#include <string>
#include <string_view>

#include "cutout/SubjectLifter.h"
#include "cutout/screens/LMCutoutPhotoVC.h"
#include "platform/base/Ref.h"
#include "platform/kit/ProgressHud.h"

namespace ui {
class Button;
class ImageView;
class Label;
}

// The cut-out method chooser ("Cutout" LMNewCutoutToolVC): the photo large and three ways to remove its
// background: painted by hand (custom, on the painted cut-out screen), automatic and face (on this computer
// when the subject model is installed, else by the background-removal service when one is set up). Every finished
// cut-out is saved in the cut-out store first, then handed to the delegate and the chooser leaves, or, when the flow
// began on the home screen, opened as a new design over the chooser. A result that arrives after the chooser is gone is
// still saved, but goes nowhere else. Opening it starts loading the subject model off the main thread, unless the
// screens before it (shell::prepareCutoutLifting) began or ended that load, so that the first Auto or Face does not
// wait for it; while it loads, Auto and Face say so, and one tapped meanwhile shows the load's progress first. The
// model is held while the chooser is open and let go a while after it closes (cutout::SubjectLifter::holdModel).
// Main thread only.
class LMNewCutoutToolVC : public LMCutoutPhotoVC {
public:
    static constexpr const char* kClassName = "LMNewCutoutToolVC";
    static constexpr const char* kFailureMessage = "Cannot process the request now. Please try again later!";
    // Neither the model nor a background-removal service: what is missing, where, and what puts it there.
    static std::string notAvailableMessage();
    static constexpr const char* kLoadingStatus = "Loading the cut-out model...";
    static constexpr const char* kProcessingStatus = "Processing...";
    // Under Auto and Face while the model they use loads.
    static constexpr const char* kModelLoadingNote = "Loading model...";

    enum Mode : int {
        Custom = 0,
        Auto = 1,
        Face = 2,
    };

    LMNewCutoutToolVC()
        : LMCutoutPhotoVC(kClassName)
    {
    }

    int mCutoutMode { Custom };

    void onBackAction();
    void onCustom() { selectMode(Custom); }
    void onAuto() { selectMode(Auto); }
    void onFace() { selectMode(Face); }
    void onNext();
    // The HUD's Cancel during a run on this computer.
    void cancelLift();

    ui::ImageView* igvPreview() const { return m_igvPreview.get(); }
    ui::ImageView* radioMark(int mode) const;
    ui::Button* btnNext() const { return m_btnNext.get(); }
    // The note under Auto or Face that the model loads; null for Custom.
    ui::Label* modelLoadingNoteForTesting(int mode) const;

    ~LMNewCutoutToolVC() override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

private:
    struct Option {
        Ref<ui::View> view;
        Ref<ui::ImageView> picture;
        Ref<ui::ImageView> radio;
        Ref<ui::Label> title;
        // Auto and Face: says while the model loads.
        Ref<ui::Label> note;
    };

    void selectMode(int);
    void showModelLoading(bool);
    // On this computer when it can, else by the service with this matting type, else an alert.
    void run(cutout::LiftKind, std::string_view mattingType);
    // Sends the photo to the service with this matting type; the answer comes back through didRemoveBackground.
    void removeBackground(std::string_view mattingType);
    // The answer of a run, whether the chooser still exists or not; `failure` says why there is no cut-out when
    // the reason is known.
    static void didRemoveBackground(
        const WeakRef<ui::ViewController>&, const Ref<gfx::Image>&, const std::string& failure);
    void handleResult(const Ref<gfx::Image>&, const std::string& failure);
    // The HUD over a run on this computer: the model's load while the run waits for it, then the run's own work.
    static void showLiftProgress(const cutout::LiftProgress&);
    void showFailure(const std::string& message);
    // Still one of its navigation's screens: not popped, not being popped.
    bool isInNavigationStack() const;
    void goBack();

    Ref<ui::Button> m_btnBack;
    Ref<ui::Label> m_lblTitle;
    Ref<ui::ImageView> m_igvPreview;
    Option m_options[3];
    Ref<ui::Button> m_btnNext;
    // The run on this computer under way, and the HUD's Cancel that ends it.
    Ref<cutout::LiftRun> m_lift;
    kit::ProgressHud::CancelOffer m_liftCancelOffer;
    // The model's load its opening began; the load goes on and is kept when the chooser closes.
    Ref<cutout::LiftRun> m_preparation;
    // Keeps the model while the chooser may lift with it; let go when it closes.
    cutout::SubjectLifter::ModelHold m_modelHold;
};
