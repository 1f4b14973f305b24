#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class GradientLayer;
class Label;
class Slider;
class TextField;
}

namespace kit {

// Keeps one observation of a colour dialog's selected colour alive; releasing, replacing or cancelling it
// ends the observation. A subscription outliving its dialog does nothing. Main thread only.
class ColorSubscription {
public:
    ColorSubscription() = default;
    explicit ColorSubscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    ~ColorSubscription() { cancel(); }
    ColorSubscription(ColorSubscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, {}))
    {
    }
    ColorSubscription& operator=(ColorSubscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    ColorSubscription(const ColorSubscription&) = delete;
    ColorSubscription& operator=(const ColorSubscription&) = delete;

    bool isActive() const { return bool(m_cancel); }
    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// The one process-wide slot for the subscription to a colour dialog: every panel that opens the dialog
// stores its subscription here, which ends whichever one was stored before.
ColorSubscription& systemColorPickerSubscription();

// A colour chooser with hue, saturation, brightness and alpha sliders, a hex field (six digits, the
// alpha has its own slider) and a swatch (stands in for the system colour picker). It is presented as a
// popover anchored on a view. The selected colour is observable: an observer hears the current colour at
// once, then every change, whether made by the user or from code. It stays a popover on a phone too, as the
// picker it stands for does. Owned by its presenter while shown; main thread only.
class ColorDialog final : public ui::ViewController, private ui::PopoverPresentationControllerDelegate {
public:
    using Observer = std::function<void(gfx::Color)>;

    static constexpr gfx::Size kContentSize { 300, 330 };

    static Ref<ColorDialog> create(gfx::Color selected = gfx::Color::white());
    explicit ColorDialog(gfx::Color selected);
    ~ColorDialog() override;

    gfx::Color selectedColor() const { return m_color; }
    // Tells the observers when the colour differs.
    void setSelectedColor(gfx::Color);
    // When off the alpha slider is hidden and chosen colours are opaque.
    void setSupportsAlpha(bool);

    // Makes the dialog a popover that points at `sourceView` (a tapped button).
    void anchorTo(const Ref<ui::View>& sourceView);

    [[nodiscard]] ColorSubscription observeSelectedColor(Observer);
    size_t observerCount() const { return m_observers->size(); }

    // The dialog's parts, named for scripts and tests.
    ui::Slider* hueSliderForTesting() const { return m_hue.get(); }
    ui::Slider* brightnessSlider() const { return m_brightness.get(); }
    ui::Slider* alphaSliderForTesting() const { return m_alpha.get(); }
    ui::TextField* hexFieldForTesting() const { return m_hexField.get(); }
    // Six upper-case hex digits of the colour's red, green and blue.
    static std::string hexText(gfx::Color);
    // Six hex digits, with or without a leading "#"; anything else gives none.
    static std::optional<gfx::Color> colorFromHexText(std::string_view);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void traitCollectionDidChange(ui::InterfaceStyle previous) override;

private:
    std::optional<ui::ModalPresentationStyle> adaptivePresentationStyle(ui::PopoverPresentationController&) override
    {
        return ui::ModalPresentationStyle::None;
    }

    using ObserverMap = std::map<std::uint64_t, Observer>;

    void sliderDidChange();
    void hexFieldDidEnd();
    void applyColor(gfx::Color);
    void syncControls();
    void notify();

    gfx::Color m_color;
    // Kept apart from the colour so the hue survives while saturation or brightness is zero.
    double m_hueValue { 0 };
    double m_saturationValue { 0 };
    double m_brightnessValue { 1 };
    bool m_supportsAlpha { true };
    std::shared_ptr<ObserverMap> m_observers { std::make_shared<ObserverMap>() };
    std::uint64_t m_nextObserverId { 1 };
    Ref<ui::View> m_swatch;
    Ref<ui::Slider> m_hue;
    Ref<ui::Slider> m_saturation;
    Ref<ui::Slider> m_brightness;
    Ref<ui::Slider> m_alpha;
    Ref<ui::Label> m_alphaLabel;
    Ref<ui::TextField> m_hexField;
    std::vector<Ref<ui::Label>> m_labels;
    // Behind each slider's track: what moving its thumb would give.
    std::vector<Ref<ui::View>> m_tracks;
    std::vector<Ref<ui::GradientLayer>> m_trackGradients;
};

} // namespace kit
