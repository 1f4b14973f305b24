#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/View.h"

namespace ui {
class ActivityIndicator;
class Button;
class Label;
}

namespace kit {

// What lies behind the HUD: nothing (touches pass through), a clear cover or a dimming black cover (both
// take every touch while the HUD shows).
enum class ProgressHudMaskType {
    None,
    Clear,
    Black,
};

// The spinner: a turning arc (flat) or the platform's activity indicator (native).
enum class ProgressHudAnimationType {
    Flat,
    Native,
};

enum class ProgressHudStyle {
    Light,
    Dark,
};

// The one progress HUD of the app: a rounded box in the middle of the key window with a spinner, a progress
// ring or a success or failure mark, and an optional status text under it. Showing again while it shows
// changes what it shows; the marks dismiss themselves after kMarkDuration; dismissing when nothing shows
// (or it is already going) does nothing. The defaults are set once at launch and used by every showing.
// The HUD lives in the key window; without one nothing shows. Main thread only.
class ProgressHud final : public ui::View {
public:
    enum class Kind {
        Spinner,
        Progress,
        Success,
        Error,
    };

    static constexpr double kFadeDuration = 0.15;
    static constexpr double kMarkDuration = 1.5;
    static constexpr double kBoxMinimumSide = 100;

    static void setDefaultMaskType(ProgressHudMaskType);
    static void setDefaultAnimationType(ProgressHudAnimationType);
    static void setDefaultStyle(ProgressHudStyle);

    static void show();
    static void showWithStatus(std::string status);
    // Progress 0..1 as a ring filling clockwise from the top.
    static void showProgress(double progress, std::string status = {});
    static void showSuccess(std::string status = {});
    static void showError(std::string status = {});
    static void dismiss();

    // Keeps a Cancel button under the status while it lives, for whatever the HUD is shown over; a tap (or
    // Escape) runs the action once (which ends that work, and the work dismisses the HUD as it always does). The newest
    // offer replaces an older one, and the button goes with the token that offered it. Move-only.
    class [[nodiscard]] CancelOffer {
    public:
        CancelOffer() = default;
        CancelOffer(CancelOffer&& other) noexcept;
        CancelOffer& operator=(CancelOffer&& other) noexcept;
        CancelOffer(const CancelOffer&) = delete;
        CancelOffer& operator=(const CancelOffer&) = delete;
        ~CancelOffer() { reset(); }
        void reset();

    private:
        friend class ProgressHud;
        explicit CancelOffer(std::uint64_t id)
            : m_id(id)
        {
        }
        std::uint64_t m_id { 0 };
    };
    static CancelOffer offerCancel(std::function<void()> action);
    // True while an offer lives and the HUD shows its button.
    static bool isCancelOfferedForTesting();
    // Shown and not on its way out.
    static bool isVisible();
    // The HUD while it is in a window (fading out included), else null.
    static ProgressHud* current();

    Kind kind() const { return m_kind; }
    const std::string& status() const { return m_status; }
    double progress() const { return m_progress; }
    // The box, in the HUD's bounds space.
    gfx::Rect boxFrameForTesting() const { return m_box; }

    explicit ProgressHud(gfx::Rect frame);
    ~ProgressHud() override;

    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;
    bool pointInside(gfx::Point, const ui::Event*) const override;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { }
    void touchesMoved(const ui::TouchSet&, const ui::Event&) override { }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { }

private:
    static void present(Kind, std::string status, double progress);
    void configure(Kind, std::string status, double progress);
    void updateCancelButton();
    static void cancelOfferChanged();
    void startDismissing();
    gfx::Color foregroundColor() const;

    Kind m_kind { Kind::Spinner };
    std::string m_status;
    double m_progress { 0 };
    bool m_dismissing { false };
    // Counts showings, so a fade-out finishing after a new showing leaves the HUD alone.
    unsigned m_generation { 0 };
    gfx::Rect m_box;
    Ref<ui::View> m_flatSpinner;
    Ref<ui::ActivityIndicator> m_nativeSpinner;
    Ref<ui::Label> m_statusLabel;
    Ref<ui::Button> m_cancelButton;
    base::Timer m_markTimer;
};

} // namespace kit
