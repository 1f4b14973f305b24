#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/av/Time.h"
#include "platform/base/Ref.h"
#include "platform/ui/View.h"

namespace av {
class Asset;
class ImageGenerator;
} // namespace av
namespace ui {
class ImageView;
}

namespace kit {

class VideoTrimmerView;

// What the trimmer tells while the user moves a handle or the position bar, and when the movement ends.
class VideoTrimmerViewDelegate {
public:
    virtual ~VideoTrimmerViewDelegate() = default;
    virtual void trimmerPositionBarMoving(VideoTrimmerView&, av::Time) { }
    virtual void trimmerDidStopMoving(VideoTrimmerView&, av::Time) { }
};

// A strip of a video's thumbnails with two handles that select a time range and a position bar that shows
// the playing time. The handles keep at least the minimum duration between them; the selectable span is the
// asset's duration capped at the maximum. Thumbnails are made off the main thread, left to right, and each
// tile shows as soon as its picture is made (until then it shows the nearest one made before it, so a long
// or large clip does not leave the strip empty while the rest are decoded). Main thread only.
class VideoTrimmerView final : public ui::View {
public:
    static constexpr double kHandleWidth = 15;
    static constexpr double kPositionBarWidth = 3;
    static constexpr int kThumbnailCount = 8;

    static Ref<VideoTrimmerView> create(gfx::Rect frame = {});
    explicit VideoTrimmerView(gfx::Rect frame);

    void setHandleColor(gfx::Color);
    void setMainColor(gfx::Color);
    // Seconds.
    void setMinDuration(double seconds) { m_minDuration = seconds; }
    void setMaxDuration(double seconds) { m_maxDuration = seconds; }

    // Makes one tile's picture off the main thread; null leaves the tile as it is. Frames of the asset scaled
    // to the strip by default; tests hand in their own.
    using ThumbnailMaker = std::function<Ref<gfx::Image>(av::ImageGenerator&, av::Time)>;
    void setThumbnailMakerForTesting(ThumbnailMaker maker) { m_thumbnailMaker = std::move(maker); }

    // Selects the whole span and makes the thumbnails.
    void setAsset(Ref<av::Asset>);
    const Ref<av::Asset>& asset() const { return m_asset; }
    // Borrowed; the owner clears it before it goes.
    void setDelegate(VideoTrimmerViewDelegate* delegate) { m_delegate = delegate; }

    // None without an asset.
    std::optional<av::Time> startTime() const;
    std::optional<av::Time> endTime() const;
    // Selects [start, end] as far as the limits allow.
    void setRange(double startSeconds, double endSeconds);
    void seek(av::Time);

    // As the gestures move them, reporting to the delegate: `ended` gives the stopped report.
    void moveStartHandle(double startSeconds, bool ended);
    void moveEndHandle(double endSeconds, bool ended);
    void movePositionBar(double seconds, bool ended);

    const std::vector<Ref<ui::ImageView>>& thumbnailViewsForTesting() const { return m_thumbnails; }
    void layoutSubviews() override;

private:
    // Tells the delegate the moved-to time, as still moving or as stopped.
    void reportMove(double seconds, bool ended);
    double span() const;
    double xForSeconds(double) const;
    void thumbnailDidLoad(size_t generation, size_t index, Ref<gfx::Image>);

    Ref<av::Asset> m_asset;
    VideoTrimmerViewDelegate* m_delegate { nullptr };
    double m_minDuration { 1 };
    double m_maxDuration { 15 };
    double m_start { 0 };
    double m_end { 0 };
    double m_position { 0 };
    double m_dragOrigin { 0 };
    size_t m_generation { 0 };
    Ref<ui::View> m_strip;
    Ref<ui::View> m_leftHandle;
    Ref<ui::View> m_rightHandle;
    Ref<ui::View> m_frameTop;
    Ref<ui::View> m_frameBottom;
    Ref<ui::View> m_positionBar;
    std::vector<Ref<ui::ImageView>> m_thumbnails;
    // Which tiles show their own picture rather than a neighbour's.
    std::vector<bool> m_thumbnailIsOwn;
    ThumbnailMaker m_thumbnailMaker;
};

} // namespace kit
