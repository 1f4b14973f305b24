#pragma once

// Registers the photo chooser, its navigation controller and the video trim screen on the "SelectPhoto"
// storyboard. Once at launch.
void registerMediaScreens();
