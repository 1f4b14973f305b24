#pragma once

namespace gfx {

// Turns the delays of a run of GIF frames, in seconds, into the whole centiseconds a GIF stores. Each
// frame's rounding is carried into the next (1/30 s gives 3, 4, 3, 3, 4, ...), so the run lasts what its
// delays add up to, within half a centisecond, where rounding every frame on its own would drift (1/30 s
// each as 3 cs plays 10 % fast). One per run of frames; not for use from two threads at once.
class GifDelayRounder {
public:
    static constexpr int kLongestDelay = 65535;
    // Players show a delay under this many centiseconds at a tenth of a second.
    static constexpr int kShortestPlayedDelay = 2;

    // The next frame's delay in centiseconds, 0..kLongestDelay. A frame never gets less than its own delay
    // rounded, up to kShortestPlayedDelay, and what that floor adds is not made up later.
    int centiseconds(double seconds);

private:
    // Centiseconds asked for and not yet written (negative when written ahead), within half a centisecond.
    double m_carried { 0 };
};

} // namespace gfx
