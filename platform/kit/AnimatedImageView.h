#pragma once

#include <functional>
#include <list>
#include <string>
#include <utility>

#include "platform/base/Timer.h"
#include "platform/ui/controls/ImageView.h"

namespace kit {

class AnimatedImage;
class ImageDownloader;
class ImageLoadToken;

// An image view that plays an animated GIF (the animated-GIF image view). While stopped it shows the
// poster; playing shows each frame for its own duration on the main run loop's clock and repeats as the
// GIF's loop count says (for ever when it says nothing), stopping on the last frame after the last pass.
// Frames are decoded when first shown and at most kMaxCachedFrames are held, least recently shown first
// out. Main thread only.
class AnimatedImageView final : public ui::ImageView {
public:
    static constexpr size_t kMaxCachedFrames = 8;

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
    size_t cachedFrameCount() const { return m_cache.size(); }

    // Loads the URL through the downloader: a GIF becomes the animated image (not started), any other
    // image is shown still. The completion tells whether something was shown. A later load or a new
    // image calls off an earlier load. The downloader must outlive the load.
    void loadImage(const std::string& url, ImageDownloader&, std::function<void(bool shown)> completion = {});

private:
    void showFrame(size_t index);
    void scheduleNextFrame();
    void advanceFrame();
    Ref<gfx::Image> frame(size_t index);
    void cancelLoad();

    Ref<AnimatedImage> m_animatedImage;
    base::Timer m_frameTimer;
    std::list<std::pair<size_t, Ref<gfx::Image>>> m_cache;
    Ref<ImageLoadToken> m_loadToken;
    size_t m_frameIndex { 0 };
    int m_passesLeft { 0 };
    bool m_animating { false };
};

} // namespace kit
