#pragma once

namespace shell::screens {

// Registers the shell's screens in the storyboard factory: "Main" (MNSideBaseVC, the initial screen;
// MNStartVC, MNSideMenuVC, MNHomeVC), "LaunchScreen" (its initial cover screen), "EditSource"
// (LMHomeToolSourceVC), "Onboarding" and "Auth" screens, and the loading row of the home.
void registerShellScenes();

} // namespace shell::screens
