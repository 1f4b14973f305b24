/*
 * Runs a thread that decodes a video track into a short queue, from which the player takes frames
 * by position. m_mutex guards the queue, the seek target, the flags, the error and the generation,
 * while the reader lives inside run() and is used without the lock. seek(), setLooping() and
 * takeDue() change the shared state and then wake the thread. The generation grows with each seek,
 * which lets run() recognise a frame decoded for an earlier position.
 */
#include "platform/av/detail/PlaybackDecoder.h"

#include "platform/av/detail/FrameTransform.h"
#include "platform/av/detail/VideoTrackReader.h"
#include "platform/gfx/Image.h"

namespace av::detail {

namespace {

    // Positions compare with a little slack: clock steps and frame times are summed in different ways.
    constexpr double kSlack = 1e-6;

} // namespace

PlaybackDecoder::PlaybackDecoder(std::filesystem::path path, int trackId, gfx::AffineTransform transform,
    double loopDuration, std::function<void()> frameArrived)
    : m_path(std::move(path))
    , m_trackId(trackId)
    , m_transform(transform)
    , m_loopDuration(loopDuration)
    , m_frameArrived(std::move(frameArrived))
{
    // Started in the body, once the members the thread reads are built. The seek target starts at
    // zero, so the thread has work at once.
    m_thread = std::thread([this] { run(); });
}

// The flag is set under the lock so the thread cannot miss it between testing its condition and
// going to sleep. The join waits for a decoding step in progress, whose callback may still run, so
// what the callback uses must live until this returns. Destroying the object from the callback
// would make the thread join itself.
PlaybackDecoder::~PlaybackDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_condition.notify_all();
    m_thread.join();
}

void PlaybackDecoder::seek(Time time)
{
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_seekTarget = time;
        m_ended = false;
        ++m_generation;
    }
    m_condition.notify_all();
}

void PlaybackDecoder::setLooping(bool looping)
{
    {
        std::lock_guard lock(m_mutex);
        m_looping = looping;
    }
    m_condition.notify_all();
}

// Takes the newest frame due and drops older ones. With frames queued at 1.00, 1.04 and 1.08 and a
// position of 1.05, the first is replaced by the second, and 1.08 becomes the next position.
// Frames of later passes are shifted by whole loops: with a loop of 10 seconds, time 0.5 in pass 1
// stands at 10.5.
PlaybackDecoder::Due PlaybackDecoder::takeDue(double position)
{
    Due due;
    {
        std::lock_guard lock(m_mutex);
        while (!m_frames.empty()) {
            const Frame& front = m_frames.front();
            if (front.loop * m_loopDuration + front.time.seconds() > position + kSlack)
                break;
            due.frame = std::move(m_frames.front());
            m_frames.pop_front();
        }
        if (!m_frames.empty())
            due.nextPosition = m_frames.front().loop * m_loopDuration + m_frames.front().time.seconds();
        // The end is held back until the queue is empty, so that the last buffered frames are
        // still shown.
        due.ended = m_frames.empty() && m_ended;
    }
    m_condition.notify_all();
    return due;
}

bool PlaybackDecoder::isFull() const
{
    std::lock_guard lock(m_mutex);
    // The end of the track and an error count as full, because a caller waiting for more frames
    // would otherwise wait forever.
    return m_frames.size() >= kCapacity || m_ended || m_error;
}

std::optional<base::Error> PlaybackDecoder::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void PlaybackDecoder::run()
{
    std::unique_ptr<VideoTrackReader> reader;
    int loop = 0;
    bool loopHadFrames = false;
    while (true) {
        std::optional<Time> seekTarget;
        uint64_t generation = 0;
        bool looping = false;
        {
            std::unique_lock lock(m_mutex);
            // A pending seek wakes the thread even when the queue is full, the track has ended or
            // an error is set; ordinary decoding needs none of these to hold.
            m_condition.wait(lock,
                [&] { return m_stopping || m_seekTarget || (!m_error && !m_ended && m_frames.size() < kCapacity); });
            if (m_stopping)
                return;
            // The target and the generation are read under one lock, so they belong to the same
            // seek.
            seekTarget = m_seekTarget;
            m_seekTarget.reset();
            generation = m_generation;
            looping = m_looping;
        }

        // Decodes one frame with the lock released, so the player is not blocked meanwhile. An
        // empty result means the track has ended.
        auto step = [&]() -> base::Expected<std::optional<Frame>> {
            if (!reader) {
                ASSIGN_OR_RETURN(reader, VideoTrackReader::open(m_path, m_trackId));
            }
            if (seekTarget) {
                RETURN_IF_ERROR(reader->seek(*seekTarget));
                loop = 0;
                loopHadFrames = false;
            }
            ASSIGN_OR_RETURN(std::optional<DecodedVideoFrame> decoded, reader->next());
            // A pass that gave no frames is not restarted, so a track without frames ends instead
            // of counting passes.
            if (!decoded && looping && loopHadFrames) {
                // The next pass: only the decoder goes back to the start; what is buffered stays.
                RETURN_IF_ERROR(reader->seek(Time::zero()));
                ++loop;
                loopHadFrames = false;
                ASSIGN_OR_RETURN(decoded, reader->next());
            }
            if (!decoded)
                return std::optional<Frame>();
            loopHadFrames = true;
            ASSIGN_OR_RETURN(Ref<gfx::Image> image, reader->converter().toImage(*decoded->frame));
            ASSIGN_OR_RETURN(image, renderTransformed(image, m_transform));
            return std::optional<Frame>(Frame { loop, decoded->presentationTime, decoded->duration, std::move(image) });
        };
        auto result = step();

        {
            std::lock_guard lock(m_mutex);
            // A seek while this frame was decoded makes it stale.
            if (m_generation != generation)
                continue;
            if (!result.hasValue())
                m_error = result.error();
            else if (result.value())
                m_frames.push_back(std::move(*result.value()));
            else
                m_ended = true;
        }
        // Called without the lock, so the callback may call takeDue() or error(). It also runs
        // after a failure, but not for a frame dropped as stale.
        if (m_frameArrived)
            m_frameArrived();
    }
}

} // namespace av::detail
