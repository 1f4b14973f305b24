/*
 * Builds the collage tool panel in code and connects its sliders, colour button, layout button and
 * background button to the collage view of the current canvas. The canvas and the hosting screen
 * are held weakly, so code that touches the collage looks it up afresh and copes with its absence.
 * State flows into the controls through refreshControls, at load and again on the collage-info
 * notification. User input flows the other way, through a setter on the collage and then a mark
 * that the canvas was edited. loadView has to create the controls before viewDidLoad configures
 * them and viewDidLayoutSubviews places them.
 */
#include "catalogues/screens/LMEditCollageVC.h"

#include "controls/BundleImages.h"
#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "controls/LMToolPanelHost.h"
#include "controls/ToolPanelParts.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCollageListBaseVC.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"

namespace {
constexpr double kRowHeight = 36;
constexpr double kSliderLabelWidth = 70;
constexpr double kBottomRowHeight = 52;

// The width of 358 only sets the starting proportions. The slider takes what the label leaves, 358
// - 70 = 288, and its flexible width lets it follow the row when viewDidLayoutSubviews resizes it:
// a row of 400 gives a slider of 330.
Ref<ui::View> sliderRow(const char* identifier, const char* title, const Ref<kit::RangeSlider>& slider)
{
    auto row = ui::View::create({ 0, 0, 358, kRowHeight });
    row->setAccessibilityIdentifier(identifier);
    row->addSubview(tool_panels::makeLabel(title, { 0, 0, kSliderLabelWidth, kRowHeight }));
    slider->setFrame({ kSliderLabelWidth, 2, 358 - kSliderLabelWidth, kRowHeight - 4 });
    slider->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    row->addSubview(slider);
    return row;
}

} // namespace

// The notification callback captures a bare `this`, so the observer has to go before the panel
// does. The view may never have been loaded, hence the null checks, and a slider is released only
// if this panel is still its delegate.
LMEditCollageVC::~LMEditCollageVC()
{
    if (m_collageInfoObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_collageInfoObserver);
    for (auto* slider : { spacingSlider.get(), cornerSlider.get() }) {
        if (slider && slider->delegate() == this)
            slider->setDelegate(nullptr);
    }
}

// Most frames given here are provisional, as viewDidLayoutSubviews replaces them once the panel's
// real size is known. The back button is the exception: no member refers to it, and it keeps the
// frame it gets here.
void LMEditCollageVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    auto back = tool_panels::makeTextButton("btnBack", "‹", { 6, 4, 44, 36 });
    back->addAction([this](ui::Control&) { backBtnClicked(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(back);
    root->addSubview(back);
    m_lblTitle = tool_panels::makeLabel("Collage", { 60, 4, 270, 36 });
    m_lblTitle->setTextAlignment(text::TextAlignment::Center);
    root->addSubview(m_lblTitle);

    spacingSlider = kit::RangeSlider::create();
    spacingSlider->setAccessibilityIdentifier("spacingSlider");
    viewSpacing = sliderRow("viewSpacing", "Spacing", spacingSlider);
    root->addSubview(viewSpacing);
    cornerSlider = kit::RangeSlider::create();
    cornerSlider->setAccessibilityIdentifier("cornerSlider");
    viewCorner = sliderRow("viewCorner", "Corner", cornerSlider);
    root->addSubview(viewCorner);

    // The width of 110 matters beyond this point, because layout reads it back from the bounds to
    // place the control. It covers the 44-point button and the label, which runs from 50 to 110.
    viewFrameColor = ui::View::create({ 0, 0, 110, kBottomRowHeight });
    viewFrameColor->setAccessibilityIdentifier("viewFrameColor");
    btnColor = controls::LMColorButton::create({ 0, 4, 44, 44 });
    btnColor->setAccessibilityIdentifier("btnColor");
    btnColor->addAction([this](ui::Control&) { openFrameColorPicker(); }, ui::ControlEvent::TouchUpInside);
    viewFrameColor->addSubview(btnColor);
    viewFrameColor->addSubview(tool_panels::makeLabel("Frame", { 50, 8, 60, kRowHeight }));
    root->addSubview(viewFrameColor);

    btnChangeLayout = tool_panels::makeTextButton("btnChangeLayout", "Layout", { 0, 0, 90, kBottomRowHeight });
    btnChangeLayout->addAction([this](ui::Control&) { openChangeLayout(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnChangeLayout);
    btnAddBGImage = ui::Button::create(ui::ButtonType::Custom, { 0, 0, kBottomRowHeight, kBottomRowHeight });
    btnAddBGImage->setAccessibilityIdentifier("btnAddBGImage");
    // The icons are single-colour drawings, shown in the panel's text colour.
    btnAddBGImage->imageView().setTintColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    btnAddBGImage->addAction([this](ui::Control&) { toggleBackgroundImage(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnAddBGImage);
}

void LMEditCollageVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    // The hosting screen is the parent of the panel's navigation controller, accepted only if it
    // is a tool panel host. Otherwise mainVC stays empty, and the layout change and the host's
    // button update are skipped.
    mainVC.reset();
    if (auto* navigation = navigationController()) {
        if (auto* main = navigation->parent(); dynamic_cast<controls::LMToolPanelHost*>(main))
            mainVC = base::weakSelf(main);
    }
    // The canvas is looked up once, here. The panel stays tied to this one even if another becomes
    // current later.
    mEditorView = LMEditorView::current();
    // With the left handle hidden and the minimum held at 0, each range slider works as a plain
    // one: its selected maximum is the value, between 0 and 1.
    for (auto* slider : { spacingSlider.get(), cornerSlider.get() }) {
        slider->setDelegate(this);
        slider->setLeftHandleHidden(true);
        slider->setMinValue(0);
        slider->setSelectedMinimum(0);
        slider->setMaxValue(1);
    }
    // A layout change can switch the sliders on or off and alter their values, so the controls are
    // read anew on this notification. The id is kept for the destructor.
    m_collageInfoObserver = base::NotificationCenter::defaultCenter().addObserver(
        shell::didUpdateCollageInfoNotification, [this](const base::Notification&) { refreshControls(); });
    refreshControls();
}

void LMEditCollageVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
    if (auto* host = dynamic_cast<controls::LMToolPanelHost*>(mainVC.lock().get()))
        host->updateObjectEditButtons();
}

void LMEditCollageVC::viewDidLayoutSubviews()
{
    controls::LMToolBaseVC::viewDidLayoutSubviews();
    double width = view().bounds().width();
    double height = view().bounds().height();
    m_lblTitle->setFrame({ 60, 4, width - 120, kRowHeight });
    // The rows stack with small gaps: spacing covers 44 to 80, corner 84 to 120, and the bottom
    // row starts at 128 and ends at 180.
    viewSpacing->setFrame({ 16, 44, width - 32, kRowHeight });
    viewCorner->setFrame({ 16, 84, width - 32, kRowHeight });
    // With the sliders hidden the bottom row moves up into the middle of the panel.
    double rowY = layoutHCenterColorActive ? (44 + height - kBottomRowHeight) / 2 : 128;
    btnChangeLayout->setFrame({ 16, rowY, 90, kBottomRowHeight });
    btnAddBGImage->setFrame({ width - 16 - kBottomRowHeight, rowY, kBottomRowHeight, kBottomRowHeight });
    // Only the position of the colour control changes, never its width. In a panel 390 wide it
    // starts at (390 - 110) / 2 = 140 when centred, and at 16 + 90 + 16 = 122, just right of the
    // layout button, when the sliders show.
    double colorWidth = viewFrameColor->bounds().width();
    double colorX = layoutHCenterColorActive ? (width - colorWidth) / 2 : 16 + 90 + 16;
    viewFrameColor->setFrame({ colorX, rowY, colorWidth, kBottomRowHeight });
}

// The pointer is not owned and may be null, so callers fetch it for each use and check it instead
// of storing it.
CollageView* LMEditCollageVC::collageView() const
{
    auto canvas = mEditorView.lock();
    return canvas ? LMEditorViewCollage::collageViewOf(*canvas) : nullptr;
}

void LMEditCollageVC::markEdited() const
{
    if (auto canvas = mEditorView.lock())
        markCanvasEdited(*canvas);
}

// Safe to repeat at any time after loadView: it only reads the collage and AppData and writes to
// the controls. Without a collage the sliders fall to 0, the colour button gets no colour and the
// background counts as absent.
void LMEditCollageVC::refreshControls()
{
    auto* collage = collageView();
    hasBackgroundImage = collage && collage->hasBackgroundImage();
    updateBackgroundButton();
    const auto& appData = shell::AppData::shared();
    if (appData.isEditableLayoutCollage()) {
        viewSpacing->setHidden(false);
        viewCorner->setHidden(false);
        // viewDidLayoutSubviews reads this flag to choose the row's height and the colour
        // control's position, which is why the method ends by asking for a new layout.
        layoutHCenterColorActive = false;
        spacingSlider->setSelectedMaximum(collage ? collage->spacingValue() : 0);
        cornerSlider->setSelectedMaximum(collage ? collage->cornerValue() : 0);
        spacingSlider->refresh();
        cornerSlider->refresh();
    } else {
        viewSpacing->setHidden(true);
        viewCorner->setHidden(true);
        layoutHCenterColorActive = true;
    }
    btnColor->setColor(collage ? collage->backgroundColor() : std::nullopt);
    btnColor->updateColorLayer();
    // A collage with an overlay offers neither a frame colour nor a background picture; the layout
    // button stays in either case.
    viewFrameColor->setHidden(appData.isHasCollageOverlay());
    btnAddBGImage->setHidden(appData.isHasCollageOverlay());
    view().setNeedsLayout();
}

void LMEditCollageVC::updateBackgroundButton()
{
    btnAddBGImage->setImage(
        controls::bundledImage(hasBackgroundImage ? kDeleteBackgroundImage : kAddBackgroundImage, 36));
}

// The selected minimum is ignored because viewDidLoad fixes it at 0.
void LMEditCollageVC::rangeSliderDidChange(kit::RangeSlider& slider, double, double selectedMaximum)
{
    sliderDidChange(slider, selectedMaximum);
}

// The slider is recognised by its address. One that is neither of the two returns early, so the
// canvas is marked as edited only after a value was really set.
void LMEditCollageVC::sliderDidChange(kit::RangeSlider& slider, double value)
{
    auto* collage = collageView();
    if (!collage)
        return;
    if (&slider == spacingSlider.get())
        collage->setSpacingValue(value);
    else if (&slider == cornerSlider.get())
        collage->setCornerValue(value);
    else
        return;
    markEdited();
}

void LMEditCollageVC::backBtnClicked()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

// The list goes onto the navigation stack that holds the editing screen, not onto the panel's own
// stack inside the tool area.
void LMEditCollageVC::openChangeLayout()
{
    auto main = mainVC.lock();
    auto* navigation = main ? main->navigationController() : nullptr;
    if (!navigation)
        return;
    const char* list = shell::AppData::shared().isMemeCollage() ? "LMMemeCollageListVC" : "LMCollageCategoryVC";
    auto screen = LMCollageListBaseVC::instantiate<LMCollageListBaseVC>(list);
    if (!screen)
        return;
    // Set before the push, so that the list already knows it is changing an existing collage when
    // its view appears.
    screen->fromChangeLayoutFlag = true;
    navigation->pushViewController(screen, true);
}

// Without a background this only opens the photo picker; the flag and icon wait for
// selectPhotoControllerDidChooseImage, so leaving the picker without a choice changes nothing.
// With a background, the picture is removed at once.
void LMEditCollageVC::toggleBackgroundImage()
{
    if (!hasBackgroundImage) {
        auto storyboard = ui::Storyboard::named("SelectPhoto");
        auto chooser = storyboard ? storyboard->instantiateViewController("LMPhotoPickerVC") : nullptr;
        // The cast yields null for a missing storyboard, a missing scene and a scene of the wrong
        // type alike, so one check covers all three.
        auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(chooser.get());
        if (!receiver)
            return;
        shell::LMSelectPhotoInputs inputs;
        inputs.delegate = std::static_pointer_cast<LMEditCollageVC>(shared_from_this());
        receiver->applySelectPhotoInputs(inputs);
        present(chooser, true);
        return;
    }
    if (auto* collage = collageView())
        collage->showBackgroundPicture(nullptr);
    markEdited();
    hasBackgroundImage = false;
    updateBackgroundButton();
}

// The button switches to its delete icon first, so the next tap on it removes the picture. The
// canvas gets the image together with its address, which may be absent.
void LMEditCollageVC::selectPhotoControllerDidChooseImage(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    hasBackgroundImage = true;
    updateBackgroundButton();
    if (auto canvas = mEditorView.lock()) {
        LMEditorViewCollage::setCollageBackground(*canvas, image, url);
        markCanvasEdited(*canvas);
    }
}

// The picker opens on the collage's present colour, or on none. Its callback holds the panel
// weakly, so a colour reported after the panel has gone is dropped.
void LMEditCollageVC::openFrameColorPicker()
{
    auto picker = controls::LMToolBaseVC::instantiate<controls::LMMainColorPicker>("LMMainColorPicker");
    if (!picker)
        return;
    auto* collage = collageView();
    std::weak_ptr<LMEditCollageVC> weakSelf = std::static_pointer_cast<LMEditCollageVC>(shared_from_this());
    picker->configure(
        collage ? collage->backgroundColor() : std::nullopt, shared_from_this(), [weakSelf](gfx::Color color) {
            if (auto self = weakSelf.lock())
                self->applyFrameColor(color);
        });
    if (auto* navigation = picker->mViewController ? picker->mViewController->navigationController() : nullptr)
        navigation->pushViewController(picker, false);
}

// The button takes the colour even when there is no collage, but the canvas is marked as edited
// only when a collage received it.
void LMEditCollageVC::applyFrameColor(gfx::Color color)
{
    btnColor->setColor(color);
    btnColor->updateColorLayer();
    if (auto* collage = collageView()) {
        collage->setBackgroundColor(color);
        markEdited();
    }
}
