#pragma once

namespace controls {

class WheelPickerView;

// The flat strip of source or category titles above the online grids: bold 13-point titles in the tool
// strip's colours, 25 points apart, its edges masked.
void styleTitleStrip(WheelPickerView&);

} // namespace controls
