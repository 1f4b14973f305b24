/*
 * Lets the user choose between two cut-out methods, then a photo, and opens the matching screen
 * with both the photo and the inputs this screen was given. Selecting a method only records a flag
 * and redraws the marks. The photo picker reports back through the delegate call, which stores the
 * image and then reads the flag to decide which screen to push. Without a navigation controller
 * that last step does nothing.
 */
#include "cutout/screens/LMCutoutToolVC.h"

#include <algorithm>
#include <cstring>

#include "cutout/screens/CutoutScreenParts.h"
#include "cutout/screens/LMCutoutBaseVC.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "photoedit/BundleImages.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/EditorInputs.h"

namespace {

const gfx::Color kOptionBorder { 0, 127 / 255.0, 1, 1 };
constexpr double kOptionSide = 96;

// One choice: its picture, its radio mark, its title, and a button over all of them.
Ref<ui::View> makeOption(const char* image, const char* title, const char* identifier, Ref<ui::ImageView>& picture,
    const char* pictureIdentifier, Ref<ui::ImageView>& radio, const char* radioIdentifier, std::function<void()> action)
{
    // The picture and radio mark are handed back through the references so that selectMode can
    // restyle them later. The label and button are reachable only as subviews, which is why the
    // order of the addSubview calls matters to layoutOption.
    auto option = ui::View::create({});
    picture = ui::ImageView::create(photoedit::bundleImageNamed(image));
    picture->setAccessibilityIdentifier(pictureIdentifier);
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    picture->layer().setBorderColor(kOptionBorder);
    option->addSubview(picture);
    radio = ui::ImageView::create(photoedit::bundleImageNamed("radiobox"));
    radio->setAccessibilityIdentifier(radioIdentifier);
    option->addSubview(radio);
    auto label = ui::Label::create();
    label->setText(title);
    label->setFont(text::Font::systemFont(15));
    label->setTextColor(ui::DynamicColor::label());
    label->setTextAlignment(text::TextAlignment::Center);
    option->addSubview(label);
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    button->setAccessibilityLabel(title);
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    option->addSubview(button);
    return option;
}

void layoutOption(ui::View& option)
{
    // The indices follow the order in which makeOption adds its parts: picture, radio mark, label,
    // button. A part added or moved there must be matched here.
    auto& parts = option.subviews();
    double width = option.bounds().width();
    parts[0]->setFrame({ (width - kOptionSide) / 2, 0, kOptionSide, kOptionSide });
    // The mark overhangs the picture's top left corner by 6 points. In an option 140 wide the
    // picture starts at x = 22 and the mark at x = 16.
    parts[1]->setFrame({ (width - kOptionSide) / 2 - 6, -6, 18, 18 });
    parts[2]->setFrame({ 0, kOptionSide + 8, width, 22 });
    parts[3]->setFrame(option.bounds());
}

} // namespace

void LMCutoutToolVC::viewDidLoad()
{
    m_backButton = addCutoutIntroBackButton(view(), "cutoutToolBack", [this] { onBackAction(); });
    viewVideo = LMCutoutPreviewVideo::addHost(view());
    m_customOption = makeOption("wizard_cutout", "Custom", "cutoutToolCustom", igvCustom, "igvCustom", igvRadioCustom,
        "igvRadioCustom", [this] { onCustom(); });
    m_shapeOption = makeOption("wizard_shape", "Shape", "cutoutToolShape", igvShape, "igvShape", igvRadioShape,
        "igvRadioShape", [this] { onShape(); });
    view().addSubview(m_customOption);
    view().addSubview(m_shapeOption);
    m_selectPhotoButton
        = addCutoutIntroButton(view(), "Select Photo", "cutoutToolSelectPhoto", [this] { onSelectPhoto(); });

    // This must follow both makeOption calls, because selectMode uses the pictures and radio marks
    // of both options without checking for null.
    selectMode(true);
    preview.start(*viewVideo);
}

void LMCutoutToolVC::viewDidLayoutSubviews()
{
    gfx::Rect b = view().bounds();
    auto action = layOutCutoutIntro(b, *m_backButton, *m_selectPhotoButton);
    // An option is the picture plus 30 points, 8 of gap and 22 of title, and it ends 24 points
    // above the action button.
    double optionsTop = action.minY() - 24 - kOptionSide - 30;
    // The two options are 140 wide and stand 10 points either side of the centre, so the gap
    // between them is 20.
    m_customOption->setFrame({ b.width() / 2 - 150, optionsTop, 140, kOptionSide + 30 });
    m_shapeOption->setFrame({ b.width() / 2 + 10, optionsTop, 140, kOptionSide + 30 });
    layoutOption(*m_customOption);
    layoutOption(*m_shapeOption);
    viewVideo->setFrame({ 16, 64, b.width() - 32, optionsTop - 24 - 64 });
    preview.layout(*viewVideo);
}

void LMCutoutToolVC::selectMode(bool custom)
{
    mIsCustomMode = custom;
    // Both options are cleared before one is marked, so the result does not depend on which was
    // selected before.
    for (auto* picture : { igvCustom.get(), igvShape.get() }) {
        picture->layer().setBorderWidth(0);
        picture->layer().setCornerRadius(0);
    }
    for (auto* radio : { igvRadioCustom.get(), igvRadioShape.get() })
        radio->setImage(photoedit::bundleImageNamed("radiobox"));
    auto& picture = custom ? igvCustom : igvShape;
    picture->layer().setBorderWidth(2);
    picture->layer().setCornerRadius(2);
    (custom ? igvRadioCustom : igvRadioShape)->setImage(photoedit::bundleImageNamed("radiobox_selected"));
}

void LMCutoutToolVC::onSelectPhoto()
{
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto picker = storyboard ? storyboard->instantiateViewController("LMPhotoPickerVC") : nullptr;
    // The cast of a null picker gives null too, so this one check covers an absent storyboard, an
    // absent controller and a controller of the wrong kind.
    auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(picker.get());
    if (!receiver)
        return;
    shell::LMSelectPhotoInputs inputs;
    inputs.delegate = std::dynamic_pointer_cast<LMCutoutToolVC>(shared_from_this());
    inputs.returnsStaticImageOnly = true;
    inputs.isEnableCropCutout = false;
    receiver->applySelectPhotoInputs(inputs);
    present(picker, true);
}

void LMCutoutToolVC::selectPhotoControllerDidChooseImage(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>&)
{
    // The photo must be stored first, since performSegue reads it from the field.
    selectedImage = image;
    performSegue(mIsCustomMode ? kCustomSegue : kShapeSegue);
}

void LMCutoutToolVC::performSegue(const char* identifier)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    Ref<ui::ViewController> destination;
    if (std::strcmp(identifier, kCustomSegue) == 0)
        destination = LMCutoutBaseVC::instantiate<LMCutoutMainVC>(LMCutoutMainVC::kClassName);
    else if (std::strcmp(identifier, kShapeSegue) == 0)
        destination = LMCutoutBaseVC::instantiate<LMCutoutShapVC>(LMCutoutShapVC::kClassName);
    // An identifier that matches neither segue leaves the destination null, and nothing is pushed.
    auto* receiver = dynamic_cast<shell::LMCutoutToolInputReceiver*>(destination.get());
    if (!receiver)
        return;
    // The photo comes from this screen, while the origin flag and the delegate are passed on as
    // received, so the next screen can answer the original caller directly.
    receiver->applyCutoutToolInputs({ selectedImage, isFromHome, delegate });
    navigation->pushViewController(destination, true);
}

void LMCutoutToolVC::onBackAction()
{
    // Back closes the entire navigation rather than popping one screen.
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
}
