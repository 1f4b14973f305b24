#pragma once

namespace av {
class Asset;
}

// How a clip's first video track is shown: its size as displayed (width and height exchanged for a track
// stored a quarter turn round), whether it is so stored, and the image orientation of its stored frames
// (up 0, down 1, left 2, right 3, up-mirrored 4, down-mirrored 5, left-mirrored 6, right-mirrored 7).
struct LMVideoDisplayInfo {
    double width { 100 };
    double height { 100 };
    bool isPortrait { false };
    int orientation { 0 };
};

// 100 x 100, up, for a clip without video.
LMVideoDisplayInfo videoDisplayInfo(const av::Asset&);
