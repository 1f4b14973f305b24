/*
 * Lays out a row of three large buttons and sends each tap to a screen opened through the hosting
 * home. The constructor makes the buttons and wires them to the public on... methods, and
 * layoutSubviews places them, with their icon and title, whenever the width changes. Every action
 * first locks containerVC, which the owner has to set after creation; until then, and once the
 * home is gone, taps do nothing.
 */
#include "shell/screens/LMHomeAppIconToolsView.h"

#include "controls/BundleImages.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/NamedColors.h"
#include "shell/screens/HomeSupport.h"
#include "shell/screens/LMHomeToolListView.h"

namespace shell::screens {

namespace {

    // Three equal buttons 10 apart with 10 at either end, as tall as the strip they replace.
    constexpr double kHeaderMargin = 10;
    constexpr double kHeaderGap = 10;
    constexpr double kHeaderInsetY = 4;
    constexpr double kHeaderIconSide = 60;
    // A button's content needs 60 for the icon, 4 between and 34 for the title, 98 in all. With 4
    // inset above and below, the view has to be at least 106 high for the title to stay inside its
    // button.
    constexpr double kHeaderTitleHeight = 34;

    // Builds the icon and title as subviews, so that the title can sit under the icon and wrap to
    // two lines. They start without a useful position; layoutSubviews finds them by tags 100 and
    // 101, so the tags have to match there.
    Ref<ui::Button> makeHeaderButton(const char* identifier, const char* iconName, const char* title)
    {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAccessibilityIdentifier(identifier);
        // The visible title is a separate label, not the button's own title, so the button is
        // given its spoken name here.
        button->setAccessibilityLabel(title);
        auto icon = ui::ImageView::create({ 0, 0, kHeaderIconSide, kHeaderIconSide });
        icon->setImage(controls::bundledImage(iconName, kHeaderIconSide));
        icon->setContentMode(ui::ContentMode::ScaleAspectFit);
        // Icon and label do not take touches themselves, so a tap on either one reaches the button
        // beneath.
        icon->setUserInteractionEnabled(false);
        icon->setTag(100);
        auto label = ui::Label::create({});
        label->setText(title);
        label->setFont(text::Font::systemFont(12, text::FontWeight::Medium));
        label->setTextAlignment(text::TextAlignment::Center);
        label->setNumberOfLines(2);
        label->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor::label()));
        label->setUserInteractionEnabled(false);
        label->setTag(101);
        button->addSubview(icon);
        button->addSubview(label);
        return button;
    }

} // namespace

Ref<LMHomeAppIconToolsView> LMHomeAppIconToolsView::create()
{
    return base::makeRef<LMHomeAppIconToolsView>();
}

// Starts at the full screen width and the tool strip's height, so either view fits the same table
// header. The button members are initialised before the body runs, which lets the body wire and
// add them directly.
LMHomeAppIconToolsView::LMHomeAppIconToolsView()
    : ui::View(gfx::Rect { 0, 0, ui::Screen::main().bounds().width(), LMHomeToolListView::kHeight })
    , m_btnMagicAI(makeHeaderButton("btnMagicAI", "home_tool_magic_ai", "Magic A.I."))
    , m_btnStartPhoto(makeHeaderButton("btnStartPhoto", "home_tool_edit_photo", "Start Photo"))
    , m_btnBlankCanvas(makeHeaderButton("btnBlankCanvas", "home_tool_blank_canvas", "Blank Canvas"))
{
    setAccessibilityIdentifier("homeAppIconTools");
    // The actions capture this directly, as the buttons are this view's own private members and
    // are not handed out.
    m_btnMagicAI->addAction([this](ui::Control&) { onMagicAI(); }, ui::ControlEvent::TouchUpInside);
    m_btnStartPhoto->addAction([this](ui::Control&) { onStartPhoto(); }, ui::ControlEvent::TouchUpInside);
    m_btnBlankCanvas->addAction([this](ui::Control&) { onBlankCanvas(); }, ui::ControlEvent::TouchUpInside);
    addSubview(m_btnMagicAI);
    addSubview(m_btnStartPhoto);
    addSubview(m_btnBlankCanvas);
}

void LMHomeAppIconToolsView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Pointers to the members avoid copying the references; the double dereference below reaches
    // the button itself.
    const Ref<ui::Button>* buttons[] = { &m_btnMagicAI, &m_btnStartPhoto, &m_btnBlankCanvas };
    // Two margins and two gaps are taken off before dividing. At a width of 340 this gives (340 -
    // 20 - 20) / 3 = 100, with the buttons at 10, 120 and 230, and the last one ends at 330, 10
    // short of the edge.
    double width = (bounds().width() - 2 * kHeaderMargin - 2 * kHeaderGap) / 3;
    double height = bounds().height() - 2 * kHeaderInsetY;
    for (size_t i = 0; i < 3; ++i) {
        auto& button = **buttons[i];
        button.setFrame({ kHeaderMargin + double(i) * (width + kHeaderGap), kHeaderInsetY, width, height });
        // Centres the icon across the button: in one 100 wide it starts at 20. A button narrower
        // than 60 would give a negative start, and the icon would stick out evenly on both sides.
        if (auto* icon = button.viewWithTag(100))
            icon->setFrame({ (width - kHeaderIconSide) / 2, 0, kHeaderIconSide, kHeaderIconSide });
        if (auto* title = button.viewWithTag(101))
            title->setFrame({ 0, kHeaderIconSide + 4, width, kHeaderTitleHeight });
    }
}

void LMHomeAppIconToolsView::onMagicAI()
{
    // The image creator picks the app-icon mode from the edition; the sticker creator is never chosen here.
    if (auto host = containerVC.lock())
        homesupport::push(*host, homesupport::aiCreationScene("LMAICreateVC"));
}

// Uses the registered photo chooser when it exists and can take inputs, and otherwise the
// platform's picker, limited to pictures by the false argument.
void LMHomeAppIconToolsView::onStartPhoto()
{
    auto host = containerVC.lock();
    if (!host)
        return;
    auto chooser = homesupport::registeredScene("SelectPhoto", "LMPhotoPickerVC");
    auto* receiver = dynamic_cast<LMSelectPhotoInputReceiver*>(chooser.get());
    if (!receiver) {
        homesupport::presentStartPhotoPicker(*host, false);
        return;
    }
    LMSelectPhotoInputs inputs;
    inputs.isFromStartPage = true;
    inputs.isEnableCropCutout = false;
    // The inputs go in before the chooser is presented, so it has them when its view appears.
    receiver->applySelectPhotoInputs(inputs);
    host->present(chooser, true);
}

void LMHomeAppIconToolsView::onBlankCanvas()
{
    // Holding the locked reference for the whole statement keeps the home alive while the project
    // opens.
    if (auto host = containerVC.lock())
        AppData::shared().openBlankAppIconProject(nullptr, std::nullopt, host->navigationController());
}

} // namespace shell::screens
