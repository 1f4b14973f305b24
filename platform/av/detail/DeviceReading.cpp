#include "platform/av/detail/DeviceReading.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/av/detail/DeviceInputs.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/RunLoop.h"

namespace av::detail {

// What the reading thread and the main thread share.
struct DeviceReading::Run {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested { false };
    // The same, for FFmpeg's interrupt callback to read without the lock.
    std::atomic<bool> stopping { false };
    // A paced source's next item may go, and where it lies on the app's clock.
    bool itemLetThrough { false };
    double itemClockTime { 0 };
    // Held from the moment a paced item is due until it has been handed over and the next one is read.
    std::optional<base::OutsideWork::Token> itemOwed;
};

DeviceReading::~DeviceReading()
{
    stop();
}

void DeviceReading::start(Pacing pacing, FirstItem firstItem, Body body)
{
    stop();
    auto run = std::make_shared<Run>();
    if (pacing == Pacing::AppClock && firstItem == FirstItem::Awaited)
        run->itemOwed.emplace();
    m_run = run;
    m_thread = std::thread([this, run, body = std::move(body)] {
        Thread thread(run, *this);
        body(thread);
        // Whatever way the thread ends, no item stays owed.
        std::lock_guard lock(run->mutex);
        run->itemOwed.reset();
    });
}

void DeviceReading::stop()
{
    if (!m_run)
        return;
    {
        std::lock_guard lock(m_run->mutex);
        m_run->stopRequested = true;
        m_run->stopping.store(true, std::memory_order_release);
        m_run->itemOwed.reset();
    }
    m_run->wake.notify_all();
    joinOnAWorker(std::move(m_thread));
    m_itemTimer.stop();
    m_pacingStart.reset();
    m_nextAtOnce = false;
    m_run.reset();
}

void DeviceReading::letNextGoAtOnce()
{
    if (!m_itemTimer.isActive()) {
        m_nextAtOnce = true;
        return;
    }
    m_itemTimer.stop();
    auto* loop = base::RunLoop::main();
    letItemThrough(loop ? loop->now() : 0);
}

void DeviceReading::awaitItemTime(const std::shared_ptr<Run>& run, Time time)
{
    auto* loop = base::RunLoop::main();
    if (!loop || run != m_run)
        return;
    if (!m_pacingStart)
        m_pacingStart = std::make_pair(time, loop->now());
    double due = m_pacingStart->second + (time - m_pacingStart->first).seconds();
    double delay = m_nextAtOnce ? 0 : std::max(0.0, due - loop->now());
    if (m_nextAtOnce)
        due = loop->now();
    m_nextAtOnce = false;
    m_itemTimer.start(delay, base::Timer::Repeats::No, [this, due] { letItemThrough(due); });
}

void DeviceReading::letItemThrough(double clockTime)
{
    if (!m_run)
        return;
    {
        std::lock_guard lock(m_run->mutex);
        if (m_run->stopRequested)
            return;
        m_run->itemLetThrough = true;
        m_run->itemClockTime = clockTime;
        m_run->itemOwed.emplace();
    }
    m_run->wake.notify_all();
}

DeviceReading::Thread::Thread(std::shared_ptr<Run> run, DeviceReading& owner)
    : m_run(std::move(run))
    , m_owner(owner)
{
}

bool DeviceReading::Thread::stopRequested() const
{
    std::lock_guard lock(m_run->mutex);
    return m_run->stopRequested;
}

std::atomic<bool>* DeviceReading::Thread::stopping() const
{
    return &m_run->stopping;
}

void DeviceReading::Thread::toMain(std::function<void()> call) const
{
    base::DispatchQueue::main().async([run = m_run, call = std::move(call)] {
        {
            // Only the main thread stops a run, so it cannot be stopped between this look and the call.
            std::lock_guard lock(run->mutex);
            if (run->stopRequested)
                return;
        }
        call();
    });
}

std::optional<double> DeviceReading::Thread::awaitItemTime(Time time) const
{
    std::unique_lock lock(m_run->mutex);
    m_run->itemLetThrough = false;
    // Asked before the owed item is let go, so settling the app sees one or the other.
    toMain([owner = &m_owner, run = m_run, time] { owner->awaitItemTime(run, time); });
    m_run->itemOwed.reset();
    m_run->wake.wait(lock, [&] { return m_run->stopRequested || m_run->itemLetThrough; });
    if (m_run->stopRequested)
        return std::nullopt;
    return m_run->itemClockTime;
}

std::optional<DeviceReading::Thread::Failure> DeviceReading::Thread::decodeUntilStopped(
    AVFormatContext& format, int streamIndex, AVCodecContext& codec, const FrameHandler& handle) const
{
    auto packet = makePacket();
    auto frame = makeFrame();
    while (!stopRequested()) {
        int result = av_read_frame(&format, packet.get());
        if (result == AVERROR(EAGAIN))
            continue;
        if (result < 0)
            return Failure { Failure::Stage::Reading, result };
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        result = avcodec_send_packet(&codec, packet.get());
        av_packet_unref(packet.get());
        if (result < 0 && result != AVERROR(EAGAIN))
            return Failure { Failure::Stage::Decoding, result };
        while ((result = avcodec_receive_frame(&codec, frame.get())) >= 0) {
            if (!handle(*frame))
                return std::nullopt;
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            return Failure { Failure::Stage::Decoding, result };
    }
    return std::nullopt;
}

} // namespace av::detail
