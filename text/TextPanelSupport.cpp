#include "text/TextPanelSupport.h"

#include "controls/LMMainCustomColorPicker.h"
#include "controls/LMToolBaseVC.h"
#include "editor/LMObjectViewDelegate.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/ColorCatalog.h"
#include "text/LMTextObjectView.h"

namespace text_panels {

ui::DynamicColor panelColor(std::string_view name, gfx::Color fallback)
{
    return ui::DynamicColor(
        ui::ColorCatalog::shared().color(name, ui::DynamicColor(fallback)).resolved(ui::InterfaceStyle::Dark));
}

namespace {

    CanvasEditedHook& canvasEdited()
    {
        static CanvasEditedHook hook;
        return hook;
    }

    PanelWillAppearHook& panelAppearing()
    {
        static PanelWillAppearHook hook;
        return hook;
    }

} // namespace

CanvasEditedHook::Registration installCanvasEditedHandler(CanvasEditedHook::Function edited)
{
    return canvasEdited().install(std::move(edited));
}

void markCanvasEdited()
{
    if (canvasEdited())
        canvasEdited()();
}

PanelWillAppearHook::Registration installPanelWillAppearHandler(PanelWillAppearHook::Function appearing)
{
    return panelAppearing().install(std::move(appearing));
}

void panelWillAppear(ui::ViewController& panel, LMTextObjectView* object)
{
    if (panelAppearing())
        panelAppearing()(panel, object);
}

void configureValueSlider(
    kit::RangeSlider& slider, double minimum, double maximum, double value, bool stepped, double step)
{
    slider.setMinValue(minimum);
    slider.setSelectedMinimum(minimum);
    slider.setMaxValue(maximum);
    slider.setSelectedMaximum(value);
    slider.setEnableStep(stepped);
    if (stepped)
        slider.setStep(step);
    slider.setLeftHandleHidden(true);
}

void pushFillPicker(ui::ViewController& panel, LMTextObjectView& text,
    std::shared_ptr<controls::LMMainCustomColorPickerDelegate> delegate)
{
    auto picker = controls::LMToolBaseVC::instantiate<controls::LMMainCustomColorPicker>(
        controls::LMMainCustomColorPicker::kIdentifier);
    if (!picker)
        return;
    picker->orgColor = text.fillColor.value_or(gfx::Color::white());
    picker->orgImage = text.fillImage;
    picker->orgImageUrl = text.fillImageUrl;
    picker->mViewController = std::static_pointer_cast<ui::ViewController>(panel.shared_from_this());
    picker->delegate = std::move(delegate);
    picker->orgImageAngle = text.fillImageAngle;
    picker->orgImageScale = text.fillImageScale;
    if (auto* navigation = panel.navigationController())
        navigation->pushViewController(picker, false);
}

void applyFillImageTransform(LMTextObjectView& text)
{
    if (text.fillImageView)
        text.fillImageView->setTransform(
            gfx::AffineTransform::makeScale(text.fillImageScale, text.fillImageScale).rotated(text.fillImageAngle));
}

void removeTextFromCanvas(LMTextObjectView& text)
{
    text.hideEditingHandles(true);
    text.removeFromSuperview();
    if (auto canvas = text.delegate.lock())
        canvas->objectViewDidDelete(text);
}

} // namespace text_panels
