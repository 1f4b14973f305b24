#pragma once

// Registers the online picture screens with the storyboard factory and the home GIF and stock rows with the
// home's row registry. Called once at launch (and by tests after they clear the factory).
void registerOnlineMediaScreens();
// The rows alone: the home's GIF and stock rows, and the rows the choosers host (the trending and featured GIF
// rows, the background category rows). Part of registerOnlineMediaScreens.
void registerOnlineMediaRows();
