/*
 * Runs the colour wheel panel, where the wheel, the opacity slider and the image eyedropper all
 * feed one current colour through updateColor. That method refreshes the preview and the hex title
 * and, when asked, tells the delegate, so edits are reported live. The starting colour is kept
 * aside: cancelling reports it in place of the edits, while applying reports the current one.
 * orgColor has to be set before the view loads, since the set-up copies it into the controls.
 */
#include "controls/LMColorPicker.h"

#include "controls/ColorPickerSupport.h"
#include "controls/LMEnterColorHexVC.h"
#include "controls/PanelChrome.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/HexColor.h"

namespace controls {

void LMColorPicker::loadView()
{
    auto root = makeCancelApplyPanel(
        kPanelHeight, { 8, 4, 70, 36 }, [this] { onCancel(); }, [this] { onApply(); });
    double width = root->bounds().size.width;
    colorPicker = WheelColorPicker::create({ 20, 56, 170, 170 });
    colorPicker->setAccessibilityIdentifier("colorPicker");
    root->addSubview(colorPicker);
    brightnessSlider = WheelBrightnessSlider::create({ 20, 246, 170, 28 });
    brightnessSlider->setAccessibilityIdentifier("brightnessSlider");
    root->addSubview(brightnessSlider);
    // Left edge of the second column, whose widest items end 16 short of the panel: at width 375
    // the slider is 144 wide and ends at 359.
    double right = 215;
    viewCurrentColor = ui::View::create({ right, 60, 60, 60 });
    viewCurrentColor->setAccessibilityIdentifier("viewCurrentColor");
    viewCurrentColor->layer().setCornerRadius(8);
    viewCurrentColor->layer().setBorderWidth(1);
    viewCurrentColor->layer().setBorderColor(gfx::Color::white().withAlpha(0.5));
    root->addSubview(viewCurrentColor);
    btnColorHex = makePanelButton(
        "#FFFFFFFF", "btnColorHex", { right, 130, width - right - 16, 36 }, [this](ui::Button&) { onColorHex(); });
    btnColorHex->setBackgroundColor(gfx::Color::fromWhite(1, 0.12));
    root->addSubview(btnColorHex);
    viewChooseColor = ui::View::create({ right + 70, 60, width - right - 86, 60 });
    viewChooseColor->setAccessibilityIdentifier("viewChooseColor");
    viewChooseColor->addSubview(makePanelButton("Pick", "btnChooseColorFromImage", viewChooseColor->bounds(),
        [this](ui::Button&) { onChooseColorFromImage(); }));
    root->addSubview(viewChooseColor);
    auto opacityLabel = ui::Label::create({ right, 180, 100, 20 });
    opacityLabel->setText("Opacity");
    opacityLabel->setTextColor(gfx::Color::white());
    opacityLabel->setFont(text::Font::systemFont(13));
    root->addSubview(opacityLabel);
    opacitySlider = kit::RangeSlider::create({ right, 200, width - right - 16, 40 });
    opacitySlider->setAccessibilityIdentifier("opacitySlider");
    opacitySlider->setLeftHandleHidden(true);
    root->addSubview(opacitySlider);
    setView(root);
}

void LMColorPicker::viewDidLoad()
{
    LMToolBaseVC::viewDidLoad();
    setupColorPicker();
}

void LMColorPicker::setupColorPicker()
{
    // The editor is looked up as the parent of the navigation controller. Without one the
    // reference stays empty, and the later uses skip their work.
    mEditMainVC.reset();
    if (auto* navigation = navigationController(); navigation && navigation->parent())
        mEditMainVC = std::dynamic_pointer_cast<LMToolPanelHost>(navigation->parent()->weak_from_this().lock());
    opacity = orgColor.alpha;
    btnColorHex->layer().setCornerRadius(3);
    btnColorHex->setClipsToBounds(true);
    viewChooseColor->setHidden(!isFromPhotoEditPanel);
    // Needs the panel to be owned by a shared pointer already, so this cannot run from a
    // constructor.
    colorPicker->delegate = std::dynamic_pointer_cast<WheelColorPickerDelegate>(shared_from_this());
    brightnessSlider->setBorderWidth(2.0);
    colorPicker->connect(*brightnessSlider);
    colorPicker->addHandle(WheelColorHandle::create(orgColor));
    setUpOpacitySlider(*opacitySlider, this);
    opacitySlider->setSelectedMaximum(opacity);
    // Showing the starting colour is not an edit, so the delegate is not told.
    updateColor(orgColor, false);
}

void LMColorPicker::viewWillAppear(bool animated)
{
    LMColorPanelVC::viewWillAppear(animated);
    if (auto editor = mEditMainVC.lock()) {
        editor->fitEditorAbovePanel(kPanelHeight, true);
        // The lambda holds its own reference, so the editor lives as long as the animation keeps
        // the lambda.
        ui::View::animate(0.3, [editor] { editor->setTallToolAreaHeight(); });
    }
}

void LMColorPicker::updateColor(gfx::Color color, bool notify)
{
    currentColor = color;
    viewCurrentColor->setBackgroundColor(color);
    btnColorHex->setTitle(shell::hexString(color));
    if (!notify)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->colorPickerHandler(*this, color);
}

void LMColorPicker::colorPickerHandleDidChange(WheelColorPicker&, WheelColorHandle&, gfx::Color color)
{
    // The slider decides the opacity, so whatever alpha the wheel reports is replaced.
    updateColor(color.withAlpha(opacity), true);
}

void LMColorPicker::rangeSliderDidChange(kit::RangeSlider& slider, double, double selectedMaximum)
{
    if (&slider != opacitySlider.get())
        return;
    // The left handle is hidden, so only the maximum counts as the opacity.
    opacity = selectedMaximum;
    updateColor(currentColor.withAlpha(opacity), true);
}

void LMColorPicker::onChooseColorFromImage()
{
    startEyeDropper();
}

void LMColorPicker::startEyeDropper()
{
    startCanvasEyeDropper(*this, orgColor);
}

void LMColorPicker::eyeDropperDidPickColor(gfx::Color color)
{
    updateColor(color.withAlpha(opacity), true);
    // The handle is given the picked colour itself, without the panel's opacity.
    colorPicker->setCurrentHandleColor(color);
}

void LMColorPicker::onColorHex()
{
    showHexEntry();
}

void LMColorPicker::showHexEntry()
{
    auto editor = mEditMainVC.lock();
    // The presenter is a plain pointer got from the editor, so the editor reference is held to the
    // end of the method.
    auto* presenter = editor ? editor->presentingScreen() : nullptr;
    if (!presenter)
        return;
    auto storyboard = ui::Storyboard::named("PhotoEdit");
    auto entry = storyboard ? storyboard->instantiate<LMEnterColorHexVC>(LMEnterColorHexVC::kIdentifier) : nullptr;
    if (!entry)
        return;
    // Hex entry starts from the colour as edited so far, not from the one the panel opened with.
    entry->orgColor = currentColor;
    // The entry holds the panel weakly, through the panel's own count.
    entry->setDelegate(
        Ref<LMEnterColorHexVCDelegate>(weak_from_this().lock(), static_cast<LMEnterColorHexVCDelegate*>(this)));
    entry->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    entry->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    presenter->present(entry, true);
}

void LMColorPicker::onCancel()
{
    cancel();
}

void LMColorPicker::cancel()
{
    if (auto delegate = m_delegate.lock())
        delegate->colorPickerHandler(*this, orgColor);
    closePanel(*this);
}

void LMColorPicker::onApply()
{
    apply();
}

void LMColorPicker::apply()
{
    // The panel closes before the delegate hears of the final colour, and this object is still
    // used afterwards, so closing must not release its last reference.
    closePanel(*this);
    if (auto delegate = m_delegate.lock())
        delegate->didApplyHandler(*this, currentColor);
}

} // namespace controls
