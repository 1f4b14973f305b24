/*
 * Runs the sticker flow from typed words to a handed-on picture. onCreate composes the prompt and
 * chains two asynchronous steps of the base class, generation and then background removal, whose
 * callbacks receive the living screen as an argument instead of capturing it. finishWithImage
 * takes both results and handOn picks the destination from isFromStartPage, so the inputs must be
 * applied before the flow ends.
 */
#include "cutout/screens/LMAICreateStickerVC.h"

#include "cutout/LMAICategoryItem.h"
#include "cutout/LMAIGeneration.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "cutout/screens/LMAIStripCell.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"

using namespace aiviews;

void LMAICreateStickerVC::applyAICreateInputs(const shell::LMAICreateInputs& inputs)
{
    isFromStartPage = inputs.isFromStartPage;
    delegate = inputs.delegate;
}

void LMAICreateStickerVC::loadView()
{
    auto root = headedRoot("AI Sticker", [this] { onBack(); });
    double width = root->bounds().width();
    double height = root->bounds().height();
    double y = onlinemedia::kHeaderHeight + 8;
    addPromptAndStrips(*root, y, "Choose a style", "See all");
    auto create = createButton({ kMargin, height - 84, width - 2 * kMargin, 52 });
    create->addAction([this](ui::Control&) { onCreate(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(create);
    setView(root);
}

void LMAICreateStickerVC::viewDidLoad()
{
    setUpPromptAndStrips(std::string(cutout::rawValue(cutout::LM_AI_STYLE_TAG::sticker_featured)));
}

void LMAICreateStickerVC::onCreate()
{
    auto prompt = txtPrompt.lock();
    auto composed = cutout::composeStickerPrompt(
        prompt ? prompt->text() : std::string(), mSelectedStyle ? mSelectedStyle->caption : std::string());
    // The casts in these callbacks hold because generate and removeBackground pass back the same
    // object they were called on.
    generate(composed, mSelectedSizeType, [](LMAIPromptVC& self, const Ref<gfx::Image>& image) {
        auto& screen = static_cast<LMAICreateStickerVC&>(self);
        // Runs before background removal, so a removal that fails does not skip it.
        shell::AppData::shared().addAIImages(screen.mSelectedSizeType);
        screen.removeBackground(
            image, [](LMAIPromptVC& owner, const Ref<gfx::Image>& picture, const Ref<gfx::Image>& cutout) {
                static_cast<LMAICreateStickerVC&>(owner).finishWithImage(picture, cutout);
            });
    });
}

void LMAICreateStickerVC::finishWithImage(const Ref<gfx::Image>& image, const Ref<gfx::Image>& cutoutImage)
{
    // Closes the indicator that removeBackground put up; the base class takes it down itself only
    // when the screen is gone.
    kit::ProgressHud::dismiss();
    if (cutoutImage) {
        LMCutoutManager::shared().saveCutout(cutoutImage);
        handOn(cutoutImage);
        return;
    }
    // A picture with its background is no cut-out: it is not stored as one, and the user hears why.
    auto weakSelf = base::weakSelf(this);
    // The OK action keeps the picture alive but holds the screen weakly, so nothing is handed on
    // once the screen no longer exists.
    shell::AlertRequest alert { "Sorry!",
        std::string("The background of this sticker could not be removed, so it was not saved to your cut-outs."),
        { { "OK", shell::AlertRequest::Action::Style::Default, [weakSelf, image] {
               if (auto self = weakSelf.lock())
                   self->handOn(image);
           } } } };
    // Without an alert there will be no OK tap to continue the flow, so the picture moves on at
    // once.
    if (!shell::presentAlertController(this, std::move(alert)))
        handOn(image);
}

void LMAICreateStickerVC::handOn(const Ref<gfx::Image>& sticker)
{
    // The receiver hears of the picture before the pop, and the screen closes even when the
    // receiver is already gone.
    if (!isFromStartPage) {
        if (auto receiver = delegate.lock())
            receiver->didCreateAIImage(sticker);
        onBack();
        return;
    }
    shell::AppData::shared().openCutoutEditor(sticker, navigationController());
}
