/*
 * Reads the first video track's transform and size, matches the transform against a short table of
 * turns and derives the displayed size from the match.
 */
#include "editor/LMVideoDisplayInfo.h"

#include "platform/av/Asset.h"

LMVideoDisplayInfo videoDisplayInfo(const av::Asset& asset)
{
    auto tracks = asset.tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return {};
    const auto& track = tracks.front();
    const auto& t = track.preferredTransform;
    struct Turn {
        double a, b, c, d;
        int orientation;
        bool isPortrait;
    };
    // Compared exactly, in this order; anything else is shown as stored.
    const Turn turns[] = {
        { 0, 1, -1, 0, 3, true },
        { 0, 1, 1, 0, 7, true },
        { 0, -1, 1, 0, 2, true },
        { 0, -1, -1, 0, 6, true },
        { -1, 0, 0, -1, 1, false },
    };
    LMVideoDisplayInfo info;
    for (const auto& turn : turns) {
        // The translation part is not compared. A 1920 x 1080 track with (0, 1, -1, 0) matches the
        // first row and gives orientation 3 and 1080 x 1920; the half turn in the last row keeps
        // 1920 x 1080.
        if (t.a == turn.a && t.b == turn.b && t.c == turn.c && t.d == turn.d) {
            info.orientation = turn.orientation;
            info.isPortrait = turn.isPortrait;
            break;
        }
    }
    info.width = info.isPortrait ? track.naturalSize.height : track.naturalSize.width;
    info.height = info.isPortrait ? track.naturalSize.width : track.naturalSize.height;
    return info;
}
