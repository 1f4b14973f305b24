#pragma once

#include <functional>
#include <string>

#include "platform/base/Timer.h"
#include "platform/ui/controls/ImageView.h"

namespace kit {

class AnimatedImage;
class ImageDownloader;
class ImageLoadToken;

// An image view that plays an animated GIF (the animated-GIF image view). While stopped it shows the
// poster; playing shows each frame for its own duration on the main run loop's clock and repeats as the
// GIF's loop count says (for ever when it says nothing), stopping on the last frame after the last pass.
// Frames are played at the view's own pixel size (its bounds as placed by the content mode, times the screen's
// scale; never larger than the GIF): each is decoded once off the main thread and scaled down, the next one
// prepared while the current one shows. A small enough animation at that size keeps its frames in the image while
// the view plays it on screen; a view that grows gets sharper frames from the next frame on. Out of any window, or
// hidden, the view keeps time without decoding or holding frames: the frame due shows at the first step back on screen
// (within kCatchUpInterval for a long frame), and a last pass that ends off screen still leaves its last frame. Main
// thread only.
class AnimatedImageView final : public ui::ImageView {
public:
    static Ref<AnimatedImageView> create(gfx::Rect frame = {});
    explicit AnimatedImageView(gfx::Rect frame = {});
    ~AnimatedImageView() override;

    const Ref<AnimatedImage>& animatedImage() const { return m_animatedImage; }
    // Stops and shows the poster (no image for null).
    void setAnimatedImage(Ref<AnimatedImage>);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    size_t currentFrameIndex() const { return m_frameIndex; }

    // Loads the URL through the downloader: a GIF becomes the animated image (not started), any other
    // image is shown still. The completion tells whether something was shown. A later load or a new
    // image calls off an earlier load. The downloader must outlive the load.
    void loadImage(const std::string& url, ImageDownloader&, std::function<void(bool shown)> completion = {});

private:
    void showFrame(size_t index);
    void scheduleNextFrame();
    void advanceFrame();
    bool isOnScreen() const;
    void holdFrames(bool);
    // The pixel size frames are played at now.
    gfx::IntSize playedSize() const;
    // Device pixels per point where the view is shown: its window's, else the screen's.
    double pixelsPerPoint() const;
    void cancelLoad();

    // How soon a view back on screen shows the frame due when that frame is long.
    static constexpr double kCatchUpInterval = 0.1;

    Ref<AnimatedImage> m_animatedImage;
    base::Timer m_frameTimer;
    base::Timer m_catchUpTimer;
    Ref<ImageLoadToken> m_loadToken;
    bool m_holdsFrames { false };
    // The size whose frames the view holds while m_holdsFrames.
    gfx::IntSize m_heldSize;
    // Off screen, the frame due was not decoded.
    bool m_frameBehind { false };
    size_t m_frameIndex { 0 };
    int m_passesLeft { 0 };
    bool m_animating { false };
};

} // namespace kit
