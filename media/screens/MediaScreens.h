#pragma once

// Registers the photo chooser, its navigation controller and the video trim screen on the "SelectPhoto"
// storyboard, and the camera behind the home's stock row. Once at launch.
void registerMediaScreens();
