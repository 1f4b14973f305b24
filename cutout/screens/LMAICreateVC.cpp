/*
 * Turns a description, a style and a size into a picture and routes it on. Outside standard mode
 * the picture goes through background removal and then to finishWithImage. In standard mode it
 * goes to the result screen when the flow began at the start page, else to the image wizard when
 * cropping is enabled, else straight to finishWithImage. That method is the common end: it stores
 * a cut-out if there is one, then either answers the delegate and closes, or opens an editor. The
 * inputs must be applied before creation starts, as they decide the route.
 */
#include "cutout/screens/LMAICreateVC.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "cutout/LMAICategoryItem.h"
#include "cutout/LMAIGeneration.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMAIResultVC.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "cutout/screens/LMAIStripCell.h"
#include "cutout/screens/LMAIStyleListVC.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "shell/LMTapticEngine.h"

using namespace aiviews;

void LMAICreateVC::applyAICreateInputs(const shell::LMAICreateInputs& inputs)
{
    isFromStartPage = inputs.isFromStartPage;
    isEnableCropCutout = inputs.isEnableCropCutout;
    delegate = inputs.delegate;
}

void LMAICreateVC::loadView()
{
    auto root = headedRoot("AI Image", [this] { onBack(); });
    double width = root->bounds().width();
    double height = root->bounds().height();

    double y = onlinemedia::kHeaderHeight + 4;
    // Left empty here because the wording depends on the mode; setupViews fills it in, as it does
    // the "See all" button below.
    auto title = sectionLabel("", { kMargin, y, width - 2 * kMargin, 24 });
    title->setAccessibilityIdentifier("lblDescribeTitle");
    root->addSubview(title);
    lblDescribeTitle = title;
    y += 30;

    // Takes y by reference and moves it past the prompt and both strips, so the size row lands
    // beneath them whatever their heights.
    btnStyleSeeAll = addPromptAndStrips(*root, y, "2. Choose a style", "");
    y += 12;

    auto layout = ui::View::create({ 0, y, width, 80 });
    layout->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    layout->addSubview(sectionLabel("3. Choose a size", { kMargin, 0, width - 2 * kMargin, 28 }));
    // Three buttons share the row with two gaps of 8. If kMargin were 16, a 390 wide screen would
    // give (390 - 32 - 16) / 3 = 114 each, at x 16, 138 and 260, ending at 374.
    double buttonWidth = (width - 2 * kMargin - 16) / 3;
    const std::pair<const char*, shell::OpenAI_SIZE_TYPE> sizes[] = { { "Square", shell::OpenAI_SIZE_TYPE::square },
        { "Landscape", shell::OpenAI_SIZE_TYPE::landscape }, { "Portrait", shell::OpenAI_SIZE_TYPE::portrait } };
    // Paired with sizes by index: reordering one array alone would make selectSize outline a
    // different button from the one tapped.
    WeakRef<ui::Button>* outlets[] = { &btnLayoutSquare, &btnLayoutLandscape, &btnLayoutPortrait };
    for (size_t i = 0; i < 3; ++i) {
        auto [name, size] = sizes[i];
        // The name serves as both title and identifier suffix, so "Square" becomes
        // "btnLayoutSquare"; changing a title changes the identifier too.
        auto button = textButton(
            name, { kMargin + double(i) * (buttonWidth + 8), 34, buttonWidth, 40 }, std::string("btnLayout") + name);
        button->layer().setCornerRadius(8);
        button->layer().setBorderColor(gfx::Color::fromRGBA8(0x2f, 0x80, 0xed));
        button->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
        button->addAction([this, size](ui::Control&) { selectSize(size); }, ui::ControlEvent::TouchUpInside);
        layout->addSubview(button);
        *outlets[i] = button;
    }
    root->addSubview(layout);
    // The outlets are weak references; the view tree owns the views, so each use has to lock
    // first.
    viewLayout = layout;

    auto create = createButton({ kMargin, height - 84, width - 2 * kMargin, 52 });
    create->addAction([this](ui::Control&) { onCreate(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(create);
    setView(root);
}

void LMAICreateVC::viewDidLoad()
{
    setupViews();
}

// Applies the standard texts first, then lets the app icon and emoji modes overwrite what differs.
// Emoji has no "See all" title of its own and keeps the standard one.
void LMAICreateVC::setupViews()
{
    if (auto title = lblDescribeTitle.lock())
        title->setText("1. Describe any image");
    setUpPromptAndStrips(std::string(cutout::rawValue(cutout::LMAICategoryItem::stripCategory(mAICreateMode))));
    // Goes through selectSize although the field already starts as square, because the outline is
    // drawn only there.
    selectSize(shell::OpenAI_SIZE_TYPE::square);
    // The counts are the generation service's; without one no count is promised.
    bool counted = cutout::hasGenerationService();
    // The number is part of a fixed text and is not taken from the loaded styles.
    if (auto seeAll = btnStyleSeeAll.lock())
        seeAll->setTitle(std::string(counted ? "See all (448)" : "See all"));
    auto layout = viewLayout.lock();
    if (mAICreateMode == services::LMAICreateMode::app_icon) {
        if (auto title = lblDescribeTitle.lock())
            title->setText("1. Describe any app icon");
        if (auto seeAll = btnStyleSeeAll.lock())
            seeAll->setTitle(std::string(counted ? "See all (53)" : "See all"));
        // With the size row hidden its buttons cannot be tapped, so the square selected above
        // stays in force.
        if (layout)
            layout->setHidden(true);
    } else if (mAICreateMode == services::LMAICreateMode::emoji) {
        if (auto title = lblDescribeTitle.lock())
            title->setText("1. Describe any emoji");
        // Replaces the placeholder that setUpPromptAndStrips set, so it has to come after that
        // call.
        if (auto prompt = txtPrompt.lock())
            prompt->setPlaceholder("example: happy with starry eyes");
        if (layout)
            layout->setHidden(true);
    }
}

void LMAICreateVC::selectSize(shell::OpenAI_SIZE_TYPE size)
{
    mSelectedSizeType = size;
    // Clearing all three borders first means the previous choice need not be known.
    for (auto* weak : { &btnLayoutSquare, &btnLayoutLandscape, &btnLayoutPortrait }) {
        if (auto button = weak->lock())
            button->layer().setBorderWidth(0);
    }
    // Whatever is neither square nor landscape counts as portrait.
    auto& chosen = size == shell::OpenAI_SIZE_TYPE::square
        ? btnLayoutSquare
        : (size == shell::OpenAI_SIZE_TYPE::landscape ? btnLayoutLandscape : btnLayoutPortrait);
    if (auto button = chosen.lock())
        button->layer().setBorderWidth(3);
}

std::string LMAICreateVC::composedPrompt() const
{
    auto prompt = txtPrompt.lock();
    return cutout::composePrompt(
        mAICreateMode, prompt ? prompt->text() : std::string(), mSelectedStyle ? mSelectedStyle->caption : "");
}

void LMAICreateVC::onCreate()
{
    createImage();
}

void LMAICreateVC::createImage()
{
    // Composed once and captured by value, so that the result screen gets the words that made this
    // picture even if the field or style changes meanwhile.
    auto composed = composedPrompt();
    generate(composed, mSelectedSizeType, [composed](LMAIPromptVC& self, const Ref<gfx::Image>& image) {
        static_cast<LMAICreateVC&>(self).handleCreatedImage(image, composed);
    });
}

void LMAICreateVC::handleCreatedImage(const Ref<gfx::Image>& image, const std::string& prompt)
{
    shell::AppData::shared().addAIImages(mSelectedSizeType);
    if (mAICreateMode != services::LMAICreateMode::standard) {
        // On-device lifting is not offered here, so emoji and app icons go through the removal service.
        removeBackground(image, [](LMAIPromptVC& self, const Ref<gfx::Image>& picture, const Ref<gfx::Image>& cutout) {
            static_cast<LMAICreateVC&>(self).finishWithImage(picture, cutout);
        });
        return;
    }
    if (isFromStartPage) {
        auto result = LMAIBaseVC::instantiate<LMAIResultVC>();
        if (!result) {
            base::log("LMAICreateVC: the AI result screen (LMAIResultVC) is not registered");
            return;
        }
        // All inputs are set before the push, so they are in place when the result screen comes
        // up.
        result->prompt = prompt;
        result->image = image;
        result->isFromStartPage = isFromStartPage;
        result->isEnableCropCutout = isEnableCropCutout;
        result->delegate = delegate;
        result->sizeType = mSelectedSizeType;
        if (auto* navigation = navigationController())
            navigation->pushViewController(result, true);
        return;
    }
    if (isEnableCropCutout) {
        // The wizard is requested as a plain controller and configured through an interface. A
        // null wizard casts to a null receiver, so the one check below covers both a missing
        // screen and one without that interface.
        auto wizard = controls::LMSelectPhotoBaseVC::instantiate<ui::ViewController>("LMImageWizardVC");
        auto* receiver = dynamic_cast<shell::LMImageWizardInputReceiver*>(wizard.get());
        auto* navigation = navigationController();
        if (!receiver || !navigation) {
            base::log("LMAICreateVC: the image wizard is not available");
            return;
        }
        shell::LMImageWizardInputs inputs;
        // Matches the field: a flow from the start page has already returned above.
        inputs.isFromStartPage = false;
        inputs.image = image;
        // Makes the wizard report to imageWizardDidFinish, which resumes the flow after cropping.
        inputs.delegate = std::dynamic_pointer_cast<shell::LMImageWizardVCDelegate>(shared_from_this());
        receiver->applyImageWizardInputs(inputs);
        navigation->pushViewController(wizard, true);
        return;
    }
    finishWithImage(image, nullptr);
}

void LMAICreateVC::imageWizardDidFinish(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>&)
{
    // A cropped picture still has its background, so no cut-out is passed and nothing is added to
    // the saved ones.
    finishWithImage(image, nullptr);
}

// A null cutoutImage is a normal case: none was asked for, or the removal brought none. The
// picture itself then goes on, unsaved.
void LMAICreateVC::finishWithImage(const Ref<gfx::Image>& image, const Ref<gfx::Image>& cutoutImage)
{
    kit::ProgressHud::dismiss();
    if (cutoutImage)
        LMCutoutManager::shared().saveCutout(cutoutImage);
    auto result = cutoutImage ? cutoutImage : image;
    if (!isFromStartPage) {
        if (auto receiver = delegate.lock())
            receiver->didCreateAIImage(result);
        onBack();
        return;
    }
    auto* navigation = navigationController();
    // Standard mode from the start page ends at the result screen instead, so in this flow the
    // other branch serves emoji.
    if (mAICreateMode == services::LMAICreateMode::app_icon)
        shell::AppData::shared().openBlankAppIconProject(result, std::nullopt, navigation);
    else
        shell::AppData::shared().openCutoutEditor(result, navigation);
}
