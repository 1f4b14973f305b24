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
    void setupAppConstants() override;
};

} // namespace shell
