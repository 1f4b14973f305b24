/*
 * Plays an animated image by chaining one-shot timers: startAnimating shows frame 0,
 * scheduleNextFrame arms the timer for the current frame's duration, and advanceFrame moves on and
 * arms it again. Pixels come from showFrame, which holds the frames at the played size, fetches
 * the due one and has the next prepared. Off screen the chain runs on with the frame index alone,
 * and m_frameBehind records that the picture lags behind it. Holds on the shared AnimatedImage
 * must be matched by releases, so both go through holdFrames.
 */
#include "platform/kit/AnimatedImageView.h"

#include "platform/gfx/Image.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerHost.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace kit {

Ref<AnimatedImageView> AnimatedImageView::create(gfx::Rect frame)
{
    return base::makeRef<AnimatedImageView>(frame);
}

AnimatedImageView::AnimatedImageView(gfx::Rect frame)
    : ImageView(frame)
{
}

AnimatedImageView::~AnimatedImageView()
{
    cancelLoad();
    // Other views may share the image, so without this release it would go on counting a player
    // that is gone.
    holdFrames(false);
}

void AnimatedImageView::cancelLoad()
{
    if (m_loadToken)
        m_loadToken->cancel();
    m_loadToken = nullptr;
}

void AnimatedImageView::setAnimatedImage(Ref<AnimatedImage> image)
{
    cancelLoad();
    // Must come before the image is replaced: the hold was taken on the old image, and
    // stopAnimating releases it through m_animatedImage.
    stopAnimating();
    m_animatedImage = std::move(image);
    setImage(m_animatedImage ? m_animatedImage->posterImage() : nullptr);
}

void AnimatedImageView::startAnimating()
{
    if (m_animating || !m_animatedImage || m_animatedImage->frameCount() < 2)
        return;
    m_animating = true;
    // A loop count of 2 gives 3 passes. 0 stands for endless play, which advanceFrame tells apart
    // by testing m_passesLeft > 0 before it decrements.
    int loops = m_animatedImage->loopCount();
    // A loop count counts the repeats after the first pass; none repeats for ever.
    m_passesLeft = loops > 0 ? loops + 1 : 0;
    showFrame(0);
    scheduleNextFrame();
}

void AnimatedImageView::stopAnimating()
{
    m_frameTimer.stop();
    m_catchUpTimer.stop();
    m_frameBehind = false;
    holdFrames(false);
    // After a finished last pass m_animating is already false, so a stop then leaves the last
    // frame in place instead of going back to the poster.
    if (!m_animating)
        return;
    m_animating = false;
    m_frameIndex = 0;
    if (m_animatedImage)
        setImage(m_animatedImage->posterImage());
}

void AnimatedImageView::scheduleNextFrame()
{
    double duration = m_animatedImage->frameDuration(m_frameIndex);
    m_frameTimer.start(duration, base::Timer::Repeats::No, [this] { advanceFrame(); });
}

void AnimatedImageView::advanceFrame()
{
    m_catchUpTimer.stop();
    size_t next = m_frameIndex + 1;
    // With 3 frames and a loop count of 1, m_passesLeft starts at 2. The first time next reaches 3
    // it drops to 1 and play goes on at frame 0; the second time it drops to 0 and play ends on
    // frame 2.
    if (next >= m_animatedImage->frameCount()) {
        if (m_passesLeft > 0 && --m_passesLeft == 0) {
            // The last pass ends on its last frame, as a finished GIF does, seen or not.
            m_animating = false;
            // With m_animating already false, showFrame prepares no further frame. It may take a
            // hold, so the release has to follow it.
            if (m_frameBehind)
                showFrame(m_frameIndex);
            holdFrames(false);
            return;
        }
        next = 0;
    }
    if (isOnScreen()) {
        showFrame(next);
    } else {
        // Nobody sees it: keep time only, and let the frames go until it is back.
        holdFrames(false);
        m_frameIndex = next;
        m_frameBehind = true;
        // A long frame does not keep an old one on screen once the view is back.
        if (m_animatedImage->frameDuration(next) > kCatchUpInterval) {
            // Only the picture catches up here: the frame timer armed below keeps its own time,
            // and showFrame stops this polling.
            m_catchUpTimer.start(kCatchUpInterval, base::Timer::Repeats::Yes, [this] {
                if (isOnScreen())
                    showFrame(m_frameIndex);
            });
        }
    }
    scheduleNextFrame();
}

bool AnimatedImageView::isOnScreen() const
{
    // A hidden ancestor hides this view too, and a root that is not a Window means it is in none.
    // Being covered or scrolled out of sight does not count as off screen.
    const ui::View* view = this;
    for (; view->superview(); view = view->superview()) {
        if (view->isHidden())
            return false;
    }
    return !view->isHidden() && dynamic_cast<const ui::Window*>(view);
}

void AnimatedImageView::holdFrames(bool hold)
{
    if (!m_animatedImage)
        return;
    // A release must name the size that was held, as bounds or zoom may have changed playedSize
    // since.
    gfx::IntSize size = hold ? playedSize() : m_heldSize;
    if (hold == m_holdsFrames && (!hold || size == m_heldSize))
        return;
    // Hold the new size before letting the old one go: a size both views of one image share stays kept.
    if (hold)
        m_animatedImage->holdFrames(size);
    if (m_holdsFrames)
        m_animatedImage->releaseFrames(m_heldSize);
    m_holdsFrames = hold;
    m_heldSize = size;
}

double AnimatedImageView::pixelsPerPoint() const
{
    const ui::View* root = this;
    while (root->superview())
        root = root->superview();
    if (auto* host = root->layer().host())
        return host->displayScale();
    return ui::Screen::main().scale();
}

gfx::IntSize AnimatedImageView::playedSize() const
{
    gfx::Size natural = m_animatedImage->size();
    // Contents placed at 100 x 50 points, with no transform above and a scale of 2, ask keptSize
    // to cover 200 x 100 pixels.
    gfx::Rect placed = ui::placeContents(bounds(), natural, ui::contentsGravityFor(contentMode()));
    // As large as it lands in the window, through every transform above it (a zoomed canvas).
    gfx::Size shown = convertRectToView(placed, nullptr).size;
    double scale = pixelsPerPoint();
    return m_animatedImage->keptSize({ shown.width * scale, shown.height * scale });
}

void AnimatedImageView::showFrame(size_t index)
{
    m_catchUpTimer.stop();
    m_frameBehind = false;
    m_frameIndex = index;
    bool onScreen = isOnScreen();
    if (onScreen)
        holdFrames(true);
    // Off screen no hold is taken here, so m_heldSize may be left over from an earlier one and is
    // not used.
    auto decoded = onScreen ? m_animatedImage->frameAt(index, m_heldSize)
        : index == 0        ? m_animatedImage->frameAt(0)
                            : m_animatedImage->frameAt(index, playedSize());
    // A damaged frame leaves the frame before it on screen.
    if (decoded.hasValue())
        setImage(decoded.value());
    if (onScreen && m_animating) {
        // Wraps to 0 so that the start of the next pass is prepared as well. The hold taken above
        // meets prepareFrame's need for a held size.
        size_t next = index + 1 < m_animatedImage->frameCount() ? index + 1 : 0;
        m_animatedImage->prepareFrame(next, m_heldSize);
    }
}

void AnimatedImageView::loadImage(
    const std::string& url, ImageDownloader& downloader, std::function<void(bool)> completion)
{
    cancelLoad();
    auto weakSelf = base::weakSelf(this);
    m_loadToken = downloader.loadImageData(url,
        [weakSelf, &downloader, completion = std::move(completion)](
            base::Expected<std::string> data, const std::string&) {
            auto self = weakSelf.lock();
            bool shown = false;
            if (self && data.hasValue()) {
                // Cleared first, or the cancelLoad inside setAnimatedImage would cancel the load
                // whose callback is running.
                self->m_loadToken = nullptr;
                auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data.value().data()), data.value().size());
                if (auto animated = AnimatedImage::create(bytes); animated.hasValue()) {
                    self->setAnimatedImage(animated.value());
                    shown = true;
                } else if (auto still = downloader.decode(data.value()); still.hasValue()) {
                    // Ends any play of the old animation, whose timers would otherwise replace the
                    // still image at the next step.
                    self->setAnimatedImage(nullptr);
                    self->setImage(still.value());
                    shown = true;
                }
            }
            // Runs with false when the load failed, nothing could be decoded or the view is gone.
            if (completion)
                completion(shown);
        });
}

} // namespace kit
