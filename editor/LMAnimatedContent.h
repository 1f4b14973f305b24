#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

class LMObjectView;

namespace ui {
class Layer;
}

// Posted (with no object) when a canvas object's content starts or stops moving, and when an object joins or
// leaves a canvas's list: whatever shows that a canvas has moving content looks again.
inline const std::string LMDidChangeAnimatedContentNotification = "LM_didChangeAnimatedContent";

// Gives `layer`, whose bounds are the object's picture at `exportScale` video pixels a point, the object's still
// picture as the exported video shows it: its view hierarchy at the screen's scale, without the handle margin when
// it has one. Text animations animate that layer. An object too large for one picture (a very long text) gets it in
// tiles at the video's own pixels instead, so it is never left out of the video.
void setExportStillContents(ui::Layer& layer, LMObjectView& object, double exportScale);

// An object on the canvas whose content moves: a GIF object, a photo slot showing a GIF, a text object with
// an animation. The canvas finds them among its objects through this interface, so each kind joins
// playback and the animated export by implementing it. Main thread.
class LMAnimatedContent {
public:
    virtual ~LMAnimatedContent() = default;

    // It makes the export animated (a GIF with frames, a slot in GIF mode, a text animation other than none).
    virtual bool isAnimatedForExport() const = 0;
    // It shows the play button (text animations only).
    virtual bool showsPlayButton() const { return false; }
    // Seconds one pass needs in the exported video, already rounded up as its kind rounds; none when it
    // has nothing to play.
    virtual std::optional<double> exportAnimationLength() const = 0;

    virtual void stopAnimating() { }
    virtual void resumeAnimating() { }
    // Plays from the start (the play button).
    virtual void playAnimating() { resumeAnimating(); }

    // Fills the layer that stands for the object in the exported video. The canvas has given it the
    // object's frame and transform in the video's pixels (y down) and no contents; `exportScale` is the
    // video's pixels per canvas point. Animations added here begin at the video's zero time.
    virtual void fillExportLayer(ui::Layer& objectLayer, double exportScale) = 0;
};
