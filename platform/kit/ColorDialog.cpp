/*
 * Builds a colour chooser and keeps its sliders, hex field, swatch and observers in step. A colour
 * from the sliders, the hex field or setSelectedColor is first stored as hue, saturation and
 * brightness, then passed to applyColor, which sets m_color, refreshes the controls and notifies
 * the observers if the colour differs. That order matters, because syncControls places the first
 * three sliders from the stored components and not from m_color. Observers live in a shared map
 * that subscriptions refer to weakly.
 */
#include "platform/kit/ColorDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Hex.h"
#include "platform/text/Font.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/DynamicColor.h"

namespace kit {

namespace {

    constexpr double kMargin = 16;
    constexpr double kRowHeight = 44;
    constexpr double kLabelWidth = 84;
    constexpr double kSwatchHeight = 56;
    constexpr double kTrackHeight = 8;

    // The ground follows the appearance, as its labels and hex field do.
    ui::DynamicColor groundColor()
    {
        return { gfx::Color::fromWhite(0.97), ui::DynamicColor::secondarySystemBackground().dark };
    }

    int byteOf(double component)
    {
        // Clamping keeps the result within two hex digits: 1.2 gives 255, and 0.5 gives 127.5,
        // which rounds to 128.
        return int(std::lround(std::clamp(component, 0.0, 1.0) * 255));
    }

} // namespace

ColorSubscription& systemColorPickerSubscription()
{
    static ColorSubscription slot;
    return slot;
}

Ref<ColorDialog> ColorDialog::create(gfx::Color selected)
{
    return base::makeRef<ColorDialog>(selected);
}

ColorDialog::ColorDialog(gfx::Color selected)
    : m_color(selected)
{
    // Stored directly and not through setSelectedColor, as there are no controls to refresh and no
    // observers to tell yet.
    auto hsb = selected.hsb();
    m_hueValue = hsb.hue;
    m_saturationValue = hsb.saturation;
    m_brightnessValue = hsb.brightness;
    setTitle("Colors");
    setPreferredContentSize(kContentSize);
}

ColorDialog::~ColorDialog()
{
    // Subscriptions that outlive the dialog find an empty map and do nothing.
    m_observers->clear();
}

void ColorDialog::anchorTo(const Ref<ui::View>& sourceView)
{
    setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    if (auto* popover = popoverPresentationController()) {
        popover->setSourceView(sourceView);
        popover->setDelegate(this);
    }
}

ColorSubscription ColorDialog::observeSelectedColor(Observer observer)
{
    // Ids count up and are not reused, so a late cancel cannot erase a newer observer.
    std::uint64_t id = m_nextObserverId++;
    (*m_observers)[id] = observer;
    // The cancel function captures the map weakly and the dialog not at all, so it may run after
    // both are gone.
    std::weak_ptr<ObserverMap> observers = m_observers;
    ColorSubscription subscription([observers, id] {
        if (auto map = observers.lock())
            map->erase(id);
    });
    // The current value arrives at once, as with an initial observation.
    observer(m_color);
    return subscription;
}

void ColorDialog::notify()
{
    // An observer may cancel itself or others while it runs.
    std::vector<std::uint64_t> ids;
    // The ids are copied first, as an observer that adds or erases entries would disturb a loop
    // over the map. One added during the round is not called by it; it has already heard the
    // current colour when subscribing.
    for (auto& [id, observer] : *m_observers)
        ids.push_back(id);
    // Keeps the map alive if an observer lets the dialog go. The destructor empties the map, so
    // the remaining ids are then not found and m_color is not read again.
    auto keep = m_observers;
    for (auto id : ids) {
        auto found = keep->find(id);
        if (found == keep->end())
            continue;
        // Copied, because an observer that cancels itself erases its entry and would destroy the
        // function while it runs.
        Observer observer = found->second;
        observer(m_color);
    }
}

void ColorDialog::setSelectedColor(gfx::Color color)
{
    auto hsb = color.hsb();
    // Replaces any hue kept from the sliders with whatever hsb() gives for this colour.
    m_hueValue = hsb.hue;
    m_saturationValue = hsb.saturation;
    m_brightnessValue = hsb.brightness;
    applyColor(color);
}

void ColorDialog::setSupportsAlpha(bool supports)
{
    m_supportsAlpha = supports;
    // The former opacity is not remembered: turning alpha on again leaves the colour opaque.
    if (!supports && m_color.alpha != 1)
        applyColor(m_color.withAlpha(1));
    // Before loading there are no controls to hide; loadView applies m_supportsAlpha itself.
    if (isViewLoaded()) {
        m_alpha->setHidden(!supports);
        m_alphaLabel->setHidden(!supports);
    }
}

void ColorDialog::applyColor(gfx::Color color)
{
    if (!m_supportsAlpha)
        color.alpha = 1;
    // Compared after alpha is forced to 1, so a colour differing only in an unsupported alpha does
    // not reach the observers.
    bool changed = color != m_color;
    m_color = color;
    // Needed even when the colour is unchanged: at brightness 0, moving the hue still gives black,
    // but the saturation and brightness tracks depend on the new hue.
    if (isViewLoaded())
        syncControls();
    if (changed)
        notify();
}

std::string ColorDialog::hexText(gfx::Color color)
{
    // Six digits and the closing null take 7 of the 8 bytes.
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", byteOf(color.red), byteOf(color.green), byteOf(color.blue));
    return text;
}

std::optional<gfx::Color> ColorDialog::colorFromHexText(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // "#FF8000" passes as six digits and gives 255, 128, 0. Short forms such as "FFF", a second
    // "#" or surrounding spaces fail on length.
    if (text.size() != 6)
        return std::nullopt;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        auto byte = base::hexByteValue(text[size_t(i) * 2], text[size_t(i) * 2 + 1]);
        if (!byte)
            return std::nullopt;
        bytes[i] = *byte;
    }
    return gfx::Color::fromRGBA8(bytes[0], bytes[1], bytes[2]);
}

void ColorDialog::traitCollectionDidChange(ui::InterfaceStyle previous)
{
    ui::ViewController::traitCollectionDidChange(previous);
    // The view was given a colour already resolved for one appearance, so it has to be set again.
    if (isViewLoaded())
        view().setBackgroundColor(groundColor().resolved());
}

void ColorDialog::loadView()
{
    auto root = ui::View::create({ {}, kContentSize });
    root->setBackgroundColor(groundColor().resolved());
    m_swatch = ui::View::create();
    m_swatch->layer().setCornerRadius(8);
    m_swatch->layer().setBorderWidth(1);
    m_swatch->layer().setBorderColor(gfx::Color::fromWhite(0, 0.15));
    root->addSubview(m_swatch);

    // Adds a row's label, gradient track and slider in that order, so the track lies behind the
    // thumb. The order of the addRow calls matters too: layout and syncControls find labels,
    // tracks and gradients by row number.
    auto addRow = [&](const char* title, const char* identifier) {
        auto label = ui::Label::create();
        label->setText(title);
        label->setFont(text::Font::systemFont(15));
        root->addSubview(label);
        m_labels.push_back(label);
        auto gradient = ui::GradientLayer::create();
        gradient->setStartPoint({ 0, 0.5 });
        gradient->setEndPoint({ 1, 0.5 });
        auto track = base::makeRef<ui::View>(gfx::Rect {}, gradient);
        track->layer().setCornerRadius(kTrackHeight / 2);
        track->layer().setBorderWidth(0.5);
        track->layer().setBorderColor(gfx::Color::fromWhite(0, 0.15));
        track->setClipsToBounds(true);
        track->setUserInteractionEnabled(false);
        root->addSubview(track);
        m_tracks.push_back(track);
        m_trackGradients.push_back(gradient);
        auto slider = ui::Slider::create();
        slider->setAccessibilityIdentifier(identifier);
        // The slider's own track is clear so that the gradient behind it shows through.
        slider->setMinimumTrackTintColor(gfx::Color::clear());
        slider->setMaximumTrackTintColor(gfx::Color::clear());
        slider->addAction([this](ui::Control&) { sliderDidChange(); }, ui::ControlEvent::ValueChanged);
        root->addSubview(slider);
        return slider;
    };
    m_hue = addRow("Hue", "colorDialog.hue");
    m_saturation = addRow("Saturation", "colorDialog.saturation");
    m_brightness = addRow("Brightness", "colorDialog.brightness");
    m_alpha = addRow("Opacity", "colorDialog.opacity");
    // Has to be read before the hex label is appended, while the last label is still the opacity
    // one.
    m_alphaLabel = m_labels.back();

    auto hexLabel = ui::Label::create();
    hexLabel->setText("Hex #");
    hexLabel->setFont(text::Font::systemFont(15));
    root->addSubview(hexLabel);
    m_labels.push_back(hexLabel);
    m_hexField = ui::TextField::create();
    m_hexField->setAccessibilityIdentifier("colorDialog.hex");
    m_hexField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_hexField->setFont(text::Font::systemFont(15));
    m_hexField->addAction([this](ui::Control&) { hexFieldDidEnd(); },
        ui::ControlEvent::EditingDidEnd | ui::ControlEvent::EditingDidEndOnExit);
    root->addSubview(m_hexField);

    m_alpha->setHidden(!m_supportsAlpha);
    m_alphaLabel->setHidden(!m_supportsAlpha);
    setView(root);
    // Waits until all the controls exist, since it touches each of them. It also brings in colours
    // set before the view was loaded, for which applyColor skipped the controls.
    syncControls();
}

void ColorDialog::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double width = bounds.width() - kMargin * 2;
    m_swatch->setFrame({ kMargin, kMargin, width, kSwatchHeight });
    // Rows start at 16 * 1.5 + 56 = 80, and five rows of 44 end at 300, within the 330 of
    // kContentSize.
    double y = kMargin * 1.5 + kSwatchHeight;
    ui::Slider* sliders[] = { m_hue.get(), m_saturation.get(), m_brightness.get(), m_alpha.get() };
    for (size_t row = 0; row < 5; ++row) {
        m_labels[row]->setFrame({ kMargin, y, kLabelWidth, kRowHeight });
        gfx::Rect control { kMargin + kLabelWidth, y, width - kLabelWidth, kRowHeight };
        if (row < 4) {
            sliders[row]->setFrame(control);
            // At a width of 300 a slider is 300 - 32 - 84 = 184 wide. Its track starts half a
            // thumb in, less 4 for the rounded end, and is 184 less one thumb plus 8 long, so it
            // stays centred on the slider.
            double inset = ui::Slider::kThumbSize / 2;
            m_tracks[row]->setFrame({ control.minX() + inset - kTrackHeight / 2, control.midY() - kTrackHeight / 2,
                control.width() - inset * 2 + kTrackHeight, kTrackHeight });
        } else
            m_hexField->setFrame(control.insetBy(0, 6));
        y += kRowHeight;
    }
}

void ColorDialog::syncControls()
{
    m_swatch->setBackgroundColor(m_color);
    m_hue->setValue(m_hueValue);
    m_saturation->setValue(m_saturationValue);
    m_brightness->setValue(m_brightnessValue);
    m_alpha->setValue(m_color.alpha);
    std::vector<gfx::Color> spectrum;
    // Seven stops, 60 degrees apart, run from red round to red. Between neighbours only one of
    // red, green and blue changes, and linearly, so blending them follows the true hues.
    for (int step = 0; step <= 6; ++step)
        spectrum.push_back(gfx::Color::fromHSB(step / 6.0, 1, 1));
    m_trackGradients[0]->setColors(spectrum);
    // This track and the next vary their own component and take the others from the stored values,
    // so they must be recoloured whenever another slider moves.
    m_trackGradients[1]->setColors({ gfx::Color::fromHSB(m_hueValue, 0, m_brightnessValue),
        gfx::Color::fromHSB(m_hueValue, 1, m_brightnessValue) });
    m_trackGradients[2]->setColors({ gfx::Color::black(), gfx::Color::fromHSB(m_hueValue, m_saturationValue, 1) });
    m_trackGradients[3]->setColors({ m_color.withAlpha(0), m_color.withAlpha(1) });
    // Text being typed is left alone, or a colour applied meanwhile would overwrite it.
    if (!m_hexField->isFirstResponder())
        m_hexField->setText(hexText(m_color));
}

void ColorDialog::sliderDidChange()
{
    // With hue at 0.6 and brightness pulled down to 0 the colour is black, yet 0.6 stays stored
    // and returns when brightness rises.
    m_hueValue = m_hue->value();
    m_saturationValue = m_saturation->value();
    m_brightnessValue = m_brightness->value();
    double alpha = m_supportsAlpha ? m_alpha->value() : 1;
    applyColor(gfx::Color::fromHSB(m_hueValue, m_saturationValue, m_brightnessValue, alpha));
}

void ColorDialog::hexFieldDidEnd()
{
    auto color = colorFromHexText(m_hexField->text());
    if (!color) {
        // Unreadable text goes back to the colour it stood for.
        m_hexField->setText(hexText(m_color));
        return;
    }
    auto hsb = color->hsb();
    m_hueValue = hsb.hue;
    m_saturationValue = hsb.saturation;
    m_brightnessValue = hsb.brightness;
    // Six digits carry no alpha, so the current one is kept: typing FF0000 at opacity 0.5 gives
    // red at 0.5.
    applyColor(color->withAlpha(m_color.alpha));
    // Written here because syncControls skips the field while it is still first responder. It also
    // drops a typed "#".
    m_hexField->setText(hexText(m_color));
}

} // namespace kit
