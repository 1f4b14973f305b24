#pragma once

#include "shell/MiniAppDelegate.h"

namespace shell {

// This edition's application delegate: names the edition in AppData (whose first use starts it) and fills
// the edition constants; everything else is MiniAppDelegate's.
class AppDelegate : public MiniAppDelegate {
public:
    using MiniAppDelegate::MiniAppDelegate;

    // Sets AppData's edition, runs the launch routine and answers true.
    bool didFinishLaunching(const base::Json& launchOptions);
    // The application's launch: a push payload (a base::Json object) under the remote-notification key is
    // passed on.
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override;
    void setupAppConstants() override;
};

} // namespace shell
