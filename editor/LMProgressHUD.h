#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Ref.h"

// The progress HUD as the canvas uses it: show (with an optional status text) and dismiss; dismissing
// when none shows does nothing. The HUD itself is a reusable control built elsewhere, which installs
// itself with installPresenter at launch; without one showing and dismissing only count, so the canvas's
// load counter and the save flow work and can be tested on their own. Main thread.
class LMProgressHUD {
public:
    // What puts the HUD on screen.
    class Presenter {
    public:
        virtual ~Presenter() = default;
        virtual void show(const std::optional<std::string>& status) = 0;
        virtual void dismiss() = 0;
        // Shows how far long work is (0 to 1) with its status; by default the status alone shows.
        virtual void progress(double /*fraction*/, const std::string& status) { show(status); }
        // Shows a Cancel with the HUD that runs `action` when tapped; an empty action takes it away.
        virtual void offerCancel(std::function<void()> /*action*/) { }
    };
    using PresenterSlot = base::Installed<Ref<Presenter>>;

    // Shows and dismisses through the presenter while the registration lives.
    [[nodiscard]] static PresenterSlot::Registration installPresenter(Ref<Presenter>);
    static void show(const std::optional<std::string>& status = std::nullopt);
    // Shows the HUD, or keeps it up, saying how far long work is.
    static void showProgress(double fraction, const std::string& status);
    static void dismiss();
    // A Cancel with the HUD for the long work it shows, until the HUD is dismissed: a tap runs `action` once, which
    // ends that work (and the work dismisses the HUD as it always does).
    static void offerCancel(std::function<void()> action);
    static bool isCancelOffered();
    // Runs the offered Cancel as a tap on it would; false when none is offered.
    static bool cancel();

    // Whether a HUD is up (shown and not dismissed since).
    static bool isShowing();
    // How many times show() ran, for tests.
    static int showCountForTesting();
    static void resetCountsForTesting();
};
