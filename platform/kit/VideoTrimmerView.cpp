/*
 * Builds a trimming control from plain subviews around three times in seconds, start, end and
 * position, from which layoutSubviews derives the handle, frame and bar positions. Drags, setRange
 * and seek change those times through clamps and then ask for layout; the drag paths also report
 * to the delegate, while setRange and seek do not. setAsset resets the times, fills the strip with
 * empty tiles and decodes on a background queue, and each picture returns through the main queue
 * to thumbnailDidLoad. A generation counter ties each picture to the asset it was made for.
 */
#include "platform/kit/VideoTrimmerView.h"

#include <algorithm>

#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"

namespace kit {

namespace {

    Ref<ui::View> makeBar(gfx::Color color)
    {
        auto view = ui::View::create();
        view->setBackgroundColor(color);
        return view;
    }

} // namespace

Ref<VideoTrimmerView> VideoTrimmerView::create(gfx::Rect frame)
{
    return base::makeRef<VideoTrimmerView>(frame);
}

VideoTrimmerView::VideoTrimmerView(gfx::Rect frame)
    : ui::View(frame)
{
    m_strip = ui::View::create();
    m_strip->setClipsToBounds(true);
    addSubview(m_strip);
    m_frameTop = makeBar(gfx::Color::white());
    m_frameBottom = makeBar(gfx::Color::white());
    m_leftHandle = makeBar(gfx::Color::white());
    m_rightHandle = makeBar(gfx::Color::white());
    m_positionBar = makeBar(gfx::Color::white());
    m_leftHandle->layer().setCornerRadius(3);
    m_rightHandle->layer().setCornerRadius(3);
    for (auto* view : { &m_frameTop, &m_frameBottom, &m_leftHandle, &m_rightHandle, &m_positionBar })
        addSubview(*view);

    // Each drag starts from the value its view stood at; the report follows every move and the end.
    auto drag = [this](ui::View& view, void (VideoTrimmerView::*move)(double, bool), double VideoTrimmerView::*value) {
        auto pan = ui::PanGestureRecognizer::create([this, move, value](ui::GestureRecognizer& recognizer) {
            auto& gesture = static_cast<ui::PanGestureRecognizer&>(recognizer);
            auto state = gesture.state();
            // The translation counts from the start of the drag, so it must be added to a value
            // frozen at that moment; adding it to the live value would count earlier movement
            // again on each callback.
            if (state == ui::GestureRecognizerState::Began)
                m_dragOrigin = this->*value;
            if (state != ui::GestureRecognizerState::Began && state != ui::GestureRecognizerState::Changed
                && state != ui::GestureRecognizerState::Ended && state != ui::GestureRecognizerState::Cancelled)
                return;
            // The handles take kHandleWidth at each side, so the track is what lies between them.
            // At width 330 the track is 300, and with a span of 15 seconds a drag of 20 points
            // moves the time by 1 second. The floor of 1 avoids a division by zero while the view
            // has no width.
            double track = std::max(1.0, bounds().width() - 2 * kHandleWidth);
            double seconds = m_dragOrigin + gesture.translation(this).x / track * span();
            // A cancelled drag counts as ended, so the delegate still gets its stopped report; the
            // time reached so far is kept, not rolled back.
            bool ended = state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled;
            (this->*move)(seconds, ended);
        });
        view.addGestureRecognizer(pan);
    };
    drag(*m_leftHandle, &VideoTrimmerView::moveStartHandle, &VideoTrimmerView::m_start);
    drag(*m_rightHandle, &VideoTrimmerView::moveEndHandle, &VideoTrimmerView::m_end);
    drag(*m_positionBar, &VideoTrimmerView::movePositionBar, &VideoTrimmerView::m_position);
}

void VideoTrimmerView::setHandleColor(gfx::Color color)
{
    m_leftHandle->setBackgroundColor(color);
    m_rightHandle->setBackgroundColor(color);
    m_frameTop->setBackgroundColor(color);
    m_frameBottom->setBackgroundColor(color);
}

void VideoTrimmerView::setMainColor(gfx::Color color)
{
    m_strip->setBackgroundColor(color);
}

// The length that the track stands for: a 40 second asset with a maximum of 15 gives 15. It is 0
// without an asset, which callers must handle before dividing by it.
double VideoTrimmerView::span() const
{
    if (!m_asset)
        return 0;
    return std::min(m_asset->duration().seconds(), m_maxDuration);
}

void VideoTrimmerView::setAsset(Ref<av::Asset> newAsset)
{
    m_asset = std::move(newAsset);
    m_start = 0;
    // The maximum is read here, so it should be set before the asset if it is to decide the
    // initial end.
    m_end = span();
    m_position = 0;
    for (auto& view : m_thumbnails)
        view->removeFromSuperview();
    m_thumbnails.clear();
    // Raised even when the asset is null, so pictures still on their way for the previous asset no
    // longer match and are dropped.
    size_t generation = ++m_generation;
    setNeedsLayout();
    if (!m_asset)
        return;
    for (int index = 0; index < kThumbnailCount; ++index) {
        auto view = ui::ImageView::create(gfx::Rect {});
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        m_strip->addSubview(view);
        m_thumbnails.push_back(view);
    }
    m_thumbnailIsOwn.assign(m_thumbnails.size(), false);
    // The job holds the view weakly, so decoding does not keep a closed screen alive. The asset,
    // its length and the maker are copied because the background queue must not read members that
    // belong to the main thread.
    auto weak = base::weakSelf(this);
    auto shown = m_asset;
    double length = shown->duration().seconds();
    auto maker = m_thumbnailMaker;
    if (!maker) {
        maker = [](av::ImageGenerator& generator, av::Time time) -> Ref<gfx::Image> {
            // A frame that cannot be copied becomes null, and the loop below then skips that tile
            // and goes on with the next.
            auto image = generator.copyImage(time);
            return image.hasValue() ? image.value() : nullptr;
        };
    }
    base::DispatchQueue::global().async([weak, shown, length, generation, maker] {
        auto generator = av::ImageGenerator::create(shown);
        generator->setAppliesPreferredTrackTransform(true);
        generator->setMaximumSize({ 160, 160 });
        // The frame at each tile's time, not the key frame before it: clips with key frames seconds apart
        // would otherwise show the same picture in every tile.
        generator->setRequestedTimeToleranceBefore(av::Time::zero());
        for (int index = 0; index < kThumbnailCount; ++index) {
            // A screen closed meanwhile needs no more pictures.
            if (weak.expired())
                return;
            // Each tile asks for the time at which its share of the clip begins: a 40 second clip
            // gives 0, 5, 10 and so on up to 35, so the very end is not requested.
            auto image = maker(*generator, av::Time::fromSeconds(length * index / kThumbnailCount));
            if (!image)
                continue;
            base::DispatchQueue::main().async([weak, generation, index, image] {
                if (auto view = weak.lock())
                    view->thumbnailDidLoad(generation, size_t(index), image);
            });
        }
    });
}

void VideoTrimmerView::thumbnailDidLoad(size_t generation, size_t index, Ref<gfx::Image> image)
{
    if (generation != m_generation || index >= m_thumbnails.size())
        return;
    m_thumbnails[index]->setImage(image);
    // Marking the tile as its own stops a later fill from the left from covering it. If only
    // pictures 0 and 3 have arrived, tiles 1 and 2 show picture 0 and tiles 4 to 7 show picture 3.
    m_thumbnailIsOwn[index] = true;
    // The tiles still waiting to the right show this one until their own arrives.
    for (size_t next = index + 1; next < m_thumbnails.size() && !m_thumbnailIsOwn[next]; ++next)
        m_thumbnails[next]->setImage(image);
}

std::optional<av::Time> VideoTrimmerView::startTime() const
{
    if (!m_asset)
        return std::nullopt;
    return av::Time::fromSeconds(m_start);
}

std::optional<av::Time> VideoTrimmerView::endTime() const
{
    if (!m_asset)
        return std::nullopt;
    return av::Time::fromSeconds(m_end);
}

void VideoTrimmerView::setRange(double startSeconds, double endSeconds)
{
    // The start is settled first and the end is then fitted to it. With a span of 15 and a minimum
    // of 1, a request for 14.5 to 14.6 becomes 14 to 15. An asset shorter than the minimum gets
    // its whole span, and the inner min and max keep each lower clamp bound from passing the upper
    // one.
    m_start = std::clamp(startSeconds, 0.0, std::max(0.0, span() - m_minDuration));
    m_end = std::clamp(endSeconds, std::min(span(), m_start + m_minDuration), span());
    m_position = std::clamp(m_position, m_start, m_end);
    setNeedsLayout();
}

// A time outside the selection pins the bar to the nearer edge. Nothing is reported, so a delegate
// may call this from its own callbacks without causing another one.
void VideoTrimmerView::seek(av::Time time)
{
    m_position = std::clamp(time.seconds(), m_start, m_end);
    setNeedsLayout();
}

void VideoTrimmerView::reportMove(double seconds, bool ended)
{
    if (!m_delegate)
        return;
    if (ended)
        m_delegate->trimmerDidStopMoving(*this, av::Time::fromSeconds(seconds));
    else
        m_delegate->trimmerPositionBarMoving(*this, av::Time::fromSeconds(seconds));
}

void VideoTrimmerView::moveStartHandle(double startSeconds, bool ended)
{
    // The start is limited by the span, not by the current end, so moving it too close pushes the
    // end along: with a range of 2 to 5 and a minimum of 1, moving the start to 6 selects 6 to 7.
    setRange(startSeconds, m_end);
    m_position = m_start;
    setNeedsLayout();
    reportMove(m_start, ended);
}

void VideoTrimmerView::moveEndHandle(double endSeconds, bool ended)
{
    // Here the start stays put, so the end stops at the start plus the minimum duration. The
    // report below carries this clamped time, not the requested one.
    setRange(m_start, endSeconds);
    m_position = m_end;
    setNeedsLayout();
    reportMove(m_end, ended);
}

void VideoTrimmerView::movePositionBar(double seconds, bool ended)
{
    m_position = std::clamp(seconds, m_start, m_end);
    setNeedsLayout();
    reportMove(m_position, ended);
}

// The reverse of the drag conversion: at width 330 and span 15, 7.5 seconds lies at 15 + 150 =
// 165. With no span everything falls on the left end of the track.
double VideoTrimmerView::xForSeconds(double seconds) const
{
    double track = std::max(0.0, bounds().width() - 2 * kHandleWidth);
    return kHandleWidth + (span() > 0 ? seconds / span() * track : 0);
}

void VideoTrimmerView::layoutSubviews()
{
    auto size = bounds().size;
    m_strip->setFrame({ kHandleWidth, 0, std::max(0.0, size.width - 2 * kHandleWidth), size.height });
    double tile = m_thumbnails.empty() ? 0 : m_strip->bounds().width() / double(m_thumbnails.size());
    for (size_t index = 0; index < m_thumbnails.size(); ++index)
        m_thumbnails[index]->setFrame({ tile * double(index), 0, tile, size.height });
    double left = xForSeconds(m_start);
    double right = xForSeconds(m_end);
    // The handles sit outside the selected range, with their inner edges on its start and end, so
    // a full selection at width 330 puts them at 0 to 15 and 315 to 330 without covering the
    // thumbnails.
    m_leftHandle->setFrame({ left - kHandleWidth, 0, kHandleWidth, size.height });
    m_rightHandle->setFrame({ right, 0, kHandleWidth, size.height });
    m_frameTop->setFrame({ left, 0, std::max(0.0, right - left), 2 });
    m_frameBottom->setFrame({ left, size.height - 2, std::max(0.0, right - left), 2 });
    m_positionBar->setFrame(
        { xForSeconds(m_position) - kPositionBarWidth / 2, -4, kPositionBarWidth, size.height + 8 });
}

} // namespace kit
