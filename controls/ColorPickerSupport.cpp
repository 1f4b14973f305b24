/*
 * Holds the steps the colour panels share for opacity, the canvas eye dropper and the system
 * colour dialog. The eye dropper and the dialog are alternatives, so opening the dialog first
 * stops the dropper on the current canvas.
 */
#include "controls/ColorPickerSupport.h"

#include "controls/LMToolPanelHost.h"
#include "platform/kit/ColorDialog.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/screens/ViewController.h"

namespace controls {

void setUpOpacitySlider(kit::RangeSlider& slider, kit::RangeSliderDelegate* delegate)
{
    slider.setDelegate(delegate);
    slider.setMinValue(0);
    // The lower end stays at 0, so the selected maximum alone stands for the opacity, and
    // `showOpacity` moves just that.
    slider.setSelectedMinimum(0);
    slider.setMaxValue(1);
}

void showOpacity(kit::RangeSlider& slider, double alpha)
{
    slider.setSelectedMaximum(alpha);
    slider.refresh();
    slider.setNeedsLayout();
    slider.layoutIfNeeded();
}

void startCanvasEyeDropper(ui::ViewController& picker, gfx::Color startingColor)
{
    auto canvas = LMCurrentCanvas::current();
    if (!canvas)
        return;
    canvas->startEyeDropper(
        startingColor, std::dynamic_pointer_cast<LMEyeDropperViewDelegate>(picker.shared_from_this()));
}

void presentSystemColorDialog(ui::ViewController& picker, ui::View& sender, gfx::Color startingColor,
    std::function<void(ui::ViewController& picker, gfx::Color)> onColor)
{
    if (auto canvas = LMCurrentCanvas::current())
        canvas->stopEyeDropper();
    auto dialog = kit::ColorDialog::create(startingColor);
    dialog->setSupportsAlpha(true);
    dialog->anchorTo(sender.shared_from_this());
    // The subscription outlives this call, so it holds the picker weakly and drops colours that
    // arrive after the picker is gone.
    std::weak_ptr<ui::ViewController> weakPicker = picker.shared_from_this();
    // One shared slot holds the subscription, so a newly opened dialog replaces the one before it.
    kit::systemColorPickerSubscription()
        = dialog->observeSelectedColor([weakPicker, onColor = std::move(onColor)](gfx::Color color) {
              if (auto self = weakPicker.lock())
                  onColor(*self, color);
          });
    picker.present(dialog, true);
}

} // namespace controls
