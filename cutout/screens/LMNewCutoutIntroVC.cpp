/*
 * Shows the introduction to the cut-out tool and passes the flow's inputs on to the photo chooser.
 * Loading the view marks the introduction as seen, builds the controls and starts preparing the
 * subject model. The delegate received here is not called by this screen: it is handed to the
 * chooser, which then reports to it. The inputs therefore have to be applied before the user taps
 * the select button.
 */
#include "cutout/screens/LMNewCutoutIntroVC.h"

#include <algorithm>

#include "controls/LMSelectPhotoBaseVC.h"
#include "cutout/LMCutoutHelper.h"
#include "cutout/screens/CutoutScreenParts.h"
#include "photoedit/BundleImages.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/AppData.h"

namespace {

constexpr const char* kIntroShownKey = "AppIsDisplayedCutoutIntro";
constexpr const char* kChooserClassName = "LMSelectPhotoVC";

} // namespace

void LMNewCutoutIntroVC::applyCutoutFlowInputs(const shell::LMCutoutFlowInputs& inputs)
{
    isFromStartPage = inputs.isFromStartPage;
    selectPhotoDelegate = inputs.selectPhotoDelegate;
}

void LMNewCutoutIntroVC::viewDidLoad()
{
    auto& data = shell::AppData::shared();
    // The flag goes into the shared app data for the current run and into the user defaults for
    // later ones, so a failed write loses only the second.
    data.setDisplayedCutoutIntro(true);
    data.userDefaults->set(kIntroShownKey, true);
    if (!data.userDefaults->synchronize().hasValue())
        base::log("LMNewCutoutIntroVC: the intro flag could not be written; it holds for this run");

    m_backButton = addCutoutIntroBackButton(view(), "cutoutIntroBack", [this] { onBack(); });

    m_picture = ui::ImageView::create(photoedit::bundleImageNamed("home_tool_background_eraser"));
    m_picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    view().addSubview(m_picture);

    m_title = ui::Label::create();
    m_title->setText("Background Eraser");
    m_title->setFont(text::Font::boldSystemFont(24));
    m_title->setTextColor(ui::DynamicColor::label());
    m_title->setTextAlignment(text::TextAlignment::Center);
    view().addSubview(m_title);

    m_message = ui::Label::create();
    m_message->setText("Pick a photo, then keep only what matters: paint over it, let the subject be found for "
                       "you, or cut it to a shape. Every cut-out is saved for your designs and stickers.");
    m_message->setFont(text::Font::systemFont(16));
    m_message->setTextColor(ui::DynamicColor::secondaryLabel());
    m_message->setTextAlignment(text::TextAlignment::Center);
    m_message->setNumberOfLines(0);
    view().addSubview(m_message);

    m_selectButton
        = addCutoutIntroButton(view(), "Select Photo", "cutoutIntroSelectPhoto", [this] { onSelectImage(); });
    // The photo picked next goes through the image wizard to the method chooser, whose Auto waits for the
    // subject model: its load starts here, while the photo is chosen.
    m_modelHold = cutout::SubjectLifter::shared().holdModel();
    // No callback is passed, as nothing on this screen changes when the model is ready. The hold
    // is taken before the load is requested.
    LMCutoutHelper::prepareLifting();
}

void LMNewCutoutIntroVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    auto action = layOutCutoutIntro(b, *m_backButton, *m_selectButton);
    double width = action.width();
    double left = action.minX();
    // The height limit leaves room for the text below in a short window. At a height of 800 the
    // picture is at most 280 on a side, however wide the window is.
    double side = std::min(width, b.height() * 0.35);
    m_picture->setFrame({ (b.width() - side) / 2, 72, side, side });
    // Title and message are stacked from the picture's bottom edge. With a side of 280 the picture
    // ends at 352, the title starts at 376 and the message at 420.
    m_title->setFrame({ left, m_picture->frame().maxY() + 24, width, 32 });
    m_message->setFrame({ left, m_title->frame().maxY() + 12, width, 96 });
}

void LMNewCutoutIntroVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
}

void LMNewCutoutIntroVC::onSelectImage()
{
    auto chooser = controls::LMSelectPhotoBaseVC::instantiate<ui::ViewController>(kChooserClassName);
    auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(chooser.get());
    auto* navigation = navigationController();
    // If the chooser cannot be made, takes no such inputs, or there is no navigation to push it
    // on, the tap has no effect.
    if (!receiver || !navigation)
        return;
    shell::LMSelectPhotoInputs inputs;
    inputs.delegate = selectPhotoDelegate;
    inputs.isFromStartPage = isFromStartPage;
    receiver->applySelectPhotoInputs(inputs);
    navigation->pushViewController(chooser, true);
}
