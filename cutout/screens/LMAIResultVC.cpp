/*
 * Shows one generated picture above its action buttons and files each picture it receives as a
 * design project. `image`, `prompt` and `sizeType` have to be set before the view loads, because
 * viewDidLoad shows and stores what it finds there. A variation comes back through showImage,
 * which replaces `image`, so saving and editing act on the newest picture from then on. Without a
 * picture the view still loads, but storing, saving and editing do nothing.
 */
#include "cutout/screens/LMAIResultVC.h"

#include "cutout/LMAIGeneration.h"
#include "cutout/screens/LMAIScreenViews.h"
#include "editor/LMEditorResult.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "online/OnlineScreenViews.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/Storyboard.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"

namespace {

Ref<ui::Button> actionButton(const std::string& title, gfx::Rect frame, const std::string& identifier)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    button->setTitleLabelFont(text::Font::boldSystemFont(16));
    button->setBackgroundColor(gfx::Color::fromRGBA8(0x2f, 0x80, 0xed));
    button->layer().setCornerRadius(10);
    button->setAccessibilityIdentifier(identifier);
    return button;
}

} // namespace

// The picture gets what the header and the 140-point panel leave: on a root 800 high it ends at
// 660, where the panel begins. When the root grows, the picture stretches, while the panel keeps
// its height and stays at the bottom.
void LMAIResultVC::loadView()
{
    auto root = aiviews::headedRoot("AI Image", [this] { onBack(); });
    double width = root->bounds().width();
    double height = root->bounds().height();
    double top = onlinemedia::kHeaderHeight + 8;
    double bottom = 140;
    auto picture = ui::ImageView::create({ 16, top, width - 32, height - top - bottom });
    picture->setAccessibilityIdentifier("resultImageView");
    picture->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    root->addSubview(picture);
    resultImageView = picture;

    auto actions = ui::View::create({ 0, height - bottom, width, bottom });
    actions->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    // Three 16-point margins come off before halving: a width of 375 gives 163.5, so Save / Share
    // spans 16 to 179.5 and Edit 195.5 to 359.
    double half = (width - 48) / 2;
    auto save = actionButton("Save / Share", { 16, 16, half, 48 }, "btnSaveShare");
    save->addAction([this](ui::Control&) { onSaveShare(); }, ui::ControlEvent::TouchUpInside);
    auto edit = actionButton("Edit", { 32 + half, 16, half, 48 }, "btnEdit");
    edit->addAction([this](ui::Control&) { onEdit(); }, ui::ControlEvent::TouchUpInside);
    auto variation = actionButton("Make a variation", { 16, 72, width - 32, 48 }, "btnMakeVariation");
    variation->addAction([this](ui::Control&) { onMakeVariation(); }, ui::ControlEvent::TouchUpInside);
    actions->addSubview(save);
    actions->addSubview(edit);
    actions->addSubview(variation);
    root->addSubview(actions);
    viewSaveShare = actions;
    setView(root);
}

void LMAIResultVC::viewDidLoad()
{
    if (auto picture = resultImageView.lock()) {
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setImage(image);
    }
    storeProject();
}

// Asks for a new project on each call, so it runs once per picture: from viewDidLoad for the
// first, from showImage for a later one.
void LMAIResultVC::storeProject()
{
    if (image)
        LMProjectManager::shared().createDesignProject(image, prompt);
}

void LMAIResultVC::showImage(const Ref<gfx::Image>& picture)
{
    image = picture;
    if (auto view = resultImageView.lock())
        view->setImage(image);
    storeProject();
}

void LMAIResultVC::onSaveShare()
{
    if (!image)
        return;
    auto storyboard = ui::Storyboard::named(LMPhotoEditBaseVC::kStoryboardName);
    auto save = storyboard ? storyboard->instantiateViewController("LMSaveVC") : nullptr;
    // A missing storyboard, a missing screen and a screen that takes no editor result all end as a
    // null receiver here.
    auto* receiver = dynamic_cast<LMEditorResultReceiver*>(save.get());
    if (!receiver) {
        base::log("LMAIResultVC: the save screen is not available; nothing was shown");
        return;
    }
    receiver->showEditorResult(LMEditorResult(LMEditorResultType::image, image, std::nullopt, std::nullopt));
    save->setModalPresentationStyle(ui::ModalPresentationStyle::Automatic);
    present(save, true);
}

void LMAIResultVC::onEdit()
{
    if (!image)
        return;
    shell::AppData::shared().openImageWizard(image, std::nullopt, shell::LM_MODE::_DESIGN, navigationController());
}

void LMAIResultVC::onMakeVariation()
{
    if (!shell::AppData::shared().canCreateAIImage(this))
        return;
    if (!prompt || prompt->empty())
        return;
    // The HUD goes up after the checks, because the reply is what takes it down; an early return
    // below this line would leave it showing.
    kit::ProgressHud::show();
    auto weakSelf = base::weakSelf(this);
    auto size = sizeType;
    cutout::requestGeneration(*prompt, size, [weakSelf, size](Ref<gfx::Image> picture) {
        // Dismissed before the null test, so a failed request also frees the screen; the old
        // picture then stays and nothing is counted.
        kit::ProgressHud::dismiss();
        if (!picture)
            return;
        // The request was made at this size, so it is counted at it even once the screen is gone.
        shell::AppData::shared().addAIImages(size);
        if (auto self = weakSelf.lock())
            self->showImage(picture);
    });
}
