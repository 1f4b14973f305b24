#pragma once

// Registers the online picture screens with the storyboard factory and the home GIF and stock rows with the
// home's row registry. Called once at launch (and by tests after they clear the factory).
void registerOnlineMediaScreens();
