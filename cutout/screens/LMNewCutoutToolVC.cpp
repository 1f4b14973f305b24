/*
 * Offers three ways to cut out a photo and carries out the chosen one. Custom pushes another
 * screen, while Auto and Face go through run, which uses the on-device lifter if supported, else a
 * configured service, else explains what is missing. Both kinds of answer meet in
 * didRemoveBackground, which passes them to handleResult while this screen is still in the
 * navigation stack and otherwise only saves the image. The Next button is disabled from the start
 * of a run until its answer or its cancellation, which keeps a second run from starting meanwhile.
 */
#include "cutout/screens/LMNewCutoutToolVC.h"

#include <algorithm>
#include <string>

#include "cutout/LMCutoutHelper.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/LMCutoutProAPIHelper.h"
#include "cutout/screens/CutoutScreenParts.h"
#include "photoedit/BundleImages.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"

namespace {

constexpr double kHeaderHeight = 56;
// An option fills this height exactly: the picture's 64 points, then the title from 76 to 98 and
// the loading note from 98 to 112.
constexpr double kOptionsHeight = 112;
constexpr double kOptionSide = 64;
constexpr double kNextHeight = 48;

const gfx::Color kBackground = gfx::Color::fromWhite(0.1);
const gfx::Color kAccent { 1, 0.8, 0, 1 };

struct OptionSpec {
    const char* picture;
    const char* title;
    const char* identifier;
};
// The mode number is the index into this table, so the rows must stay in the order Custom, Auto,
// Face.
constexpr OptionSpec kOptionSpecs[] = {
    { "cutout_method_custom", "Custom", "cutoutCustom" },
    { "cutout_method_auto", "Auto", "cutoutAuto" },
    { "cutout_method_face", "Face", "cutoutFace" },
};

} // namespace

void LMNewCutoutToolVC::viewDidLoad()
{
    view().setBackgroundColor(kBackground);
    m_btnBack = makeCutoutTextButton("Back", "cutoutBack", [this] { onBackAction(); });
    m_btnBack->setTitleColor(gfx::Color::white());
    // Back leaves without losing anything: Escape does the same.
    setEscapeButton(m_btnBack);
    view().addSubview(m_btnBack);
    m_lblTitle = ui::Label::create();
    m_lblTitle->setText("Cut Out");
    m_lblTitle->setFont(text::Font::boldSystemFont(17));
    m_lblTitle->setTextColor(gfx::Color::white());
    m_lblTitle->setTextAlignment(text::TextAlignment::Center);
    view().addSubview(m_lblTitle);

    m_igvPreview = ui::ImageView::create(image);
    m_igvPreview->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_igvPreview->setAccessibilityIdentifier("cutoutPreview");
    view().addSubview(m_igvPreview);

    for (int mode = Custom; mode <= Face; ++mode) {
        const auto& spec = kOptionSpecs[mode];
        auto& option = m_options[mode];
        option.view = ui::View::create({});
        option.picture = ui::ImageView::create(photoedit::bundleImageNamed(spec.picture));
        option.picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        option.view->addSubview(option.picture);
        option.radio = ui::ImageView::create(photoedit::bundleImageNamed("radiobox"));
        option.view->addSubview(option.radio);
        option.title = ui::Label::create();
        option.title->setText(spec.title);
        option.title->setFont(text::Font::systemFont(13));
        option.title->setTextColor(gfx::Color::white());
        option.title->setTextAlignment(text::TextAlignment::Center);
        option.view->addSubview(option.title);
        // Custom does not use the model and gets no note. Its note stays null, so code that goes
        // through the options has to check for that.
        if (mode != Custom) {
            option.note = ui::Label::create();
            option.note->setText(kModelLoadingNote);
            option.note->setFont(text::Font::systemFont(10));
            option.note->setTextColor(kAccent);
            option.note->setTextAlignment(text::TextAlignment::Center);
            option.note->setAccessibilityIdentifier(std::string(spec.identifier) + "Loading");
            option.note->setHidden(true);
            option.view->addSubview(option.note);
        }
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAccessibilityIdentifier(spec.identifier);
        button->setAccessibilityLabel(spec.title);
        button->addAction([this, mode](ui::Control&) { selectMode(mode); }, ui::ControlEvent::TouchUpInside);
        // The layout method gives this button no frame. The mask lets it grow with the option's
        // view, so a tap anywhere on the option selects it.
        button->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        option.view->addSubview(button);
        view().addSubview(option.view);
    }

    m_btnNext = makeCutoutTextButton("Next", "cutoutNext", [this] { onNext(); });
    m_btnNext->setTitleColor(gfx::Color::black());
    m_btnNext->setTitleLabelFont(text::Font::boldSystemFont(17));
    m_btnNext->setBackgroundColor(kAccent);
    m_btnNext->layer().setCornerRadius(kNextHeight / 2);
    view().addSubview(m_btnNext);

    // Selecting comes after the loop because it sets the image of radio marks created there.
    selectMode(Custom);
    // Auto and Face are a tap away: the model's load starts now rather than on that tap, and they say so while it
    // runs.
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    m_modelHold = cutout::SubjectLifter::shared().holdModel();
    // The callback holds the screen weakly, so a slow load does not keep a closed chooser alive.
    // The returned handle is kept so the request can be withdrawn.
    m_preparation = LMCutoutHelper::prepareLifting([weakSelf] {
        if (auto self = std::dynamic_pointer_cast<LMNewCutoutToolVC>(weakSelf.lock()))
            self->showModelLoading(false);
    });
    // The state is read after the request above, so a load which that request has started is
    // counted.
    showModelLoading(cutout::SubjectLifter::shared().isPreparing());
}

LMNewCutoutToolVC::~LMNewCutoutToolVC()
{
    if (m_preparation)
        m_preparation->cancel();
}

void LMNewCutoutToolVC::viewDidDisappear(bool animated)
{
    LMCutoutPhotoVC::viewDidDisappear(animated);
    // Closed rather than covered: no Auto is coming from here.
    if (isInNavigationStack())
        return;
    if (m_preparation)
        m_preparation->cancel();
    // Releasing the hold here does not wait for the destructor, which runs only when the last
    // reference to the screen goes.
    m_modelHold.reset();
}

void LMNewCutoutToolVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    m_btnBack->setFrame({ 8, 6, 72, 44 });
    m_lblTitle->setFrame({ 88, 6, b.width() - 176, 44 });
    // The layout runs from the bottom up and the preview takes what is left. At a height of 800,
    // Next starts at 728, the options at 604, and the preview fills 56 to 592.
    double nextY = b.height() - kNextHeight - 24;
    m_btnNext->setFrame({ 24, nextY, b.width() - 48, kNextHeight });
    double optionsY = nextY - kOptionsHeight - 12;
    m_igvPreview->setFrame({ 16, kHeaderHeight, b.width() - 32, optionsY - kHeaderHeight - 12 });
    // Columns share the width but stop at 160 and are then centred. A width of 390 gives 130 each
    // with no margin; 600 gives 160 each with 60 on either side.
    double width = std::min(b.width() / 3, 160.0);
    double left = (b.width() - width * 3) / 2;
    for (int mode = Custom; mode <= Face; ++mode) {
        auto& option = m_options[mode];
        option.view->setFrame({ left + width * mode, optionsY, width, kOptionsHeight });
        option.picture->setFrame({ (width - kOptionSide) / 2, 8, kOptionSide, kOptionSide });
        option.radio->setFrame({ (width - kOptionSide) / 2 - 6, 2, 18, 18 });
        option.title->setFrame({ 0, kOptionSide + 12, width, 22 });
        if (option.note)
            option.note->setFrame({ 0, kOptionSide + 34, width, 14 });
    }
}

ui::Label* LMNewCutoutToolVC::modelLoadingNoteForTesting(int mode) const
{
    // The range check keeps the index inside the options array. Custom is in range but also gives
    // null, as it has no note.
    return mode >= Custom && mode <= Face ? m_options[mode].note.get() : nullptr;
}

void LMNewCutoutToolVC::showModelLoading(bool loading)
{
    for (auto& option : m_options) {
        if (option.note)
            option.note->setHidden(!loading);
    }
}

ui::ImageView* LMNewCutoutToolVC::radioMark(int mode) const
{
    return mode >= Custom && mode <= Face ? m_options[mode].radio.get() : nullptr;
}

void LMNewCutoutToolVC::selectMode(int mode)
{
    // The mode takes effect only when onNext reads it. A number outside the three modes would
    // leave every mark unselected, and onNext would do nothing.
    mCutoutMode = mode;
    for (auto& option : m_options) {
        if (option.radio)
            option.radio->setImage(photoedit::bundleImageNamed("radiobox"));
    }
    if (auto* radio = radioMark(mode))
        radio->setImage(photoedit::bundleImageNamed("radiobox_selected"));
}

void LMNewCutoutToolVC::onNext()
{
    switch (mCutoutMode) {
    case Custom: {
        auto* navigation = navigationController();
        auto screen = shell::makeCutoutToolScreen(kClassName, "LMCutoutMainVC", { image, isFromHome, delegate });
        if (screen && navigation)
            navigation->pushViewController(screen, true);
        return;
    }
    case Auto:
        run(cutout::LiftKind::Subject, LMCutoutProAPIHelper::API_TYPE_REMOVE_BACKGROUND);
        return;
    case Face:
        // The two arguments name the same task for the two engines: run uses the kind for the
        // on-device lifter and the type for the service.
        run(cutout::LiftKind::Face, LMCutoutProAPIHelper::API_TYPE_FACE_CUTOUT);
        return;
    default:
        return;
    }
}

void LMNewCutoutToolVC::run(cutout::LiftKind kind, std::string_view mattingType)
{
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    // The on-device lifter comes first, so a configured service is used only when lifting is not
    // supported here.
    if (LMCutoutHelper::isSubjectLiftingSupported()) {
        m_btnNext->setEnabled(false);
        // This shows the state before the first progress report: a load still under way appears as
        // a loading bar, and otherwise the processing text is shown.
        showLiftProgress({ cutout::SubjectLifter::shared().loadProgress() });
        // The answer goes to a static function with a weak reference, so a result that arrives
        // after the screen has gone can still be saved.
        m_lift = LMCutoutHelper::lift(
            image, kind,
            [weakSelf](cutout::LiftResult result) { didRemoveBackground(weakSelf, result.image, result.failure); },
            [](cutout::LiftProgress progress) { showLiftProgress(progress); });
        // The offer lasts as long as its handle is kept, so handleResult and cancelLift both reset
        // it along with the lift.
        m_liftCancelOffer = kit::ProgressHud::offerCancel([weakSelf] {
            if (auto self = std::dynamic_pointer_cast<LMNewCutoutToolVC>(weakSelf.lock()))
                self->cancelLift();
        });
        return;
    }
    if (LMCutoutProAPIHelper::shared().isConfigured()) {
        // This route sets neither m_lift nor a cancel offer, so cancelLift has no effect on it.
        removeBackground(mattingType);
        return;
    }
    showFailure(notAvailableMessage());
}

std::string LMNewCutoutToolVC::notAvailableMessage()
{
    // Where the files lie means nothing to a person using the app (it is in the log): what is missing and what
    // puts it there does.
    std::string message = "Automatic cut-out needs the on-device cut-out model or a background-removal service, "
                          "and neither is set up on this computer.";
    // At most one reason is added. A model file named by the environment is reported first, then a
    // missing library, then a missing model. If nothing is reported missing, the general text goes
    // straight to the advice about Custom.
    if (auto missing = cutout::SubjectLifter::shared().missing()) {
        base::log(kClassName, ": no on-device cut-out: ", missing->path.string(), " is missing");
        if (missing->namedByEnvironment)
            message += " VANTOR_SUBJECT_MODEL names a model file that is not there: point it at the cut-out model, "
                       "or unset it to use the one installed with Vantor.";
        else if (missing->part == cutout::SubjectLifter::Missing::Part::Module)
            message += " The cut-out library that comes with Vantor is missing; installing Vantor again puts it in "
                       "place.";
        else
            message += " The on-device cut-out model is not installed; installing Vantor again puts it in place.";
    }
    return message + " Until then, use Custom to cut out by hand.";
}

void LMNewCutoutToolVC::showLiftProgress(const cutout::LiftProgress& progress)
{
    if (progress.loading)
        kit::ProgressHud::showProgress(*progress.loading, kLoadingStatus);
    else
        kit::ProgressHud::showWithStatus(kProcessingStatus);
}

void LMNewCutoutToolVC::removeBackground(std::string_view mattingType)
{
    // The check comes before the button is disabled, since without a photo no answer would come to
    // enable it again.
    if (!image)
        return;
    m_btnNext->setEnabled(false);
    kit::ProgressHud::showWithStatus(kProcessingStatus);
    // Held weakly: the user may leave while the service works.
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    LMCutoutProAPIHelper::shared().removeBackground(
        mattingType, image, [weakSelf](Ref<gfx::Image> cutout) { didRemoveBackground(weakSelf, cutout, {}); });
}

void LMNewCutoutToolVC::didRemoveBackground(
    const WeakRef<ui::ViewController>& weakSelf, const Ref<gfx::Image>& cutout, const std::string& failure)
{
    auto self = std::dynamic_pointer_cast<LMNewCutoutToolVC>(weakSelf.lock());
    // Being alive is not enough: another reference can keep the object after it has left the
    // stack, and its answer must then not reach the delegate or open the editor.
    if (self && self->isInNavigationStack()) {
        self->handleResult(cutout, failure);
        return;
    }
    // The chooser is gone, or on its way out: the work is kept in the store, but nothing is delivered or
    // opened.
    kit::ProgressHud::dismiss();
    // A failed run has nothing to keep, and with the screen gone its failure is not shown.
    if (cutout)
        LMCutoutManager::shared().saveCutoutInBackground(cutout);
}

bool LMNewCutoutToolVC::isInNavigationStack() const
{
    auto* navigation = navigationController();
    if (!navigation)
        return false;
    const auto& stack = navigation->viewControllers();
    return std::any_of(stack.begin(), stack.end(), [this](const auto& screen) { return screen.get() == this; });
}

void LMNewCutoutToolVC::cancelLift()
{
    // The lift is cleared as soon as it is answered, so a cancel that comes too late stops here
    // and does not touch the result.
    if (!m_lift)
        return;
    // Its answer will never come: nothing is saved or delivered, and the chooser is ready for another run.
    m_lift->cancel();
    m_lift = nullptr;
    m_liftCancelOffer.reset();
    kit::ProgressHud::dismiss();
    m_btnNext->setEnabled(true);
}

void LMNewCutoutToolVC::handleResult(const Ref<gfx::Image>& cutout, const std::string& failure)
{
    // The lift, its cancel offer and the progress display end before the outcome is looked at, so
    // an alert or a new screen does not appear under them. After a service run the first two are
    // already empty.
    m_lift = nullptr;
    m_liftCancelOffer.reset();
    kit::ProgressHud::dismiss();
    if (cutout) {
        // The image is saved on both routes, so it is kept even if the delegate no longer exists.
        LMCutoutManager::shared().saveCutoutInBackground(cutout);
        if (!isFromHome) {
            if (auto receiver = delegate.lock())
                receiver->didFinishCutout(cutout);
            goBack();
        } else {
            shell::AppData::shared().openCutoutEditor(cutout, navigationController());
        }
    } else {
        showFailure(failure.empty() ? kFailureMessage : failure);
    }
    // The button is enabled after success as well as failure, because the chooser may still be in
    // the stack when the editor opens over it.
    m_btnNext->setEnabled(true);
}

void LMNewCutoutToolVC::showFailure(const std::string& message)
{
    auto alert = ui::AlertController::create(std::string("Sorry!"), message);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    present(alert, true);
}

void LMNewCutoutToolVC::onBackAction()
{
    goBack();
}

void LMNewCutoutToolVC::goBack()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // The first screen of a navigation has nothing beneath it to return to, so the whole
    // navigation is dismissed instead of popping.
    if (navigation->viewControllers().size() == 1) {
        navigation->dismiss(true);
        return;
    }
    navigation->popViewController(true);
}
