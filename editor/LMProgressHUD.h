#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Hook.h"

// The progress HUD as the canvas uses it: show (with an optional status text) and dismiss; dismissing
// when none shows does nothing. The HUD itself is a reusable control built elsewhere, which installs
// itself with installPresenter at launch; without one showing and dismissing only count, so the canvas's
// load counter and the save flow work and can be tested on their own. Main thread.
class LMProgressHUD {
public:
    struct Presenter {
        std::function<void(const std::optional<std::string>& status)> show;
        std::function<void()> dismiss;
        // Shows how far long work is (0 to 1) with its status; a presenter without it shows the status alone.
        std::function<void(double fraction, const std::string& status)> progress;
    };

    // Shows and dismisses through the presenter while the registrations live.
    static base::HookRegistrations installPresenter(Presenter);
    static void show(const std::optional<std::string>& status = std::nullopt);
    // Shows the HUD, or keeps it up, saying how far long work is.
    static void showProgress(double fraction, const std::string& status);
    static void dismiss();

    // Whether a HUD is up (shown and not dismissed since).
    static bool isShowing();
    // How many times show() ran, for tests.
    static int showCountForTesting();
    static void resetCountsForTesting();
};
